// SPDX-License-Identifier: MIT
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace ostrel::testing {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

WorkingFolder::WorkingFolder() : previous(QDir::currentPath())
{
    EXPECT_TRUE(folder.isValid());
    EXPECT_TRUE(QDir::setCurrent(folder.path()));
}

WorkingFolder::~WorkingFolder()
{
    QDir::setCurrent(previous);
}

ArchiveFolder::ArchiveFolder() : previous_archive(qgetenv("OSTREL_ARCHIVE"))
{
    qputenv("OSTREL_ARCHIVE", archive().toUtf8());
}

ArchiveFolder::~ArchiveFolder()
{
    qputenv("OSTREL_ARCHIVE", previous_archive);
}

} // namespace ostrel::testing
