// SPDX-License-Identifier: MIT
#include "archive/archive_keeper.h"

namespace ostrel {

class ArchiveKeeper::Worker : public QObject {
public:
    explicit Worker(QString path) : path_(std::move(path)) {}

    // The archive, opened on first use; the reason it cannot be used otherwise.
    Archive* archive(QString& notice)
    {
        if (!opened_) {
            opened_ = true;
            archive_ = Archive::open(path_, open_notice_);
            notice = open_notice_;
        } else if (!archive_) {
            notice = open_notice_;
        }
        return archive_.get();
    }

private:
    QString path_;
    bool opened_ = false;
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
            QString error;
            if (archive && !archive->store(read, error))
                notice = QStringLiteral("%1未存档：%2").arg(read.station, error);
            if (!notice.isEmpty())
                QMetaObject::invokeMethod(
                    this, [this, notice] { tell(notice); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

std::vector<StoredRead> ArchiveKeeper::reads(QString& error)
{
    std::vector<StoredRead> found;
    QMetaObject::invokeMethod(
        worker_,
        [this, &found, &error] {
            QString notice;
            if (Archive* archive = worker_->archive(notice))
                found = archive->reads({}, error);
            else
                error = notice;
        },
        Qt::BlockingQueuedConnection);
    return found;
}

std::optional<ArchivedRead> ArchiveKeeper::read(qint64 id, QString& error)
{
    std::optional<ArchivedRead> found;
    QMetaObject::invokeMethod(
        worker_,
        [this, id, &found, &error] {
            QString notice;
            if (Archive* archive = worker_->archive(notice))
                found = archive->read(id, error);
            else
                error = notice;
        },
        Qt::BlockingQueuedConnection);
    return found;
}

void ArchiveKeeper::tell(const QString& text)
{
    if (told_)
        return;
    told_ = true;
    emit notice(text);
}

} // namespace ostrel
