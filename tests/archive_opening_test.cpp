// SPDX-License-Identifier: MIT
// Opening an archive that another process is making at that moment: the file is waited for, never refused or set
// aside. The other connection holds its lock longer than any ordinary wait, so the race is certain.

#include "archive/archive.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>
#include <sqlite3.h>
#include <thread>

using ostrel::Archive;

TEST(ArchiveOpening, AFileAnotherProcessIsStillMakingIsWaitedFor)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    // The maker has begun its first transaction: the file is there, still empty, and locked for writing for longer
    // than a store waits for another writer.
    sqlite3* maker = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &maker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(maker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto opened = std::async(std::launch::async, [&path] {
        QString notice, error;
        const std::unique_ptr<Archive> archive = Archive::open(path, notice);
        const ostrel::ReadToStore read{QStringLiteral("武汉"),
                                       QDateTime::currentDateTimeUtc(),
                                       QStringLiteral("https://site.test/"),
                                       "<table></table>",
                                       {{"G1", "始发车", "武汉", "北京西", "----", "08:00"}}};
        const bool stored = archive && archive->store(read, error);
        return std::pair(stored, notice + error);
    });
    std::this_thread::sleep_for(std::chrono::seconds(5));
    sqlite3_exec(maker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(maker);

    const auto [stored, said] = opened.get();
    EXPECT_TRUE(stored) << said.toStdString();
    EXPECT_EQ(said, QString());
    QString notice, error;
    const std::unique_ptr<Archive> archive = Archive::open(path, notice);
    ASSERT_TRUE(archive) << notice.toStdString();
    EXPECT_EQ(archive->reads({}, error).size(), 1u);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files), QStringList());
}
