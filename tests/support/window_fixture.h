// SPDX-License-Identifier: MIT
#pragma once

#include "support/box_recorder.h"
#include "window/ostrel.h"

#include <QTreeWidget>
#include <QWidget>
#include <memory>

namespace ostrel::testing {

// The real window, offscreen, with its boxes recorded.
struct WindowFixture {
    explicit WindowFixture(const QString& source_url = QStringLiteral("https://127.0.0.1:9"));
    ~WindowFixture();

    QStringList row(int index) const;
    QList<QStringList> rows() const;
    QStringList column(int index) const;

    BoxRecorder boxes;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<Ostrel> window;
};

} // namespace ostrel::testing
