// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QPushButton;
class QWidget;

namespace ostrel {

class FindBar;
class ProfileWindow;
class TrainList;

// 概况…: the list's trains per hour and its figures, in a window of its own, from the button right of 退出程序 or the
// list's right-click menu. The window follows each new list while it is open.
class ProfileLauncher : public QObject {
    Q_OBJECT
public:
    // station: the station of the list in view.
    ProfileLauncher(QWidget* root, TrainList& list, FindBar& find_bar, std::function<QString()> station);

    void open();
    // A new list is in view.
    void list_changed();

    QPushButton* button = nullptr;

private:
    void show_list();

    QWidget* root_;
    TrainList& list_;
    FindBar& find_bar_;
    std::function<QString()> station_;
    ProfileWindow* window_ = nullptr; // made on first use
};

} // namespace ostrel
