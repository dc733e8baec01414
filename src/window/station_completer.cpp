// SPDX-License-Identifier: MIT
#include "window/station_completer.h"

#include "pinyin/session_reads.h"
#include "window/accessible_popup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStringListModel>
#include <QWindow>

namespace ostrel {

namespace {

void press_again(const QMouseEvent& press)
{
    const QPointF global = press.globalPosition();
    QWidget* target = QApplication::widgetAt(global.toPoint());
    QWindow* window = target ? target->window()->windowHandle() : nullptr;
    if (!window)
        return;
    if (!target->isActiveWindow())
        target->activateWindow();
    const QPointF local = window->mapFromGlobal(global);
    QMouseEvent again(QEvent::MouseButtonPress, local, local, global, press.button(), press.buttons(),
                      press.modifiers(), press.pointingDevice());
    again.setTimestamp(press.timestamp());
    QCoreApplication::sendEvent(window, &again);
}

} // namespace

StationCompleter::StationCompleter(QLineEdit* entry)
    : QObject(entry), entry_(entry), matches_(new QStringListModel(this)), completer_(new QCompleter(this))
{
    setObjectName(QStringLiteral("station_completer"));
    completer_->setModel(matches_);
    // The index has already chosen and ordered the matches; the completer only shows them.
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setMaxVisibleItems(StationIndex::kMaxMatches);
    // Attached to the entry but not set on it, so that neither moving through the popup nor Enter rewrites the
    // typed text; only a chosen station does.
    completer_->setWidget(entry);
    connect(completer_, qOverload<const QString&>(&QCompleter::activated), entry, &QLineEdit::setText);
    connect(entry, &QLineEdit::textEdited, this, &StationCompleter::offer);
    // Installed after the completer's own filter, so it sees the popup's events first. Qt's platform replay of a
    // press outside a popup (Windows only) would press twice.
    completer_->popup()->installEventFilter(this);
    completer_->popup()->setAttribute(Qt::WA_NoMouseReplay);
    if (QWidget* holder = entry->parentWidget())
        make_popup_accessible(holder, completer_->popup());
}

bool StationCompleter::eventFilter(QObject* watched, QEvent* event)
{
    QAbstractItemView* list = completer_->popup();
    if (watched != list || event->type() != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);
    const auto* press = static_cast<QMouseEvent*>(event);
    const QPointF global = press->globalPosition();
    if (list->rect().contains(list->mapFromGlobal(global).toPoint()))
        return false;
    // The completer would close the list and drop the press, so the click on 读取 that ends typing did nothing: the
    // list closes and the press goes on to what is under the pointer, in the same turn, before its release.
    list->hide();
    press_again(*press);
    return true;
}

void StationCompleter::set_stations(std::vector<KnownStation> stations)
{
    stations_ = std::move(stations);
    index_ = StationIndex(stations_);
}

void StationCompleter::add_read(const QString& station, const std::vector<TrainRecord>& records)
{
    ostrel::add_read(stations_, station, records, QDateTime::currentDateTimeUtc());
    index_ = StationIndex(stations_);
}

QAbstractItemView* StationCompleter::popup() const
{
    return completer_->popup();
}

void StationCompleter::show_popup()
{
    completer_->complete();
    // The completer makes the first station current, which Enter would then put in the entry: nothing is current
    // until the user moves to a station.
    completer_->popup()->setCurrentIndex(QModelIndex());
}

void StationCompleter::offer(const QString& typed)
{
    const QStringList found = index_.complete(typed);
    matches_->setStringList(found);
    if (found.isEmpty())
        completer_->popup()->hide();
    else
        show_popup();
}

} // namespace ostrel
