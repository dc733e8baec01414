// SPDX-License-Identifier: MIT
#include "archive/archive_keeper.h"

namespace ostrel {

class ArchiveKeeper::Worker : public QObject {
public:
    explicit Worker(QString path) : path_(std::move(path)) {}

    // The archive, opened on first use; the reason it cannot be used otherwise. What opening it said (a damaged file
    // set aside) is given once, to the first caller that tells the user.
    Archive* archive(QString& notice, bool tells_user = true)
    {
        if (!opened_) {
            opened_ = true;
            archive_ = Archive::open(path_, open_notice_);
            unsaid_ = !open_notice_.isEmpty();
        }
        if (!archive_ || (tells_user && unsaid_)) {
            notice = open_notice_;
            if (tells_user)
                unsaid_ = false;
        }
        return archive_.get();
    }

    // Stores `read`; when the store met damage that opening did not look for, the file is set aside, a new archive
    // begins and the read goes there, so that neither this read nor the next is lost to it.
    bool store(const ReadToStore& read, QString& notice)
    {
        QString error;
        if (archive_->store(read, error))
            return true;
        if (!archive_->damage_met()) {
            notice = QStringLiteral("%1未存档：%2").arg(read.station, error);
            return false;
        }
        archive_ = Archive::restart_damaged(std::move(archive_), notice);
        open_notice_ = notice;
        return archive_ && archive_->store(read, error);
    }

private:
    QString path_;
    bool opened_ = false;
    bool unsaid_ = false;
    QString open_notice_;
    std::unique_ptr<Archive> archive_;
};

ArchiveKeeper::ArchiveKeeper(QString path, QObject* parent) : QObject(parent), path_(path), worker_(new Worker(path))
{
    worker_->moveToThread(&thread_);
    thread_.start();
}

ArchiveKeeper::~ArchiveKeeper()
{
    // Queued behind the stores still waiting, so each of them is done first.
    QMetaObject::invokeMethod(
        worker_, [this] { thread_.quit(); }, Qt::QueuedConnection);
    thread_.wait();
    delete worker_;
}

void ArchiveKeeper::store(ReadToStore read)
{
    if (path_.isEmpty())
        return; // turned off: nothing to tell
    QMetaObject::invokeMethod(
        worker_,
        [this, read = std::move(read)] {
            QString notice;
            Archive* archive = worker_->archive(notice);
            if (archive)
                worker_->store(read, notice);
            if (!notice.isEmpty())
                QMetaObject::invokeMethod(
                    this, [this, notice] { tell(notice); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

template <typename Result, typename Ask>
Result ArchiveKeeper::ask(Ask ask_archive, QString& error, QString* shown_notice)
{
    Result found{};
    QString notice;
    bool opened = false;
    QMetaObject::invokeMethod(
        worker_,
        [this, &found, &error, &ask_archive, &notice, &opened] {
            Archive* archive = worker_->archive(notice);
            opened = archive != nullptr;
            if (opened)
                found = ask_archive(*archive, error);
            else
                error = notice;
        },
        Qt::BlockingQueuedConnection);
    // The archive works, but the user must learn that the damaged one was set aside: else the history looks lost.
    if (opened && !notice.isEmpty()) {
        if (shown_notice)
            *shown_notice = notice;
        else
            tell(notice);
    }
    return found;
}

std::vector<StoredRead> ArchiveKeeper::reads(QString& error, const QString& station, QString* notice)
{
    return ask<std::vector<StoredRead>>(
        [&station](Archive& archive, QString& failure) { return archive.reads(station, failure); }, error, notice);
}

std::optional<ArchivedRead> ArchiveKeeper::read(qint64 id, QString& error)
{
    return ask<std::optional<ArchivedRead>>(
        [id](Archive& archive, QString& failure) { return archive.read(id, failure); }, error);
}

EarlierRead ArchiveKeeper::latest_differing_read(const QString& station, const std::vector<TrainRecord>& records,
                                                 qint64 before_id, QString& error)
{
    return ask<EarlierRead>(
        [&](Archive& archive, QString& failure) {
            return archive.latest_differing_read(station, records, before_id, failure);
        },
        error);
}

void ArchiveKeeper::with_archive(const std::function<void(Archive& archive, QString& error)>& work, QString& error)
{
    ask<bool>(
        [&work](Archive& archive, QString& failure) {
            work(archive, failure);
            return true;
        },
        error);
}

void ArchiveKeeper::fetch_known_stations()
{
    if (path_.isEmpty())
        return;
    QMetaObject::invokeMethod(
        worker_,
        [this] {
            QString notice;
            Archive* archive = worker_->archive(notice, false);
            if (!archive)
                return;
            QString error;
            std::vector<KnownStation> stations = archive->known_stations(error);
            if (!error.isEmpty())
                return;
            QMetaObject::invokeMethod(
                this, [this, stations = std::move(stations)] { emit known_stations_found(stations); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void ArchiveKeeper::tell(const QString& text)
{
    if (told_)
        return;
    told_ = true;
    emit notice(text);
}

} // namespace ostrel
