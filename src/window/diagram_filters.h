// SPDX-License-Identifier: MIT
#pragma once

#include "diagram/diagram.h"

#include <QWidget>
#include <array>

class QCheckBox;

namespace ostrel {

// The toggles above the diagram: 下行, 上行 and each class, all on at first.
class DiagramFilters : public QWidget {
    Q_OBJECT
public:
    explicit DiagramFilters(QWidget* parent = nullptr);

    // One per train: whether its direction and its class are both on.
    std::vector<bool> shown(const diagram::Diagram& diagram) const;

    QCheckBox* down = nullptr;
    QCheckBox* up = nullptr;
    std::array<QCheckBox*, kTrainClassCount> classes{};

signals:
    void changed();

protected:
    void changeEvent(QEvent* event) override;

private:
    void paint_swatches();
};

} // namespace ostrel
