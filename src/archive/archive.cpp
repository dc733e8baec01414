// SPDX-License-Identifier: MIT
#include "archive/archive.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace ostrel {

Archive::Archive(QString path, Database db)
    : ArchiveConnection(std::move(path), std::move(db)), ArchiveCalls(connection()), StoredReads(connection(), *this),
      ArchiveSweeps(connection(), *this)
{
}

Archive::~Archive() = default;

QString default_archive_path()
{
    const QString chosen = qEnvironmentVariable("OSTREL_ARCHIVE");
    if (chosen == QLatin1String("off"))
        return {};
    if (!chosen.isEmpty())
        return chosen;
    // The window and ostrel-cli run under different names; both keep one archive, under the window's.
    const QString own_name = QCoreApplication::applicationName();
    const QString own_organization = QCoreApplication::organizationName();
    QCoreApplication::setApplicationName(QStringLiteral("ostrel"));
    QCoreApplication::setOrganizationName(QString());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCoreApplication::setApplicationName(own_name);
    QCoreApplication::setOrganizationName(own_organization);
    return folder + QStringLiteral("/archive.sqlite");
}

QString local_minute(const QDateTime& utc)
{
    return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace ostrel
