// SPDX-License-Identifier: MIT
#pragma once

#include "support/box_recorder.h"
#include "window/ostrel.h"
#include "window/train_list.h"

#include <QWidget>
#include <memory>

namespace ostrel::testing {

// The real window, offscreen, with its boxes recorded.
struct WindowFixture {
    explicit WindowFixture(const QString& source_url = QStringLiteral("https://127.0.0.1:9"));
    ~WindowFixture();

    // Rows in the list's order, those the find bar leaves out included.
    QStringList row(int index) const;
    QList<QStringList> rows() const;
    QStringList column(int index) const;

    BoxRecorder boxes;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<Ostrel> window;
};

// The window focused and active, as the user has it, so that its keyboard shortcuts work, listing `records`.
struct ActiveWindowFixture : WindowFixture {
    explicit ActiveWindowFixture(const std::vector<TrainRecord>& records);
};

} // namespace ostrel::testing
