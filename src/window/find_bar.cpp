// SPDX-License-Identifier: MIT
#include "window/find_bar.h"

#include "model/qt_text.h"
#include "model/train_record.h"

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
    }
    if (had_focus)
        focus_after_close_->setFocus(Qt::OtherFocusReason);
    emit changed();
}

bool FindBar::filtering() const
{
    return !field->text().isEmpty() ||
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

bool FindBar::matches(const QStringList& cells) const
{
    if (cells.size() > 1 && !type_shown(cells[1]))
        return false;
    const QString query = field->text();
    if (query.isEmpty())
        return true;
    // Case is ignored so that "g1" finds G101; Chinese text has no case to ignore.
    return std::any_of(cells.begin(), cells.end(),
                       [&query](const QString& cell) { return cell.contains(query, Qt::CaseInsensitive); });
}

} // namespace ostrel
