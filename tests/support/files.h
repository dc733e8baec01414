// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace ostrel::testing {

// A file's bytes, or "<missing>" when it cannot be read.
QByteArray contents(const QString& path);

// Every entry of a folder by name, hidden ones included, so a temporary file left behind shows.
QStringList entries(const QString& folder);

// A new empty folder as the working folder, where the window's exports land, until the previous one comes back.
struct WorkingFolder {
    WorkingFolder();
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    QString previous;
};

// A working folder as above whose archive.sqlite is the archive of every window made meanwhile (OSTREL_ARCHIVE).
struct ArchiveFolder : WorkingFolder {
    ArchiveFolder();
    ~ArchiveFolder();

    QString archive() const { return path(QStringLiteral("archive.sqlite")); }

    QByteArray previous_archive;
};

} // namespace ostrel::testing
