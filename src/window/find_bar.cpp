// SPDX-License-Identifier: MIT
#include "window/find_bar.h"

#include "model/qt_text.h"
#include "model/train_record.h"
#include "profile/profile_figures.h"
#include "profile/station_profile.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace ostrel {

namespace {

const std::array<std::string_view, 3> kTypes = {kStartingTrain, kEndingTrain, kPassingTrain};

} // namespace

FindBar::FindBar(QWidget* focus_after_close, QWidget* parent) : QWidget(parent), focus_after_close_(focus_after_close)
{
    setObjectName(QStringLiteral("find_bar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 0);

    field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("find_field"));
    field->setAccessibleName(QStringLiteral("查找"));
    field->setPlaceholderText(QStringLiteral("查找…"));
    field->setClearButtonEnabled(true);
    row->addWidget(field, 1);
    connect(field, &QLineEdit::textChanged, this, &FindBar::changed);

    for (std::size_t i = 0; i < kTypes.size(); ++i) {
        type_names_[i] = qt_text(kTypes[i]);
        auto* toggle = new QCheckBox(type_names_[i], this);
        toggle->setChecked(true);
        row->addWidget(toggle);
        connect(toggle, &QCheckBox::toggled, this, &FindBar::changed);
        type_toggles[i] = toggle;
    }

    hour_button = new QToolButton(this);
    hour_button->setObjectName(QStringLiteral("find_hour"));
    hour_button->setToolTip(QStringLiteral("显示所有时段"));
    hour_button->hide();
    row->addWidget(hour_button);
    connect(hour_button, &QToolButton::clicked, this, [this] { show_hour(std::nullopt); });

    close_button = new QToolButton(this);
    close_button->setObjectName(QStringLiteral("find_close"));
    close_button->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_button->setAutoRaise(true);
    close_button->setAccessibleName(QStringLiteral("关闭查找"));
    close_button->setToolTip(QStringLiteral("关闭查找"));
    row->addWidget(close_button);
    connect(close_button, &QToolButton::clicked, this, &FindBar::close_bar);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &FindBar::close_bar);

    hide();
}

void FindBar::open()
{
    show();
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
}

void FindBar::close_bar()
{
    const bool had_focus = isAncestorOf(QApplication::focusWidget());
    hide();
    // One refilter for the whole reset, not one per cleared field and toggle.
    {
        const QSignalBlocker quiet(this);
        field->clear();
        for (QCheckBox* toggle : type_toggles)
            toggle->setChecked(true);
        show_hour(std::nullopt);
    }
    if (had_focus)
        focus_after_close_->setFocus(Qt::OtherFocusReason);
    emit changed();
}

void FindBar::show_hour(std::optional<int> hour)
{
    hour_ = hour;
    hour_button->setVisible(hour.has_value());
    if (hour) {
        const QString text = qt_text(hour_text(*hour));
        hour_button->setText(text + QStringLiteral(" ✕"));
        hour_button->setAccessibleName(QStringLiteral("时段%1，按下显示所有时段").arg(text));
        show();
    }
    emit changed();
}

bool FindBar::filtering() const
{
    return hour_ || !field->text().isEmpty() ||
           std::any_of(type_toggles.begin(), type_toggles.end(), [](QCheckBox* t) { return !t->isChecked(); });
}

bool FindBar::type_shown(const QString& type) const
{
    for (std::size_t i = 0; i < kTypes.size(); ++i) {
        if (type == type_names_[i])
            return type_toggles[i]->isChecked();
    }
    return true;
}

bool FindBar::hour_shown(const QStringList& cells) const
{
    if (!hour_)
        return true;
    if (cells.size() < kColumnCount)
        return false;
    TrainRecord times;
    times.train_type = cells[1].toStdString();
    times.pass_arrival_time = cells[4].toStdString();
    times.pass_departure_time = cells[5].toStdString();
    const std::optional<int> minute = counting_minute(times);
    return minute && *minute / 60 == *hour_;
}

bool FindBar::matches(const QStringList& cells) const
{
    if (cells.size() > 1 && !type_shown(cells[1]))
        return false;
    if (!hour_shown(cells))
        return false;
    const QString query = field->text();
    if (query.isEmpty())
        return true;
    // Case is ignored so that "g1" finds G101; Chinese text has no case to ignore.
    return std::any_of(cells.begin(), cells.end(),
                       [&query](const QString& cell) { return cell.contains(query, Qt::CaseInsensitive); });
}

} // namespace ostrel
