// SPDX-License-Identifier: MIT
#pragma once

#include "archive/archive.h"

#include <QObject>
#include <QString>

class QPushButton;
class QWidget;

namespace ostrel {

class ArchiveKeeper;
class HistoryWindow;

// 历史…: the stored reads in a window of their own, and the one chosen there read back whole, to be shown as its
// live read was.
class ReadHistory : public QObject {
    Q_OBJECT
public:
    // Places 历史… in the free cell right of 读取, above the table's scroll bar.
    ReadHistory(QWidget* root, ArchiveKeeper& archive);

    // Lists every stored read in the history window, made on first use; gives the window.
    HistoryWindow* open();
    // Reads stored read `id` back; one that cannot be read gets the error box.
    void show_read(qint64 id);

    QPushButton* button = nullptr;

signals:
    // note says where the rows came from, for the summary.
    void read_chosen(const ArchivedRead& stored, const QString& note);

private:
    QWidget* root_;
    ArchiveKeeper& archive_;
    HistoryWindow* window_ = nullptr;
};

} // namespace ostrel
