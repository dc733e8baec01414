// SPDX-License-Identifier: MIT
#pragma once

#include "model/train_record.h"
#include "pinyin/known_station.h"
#include "pinyin/station_index.h"

#include <QObject>
#include <vector>

class QAbstractItemView;
class QCompleter;
class QLineEdit;
class QStringListModel;

namespace ostrel {

// Offers known stations in a popup under the station entry as the user types Chinese, pinyin or initials. It never
// picks for the user: the entry's text changes only when the user chooses a station from the popup.
class StationCompleter : public QObject {
    Q_OBJECT
public:
    explicit StationCompleter(QLineEdit* entry);

    void set_stations(std::vector<KnownStation> stations);
    // Learns from a successful read: the station read, and every train's start and end station.
    void add_read(const QString& station, const std::vector<TrainRecord>& records);

    QAbstractItemView* popup() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void offer(const QString& typed);
    void show_popup();

    QLineEdit* entry_;
    QStringListModel* matches_;
    QCompleter* completer_;
    std::vector<KnownStation> stations_;
    StationIndex index_;
};

} // namespace ostrel
