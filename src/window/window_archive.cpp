// SPDX-License-Identifier: MIT
#include "window/window_archive.h"

#include "archive/archive_keeper.h"

#include <QDateTime>

namespace ostrel {

// Owns an archive keeper, hands it pages to store and passes on its signals. The latest notice is
// kept for note to show. Known stations are fetched at the start and again after each store.
WindowArchive::WindowArchive() : keeper_(std::make_unique<ArchiveKeeper>(default_archive_path()))
{
    connect(keeper_.get(), &ArchiveKeeper::notice, this, [this](const QString& notice) {
        notice_ = notice;
        emit notice_changed();
    });
    connect(keeper_.get(), &ArchiveKeeper::known_stations_found, this, &WindowArchive::known_stations_found);
    // Comes after both connections, so no result can be emitted before someone listens.
    keeper_->fetch_known_stations();
}

// Defined here, where ArchiveKeeper is a complete type, as unique_ptr needs to delete it.
WindowArchive::~WindowArchive() = default;

void WindowArchive::store(const QString& station, const QString& address, const QByteArray& page_utf8,
                          const std::vector<TrainRecord>& records)
{
    keeper_->store({station, QDateTime::currentDateTimeUtc(), address, page_utf8, records});
    keeper_->fetch_known_stations();
}

QString WindowArchive::note() const
{
    return notice_.isEmpty() ? QString() : QStringLiteral("（%1）").arg(notice_);
}

} // namespace ostrel
