// SPDX-License-Identifier: MIT
#pragma once

#include "model/train_record.h"
#include "pinyin/known_station.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace ostrel {

class ArchiveKeeper;

// The window's archive: every successful read is stored there, off the window's thread, and why the last one was not
// stored is kept for the summary line, not a box: the read itself succeeded.
class WindowArchive : public QObject {
    Q_OBJECT
public:
    WindowArchive();
    ~WindowArchive() override;

    ArchiveKeeper& keeper() { return *keeper_; }

    // Called once the table is filled; the known stations are looked up again after the store.
    void store(const QString& station, const QString& address, const QByteArray& page_utf8,
               const std::vector<TrainRecord>& records);
    // A new list is shown: what was said of the last store no longer belongs to it.
    void clear_notice() { notice_.clear(); }
    // "（why）" to follow the summary's counts, or nothing.
    QString note() const;

signals:
    void notice_changed();
    // Every station read before, and the ends of their trains.
    void known_stations_found(const std::vector<KnownStation>& stations);

private:
    std::unique_ptr<ArchiveKeeper> keeper_;
    QString notice_;
};

} // namespace ostrel
