// SPDX-License-Identifier: MIT
#include "window/profile_launcher.h"

#include "window/find_bar.h"
#include "window/grid_cell.h"
#include "window/profile_window.h"
#include "window/train_list.h"

#include <QAction>
#include <QPushButton>

namespace ostrel {

ProfileLauncher::ProfileLauncher(QWidget* root, TrainList& list, FindBar& find_bar, std::function<QString()> station)
    : QObject(root), root_(root), list_(list), find_bar_(find_bar), station_(std::move(station))
{
    // The free cell right of 退出程序, under the table's scroll bar.
    button = place_button(root, QStringLiteral("概况…"), "btn_profile", {3, 3, 1, 10, 5, 5, Sticky::SouthEast});
    connect(button, &QPushButton::clicked, this, &ProfileLauncher::open);
    auto* action = new QAction(QStringLiteral("概况…"), &list);
    action->setObjectName(QStringLiteral("action_profile"));
    connect(action, &QAction::triggered, this, &ProfileLauncher::open);
    list.addAction(action);
}

void ProfileLauncher::open()
{
    if (!window_) {
        window_ = new ProfileWindow(root_);
        // A column clicked narrows the list to its hour, through the find bar, where the user sees and undoes it.
        connect(window_, &ProfileWindow::hour_clicked, &find_bar_, [this](int hour) { find_bar_.show_hour(hour); });
    }
    show_list();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void ProfileLauncher::list_changed()
{
    if (window_ && window_->isVisible())
        show_list();
}

void ProfileLauncher::show_list()
{
    std::vector<TrainRecord> records;
    for (const QStringList& row : list_.rows_in_order())
        records.push_back({row[0].toStdString(), row[1].toStdString(), row[2].toStdString(), row[3].toStdString(),
                           row[4].toStdString(), row[5].toStdString()});
    window_->show_list(station_(), records);
}

} // namespace ostrel
