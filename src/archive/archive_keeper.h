// SPDX-License-Identifier: MIT
#pragma once

#include "archive/archive.h"

#include <QObject>
#include <QThread>
#include <functional>

namespace ostrel {

// The window's archive, on a thread of its own: storing never holds up the window, even while another process
// keeps the file locked. Opened at first use. Lists and stored reads are fetched from that thread, after every
// store asked for before them.
class ArchiveKeeper : public QObject {
    Q_OBJECT
public:
    explicit ArchiveKeeper(QString path, QObject* parent = nullptr);
    // Finishes the stores asked for, then closes the archive.
    ~ArchiveKeeper() override;

    void store(ReadToStore read);
    // Every station's, or only `station`'s when it is not empty. With `notice`, what opening the archive said (a
    // damaged file set aside), if no one has told it yet, goes there for the caller to show beside the list; without
    // it, as with every other question, notice() tells it.
    std::vector<StoredRead> reads(QString& error, const QString& station = {}, QString* notice = nullptr);
    std::optional<ArchivedRead> read(qint64 id, QString& error);
    // As Archive::latest_differing_read, after the stores asked for before.
    EarlierRead latest_differing_read(const QString& station, const std::vector<TrainRecord>& records, qint64 before_id,
                                      QString& error);
    // Runs `work` on the archive's thread, after the stores asked for before, and waits for it: for readers made on
    // the archive, such as the routes. `error` says why the archive could not be opened.
    void with_archive(const std::function<void(Archive& archive, QString& error)>& work, QString& error);
    // Looks the known stations up on the archive's thread, after the stores asked for before; known_stations_found
    // follows when the archive could be read.
    void fetch_known_stations();

signals:
    // Why a read was not stored, or that a damaged archive was set aside: once in the keeper's life.
    void notice(const QString& text);
    void known_stations_found(const std::vector<KnownStation>& stations);

private:
    // Lives on the thread; everything it does happens there.
    class Worker;

    void tell(const QString& text);
    // Runs ask_archive(archive, error) on the archive's thread and waits for its answer; what opening the archive said
    // goes to shown_notice when given, else to notice().
    template <typename Result, typename Ask>
    Result ask(Ask ask_archive, QString& error, QString* shown_notice = nullptr);

    QString path_;
    QThread thread_;
    Worker* worker_;
    bool told_ = false;
};

} // namespace ostrel
