// SPDX-License-Identifier: MIT
#include "window/station_completer.h"

#include "pinyin/session_reads.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>

namespace ostrel {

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
