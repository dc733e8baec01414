// SPDX-License-Identifier: MIT
#pragma once

#include "diagram/diagram.h"
#include "pinyin/known_station.h"
#include "route_lookup/stored_diagram.h"

#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;

namespace ostrel {

class DiagramFilters;
class DiagramLinePicker;
class DiagramView;

// 运行图: a line's train diagram from the latest finished sweep. The line is picked above, the toggles filter the
// trains, the view paints them, 导出 writes the picture as PNG, SVG or PDF, or the diagram file, into the working
// folder. The diagram is
// built on a thread of its own, with its own connection to the archive, so the window never waits for it.
class DiagramWindow : public QWidget {
    Q_OBJECT
public:
    // The three pictures, and the diagram file qETRC and pyETRC open (.pyetgr).
    enum class Picture { Png, Svg, Pdf, DiagramFile };

    explicit DiagramWindow(QString archive_path, QWidget* parent = nullptr);
    // Waits for a diagram under way.
    ~DiagramWindow() override;

    void set_known_stations(std::vector<KnownStation> stations);
    // Builds the chosen line's diagram and shows it, or the reason there is none.
    void draw(const DiagramChoice& choice);
    // Draws from the sweep named so instead of the latest finished one.
    void set_sweep(const QString& name);
    bool busy() const { return worker_ != nullptr; }
    void show_diagram(diagram::Diagram diagram);
    const diagram::Diagram* shown_diagram() const { return diagram_.get(); }

    // The file written, or the reason in `error`.
    QString export_picture(Picture picture, QString& error);

    DiagramLinePicker* picker = nullptr;
    DiagramFilters* filters = nullptr;
    DiagramView* view = nullptr;
    QLabel* notes = nullptr;
    QLabel* status = nullptr;
    QPushButton* export_button = nullptr;

signals:
    // A diagram was shown, or the reason there is none.
    void finished();
    void route_requested(const QString& train_no, const QString& station);

private:
    struct Outcome;

    void take(const std::shared_ptr<Outcome>& outcome);
    void show_selection(std::optional<std::size_t> train);
    void export_and_tell(Picture picture);
    QByteArray picture_bytes(Picture picture) const;
    void tell_left_out(const std::vector<std::string>& trains);

    QString archive_path_;
    QString sweep_; // empty: the latest finished sweep
    QProgressBar* progress_ = nullptr;
    std::unique_ptr<diagram::Diagram> diagram_;
    QThread* worker_ = nullptr;
};

} // namespace ostrel
