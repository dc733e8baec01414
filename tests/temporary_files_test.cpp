// SPDX-License-Identifier: MIT
#include "export/held_file.h"
#include "export/temporary_files.h"
#include "support/cli_process.h"
#include "support/files.h"
#include "support/station_page.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ostrel::testing::CliProcess;
using ostrel::testing::Finished;

namespace {

void write(const fs::path& path)
{
    std::ofstream(path) << "PK";
}

// As a file last written `age` ago.
void age_by(const fs::path& path, std::chrono::seconds age)
{
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

QStringList temporary_files(const QString& folder)
{
    return QDir(folder).entryList({".ostrel-*.tmp"}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// How many of the folder's files someone holds a lock on, as the kernel lists them: trying a lock of its own would
// take it from the writer for that moment.
int locked_files(const QString& folder)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray table = locks.readAll();
    int count = 0;
    for (const QString& name : temporary_files(folder)) {
        struct stat file {};
        if (::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &file) != 0)
            continue;
        const QByteArray inode = ":" + QByteArray::number(quint64(file.st_ino)) + " ";
        for (const QByteArray& line : table.split('\n'))
            if (line.contains(" FLOCK ") && line.contains(inode)) {
                ++count;
                break;
            }
    }
    return count;
}

} // namespace

// Only plain files of Ostrel's own temporary names, held by no process and written to a minute ago or longer.
TEST(TemporaryFiles, AFolderLosesOnlyTheTemporaryFilesNoWriterHolds)
{
    QTemporaryDir folder;
    const fs::path dir = folder.path().toStdString();
    const QString own = ostrel::temporary_file_name(0x0123456789abcdefULL);
    ASSERT_EQ(own, ".ostrel-0123456789abcdef.tmp");
    const struct {
        const char* name;
        std::chrono::seconds age;
        bool removed;
    } files[] = {
        {".ostrel-0123456789abcdef.tmp", 120s, true},
        {".ostrel-00000000000000ff.tmp", 61s, true},
        {".ostrel-1111111111111111.tmp", 30s, false}, // perhaps a writer that holds no lock
        {".ostrel-0123456789ABCDEF.tmp", 120s, false},
        {".ostrel-0123456789abcde.tmp", 120s, false},
        {".ostrel-0123456789abcdefa.tmp", 120s, false},
        {"ostrel-0123456789abcdef.tmp", 120s, false},
        {".ostrel-0123456789abcdef.tmp.bak", 120s, false},
        {".ostrel-0123456789abcdef.xlsx", 120s, false},
        {"北京_列车信息.xlsx", 120s, false},
    };
    for (const auto& file : files) {
        write(dir / file.name);
        age_by(dir / file.name, file.age);
    }
    // Held by a live writer: the lock is taken whatever the file's age.
    ostrel::HeldFile held;
    ASSERT_FALSE(held.create(dir / ".ostrel-2222222222222222.tmp"));
    age_by(dir / ".ostrel-2222222222222222.tmp", 120s);
    // A link of that name, a folder and a FIFO, none of which a writer makes: left as they are, and the link's
    // target too.
    write(dir / "target");
    age_by(dir / "target", 120s);
    fs::create_symlink(dir / "target", dir / ".ostrel-3333333333333333.tmp");
    fs::create_directory(dir / ".ostrel-4444444444444444.tmp");
    ASSERT_EQ(mkfifo((dir / ".ostrel-5555555555555555.tmp").c_str(), 0600), 0);
    for (const char* name : {".ostrel-4444444444444444.tmp", ".ostrel-5555555555555555.tmp"})
        age_by(dir / name, 120s);

    ostrel::remove_abandoned_temporary_files(dir);
    for (const auto& file : files)
        EXPECT_EQ(fs::exists(dir / file.name), !file.removed) << file.name;
    for (const char* name : {".ostrel-2222222222222222.tmp", ".ostrel-3333333333333333.tmp", "target",
                             ".ostrel-4444444444444444.tmp", ".ostrel-5555555555555555.tmp"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir / name))) << name;

    // Once released, the writer's file is no longer held; a folder is looked through once a process.
    held.release();
    ostrel::remove_abandoned_temporary_files(dir);
    EXPECT_TRUE(fs::exists(dir / ".ostrel-2222222222222222.tmp"));
    EXPECT_TRUE(ostrel::remove_if_abandoned(dir / ".ostrel-2222222222222222.tmp", 60s));
}

// A run killed between writing and renaming leaves its temporary file; a later run into the folder removes it once
// it has lain a minute, and leaves the one a live run holds, even a stopped one.
TEST(TemporaryFiles, ALaterRunRemovesWhatAKilledRunLeftAndSparesALiveOnes)
{
    QTemporaryDir work;
    QByteArray rows;
    for (int i = 0; i < 20000; ++i)
        rows += ostrel::testing::station_row({"G" + QByteArray::number(i), "北京", "上海", "08:00", "08:05"});
    QFile page(work.filePath("big.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly) && page.write(ostrel::testing::station_page_around(rows)) > 0);
    page.close();
    const QString out = work.filePath("out");
    const auto start = [&](const QString& station) {
        return std::make_unique<CliProcess>(
            QStringLiteral(OSTREL_CLI),
            QStringList{"--no-archive", "-q", "--page", page.fileName(), "-o", out, station}, work.path());
    };
    const auto writing = [&](qsizetype count) {
        return QTest::qWaitFor([&] { return temporary_files(out).size() == count; }, 30000);
    };

    auto killed = start(QStringLiteral("北京"));
    ASSERT_TRUE(writing(1));
    killed->signal(SIGKILL);
    killed->wait();
    const QStringList left = temporary_files(out);
    ASSERT_EQ(left.size(), 1);

    auto stopped = start(QStringLiteral("上海"));
    ASSERT_TRUE(writing(2));
    // Stopped once it holds its file, not between creating and locking it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return locked_files(out) == 1; }, 30000));
    stopped->signal(SIGSTOP);
    for (const QString& name : temporary_files(out))
        age_by(QDir(out).filePath(name).toStdString(), 120s);
    QStringList held = temporary_files(out);
    held.removeOne(left[0]);

    const Finished later = CliProcess(QStringLiteral(OSTREL_CLI),
                                      {"--no-archive", "-q", "--page", page.fileName(), "-o", out, "天津"}, work.path())
                               .wait();
    EXPECT_EQ(later.exit_code, 0) << later.err.toStdString();
    EXPECT_EQ(temporary_files(out), held);

    stopped->signal(SIGCONT);
    const Finished resumed = stopped->wait();
    EXPECT_EQ(resumed.exit_code, 0) << resumed.err.toStdString();
    EXPECT_EQ(temporary_files(out), QStringList());
    EXPECT_TRUE(QFile::exists(QDir(out).filePath("上海_列车信息.xlsx")));
}
