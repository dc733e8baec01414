// SPDX-License-Identifier: MIT
// A full disk under the export: a small tmpfs mounted in a private mount namespace of a forked child, over both the
// export folder and /tmp, where the workbook writer keeps its scratch files. (A write failing midway through a file
// size limit is in export_test.)

#include "export/exporter.h"
#include "model/line_ending.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/workbook_reader.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using ostrel::export_failure_message;
using ostrel::export_schedule;
using ostrel::SheetRow;
using ostrel::testing::contents;
using ostrel::testing::entries;
using ostrel::testing::read_workbook;
using ostrel::testing::run_in_child;

namespace {

const QString kEntry = QStringLiteral("北京");
const QString kWorkbook = QStringLiteral("北京_列车信息.xlsx");
const QString kTextFile = QStringLiteral("北京_信息.txt");
constexpr const char* kDiskSize = "size=512k";

SheetRow train(const std::string& number)
{
    return {number, "过路车", "北京南", "上海虹桥", "08:00", "08:05"};
}

// What the child saw, sent back whole since its disk vanishes with it.
struct Outcome {
    QString skip_reason; // the child could not make a small disk
    QString setup_failure;
    std::optional<QString> failure;
    QStringList entries;
    QByteArray old_workbook, old_text, workbook, text;
};

QDataStream& operator<<(QDataStream& out, const Outcome& o)
{
    return out << o.skip_reason << o.setup_failure << o.failure.has_value() << o.failure.value_or(QString())
               << o.entries << o.old_workbook << o.old_text << o.workbook << o.text;
}

QDataStream& operator>>(QDataStream& in, Outcome& o)
{
    bool failed = false;
    QString failure;
    in >> o.skip_reason >> o.setup_failure >> failed >> failure >> o.entries >> o.old_workbook >> o.old_text >>
        o.workbook >> o.text;
    if (failed)
        o.failure = failure;
    return in;
}

bool write_text(const char* path, const std::string& text)
{
    const int fd = open(path, O_WRONLY);
    const bool written = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (fd >= 0)
        close(fd);
    return written;
}

// A mount namespace of our own: as root directly, otherwise inside a user namespace where we are root.
std::optional<QString> private_mounts()
{
    if (unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return QStringLiteral("cannot make a mount namespace: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        if (!write_text("/proc/self/setgroups", "deny") ||
            !write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return QStringLiteral("cannot map ids in a user namespace");
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("cannot make mounts private: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    return std::nullopt;
}

// The small disk at root, with /tmp moved onto it too.
std::optional<QString> small_disk(const QString& root)
{
    if (const auto why = private_mounts())
        return why;
    const QByteArray path = QFile::encodeName(root);
    if (mount("tmpfs", path.constData(), "tmpfs", 0, kDiskSize) != 0)
        return QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    const QByteArray scratch = path + "/tmp";
    if (mkdir(scratch.constData(), 01777) != 0 || mount(scratch.constData(), "/tmp", nullptr, MS_BIND, nullptr) != 0)
        return QStringLiteral("cannot put /tmp on the tmpfs: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    return std::nullopt;
}

// Fills the disk with one file, then gives back `room` bytes of it.
bool fill(const QString& path, off_t room)
{
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const std::string block(64 * 1024, 'f');
    off_t size = 0;
    for (ssize_t n; (n = write(fd, block.data(), block.size())) > 0;)
        size += n;
    const bool full = errno == ENOSPC;
    const bool made_room = ftruncate(fd, std::max<off_t>(0, size - room)) == 0;
    close(fd);
    return full && made_room;
}

Outcome run_on_small_disk(const QString& root, off_t room, const std::vector<SheetRow>& rows, const QString& info)
{
    Outcome o;
    if (const auto why = small_disk(root)) {
        o.skip_reason = *why;
        return o;
    }
    const QString out = root + QStringLiteral("/out");
    if (!QDir().mkdir(out))
        o.setup_failure = QStringLiteral("no export folder");
    else if (const auto failure = export_schedule(out, kEntry, {train("G1")}, QStringLiteral("old")))
        o.setup_failure = QString::fromStdString(*failure);
    else if (!fill(root + QStringLiteral("/filler"), room))
        o.setup_failure = QStringLiteral("cannot fill the disk");
    if (!o.setup_failure.isEmpty())
        return o;
    o.old_workbook = contents(out + u'/' + kWorkbook);
    o.old_text = contents(out + u'/' + kTextFile);

    if (const auto failure = export_schedule(out, kEntry, rows, info))
        o.failure = QString::fromStdString(*failure);
    o.entries = entries(out);
    o.workbook = contents(out + u'/' + kWorkbook);
    o.text = contents(out + u'/' + kTextFile);
    return o;
}

// The export in a forked child, which alone sees the small disk.
Outcome export_on_full_disk(off_t room, const std::vector<SheetRow>& rows, const QString& info)
{
    // Not under /tmp, which the child covers with the small disk; the working directory may be (a clone in /tmp).
    QTemporaryDir root(QStringLiteral("/var/tmp/export_fault-XXXXXX"));
    const std::optional<QByteArray> report = run_in_child([&] {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << run_on_small_disk(root.path(), room, rows, info);
        return bytes;
    });
    Outcome o;
    if (!report || report->isEmpty()) {
        o.setup_failure = QStringLiteral("the child died or reported nothing");
        return o;
    }
    QDataStream stream(*report);
    stream >> o;
    return o;
}

std::string lines(const char* text)
{
    return std::string(text) + std::string(ostrel::kLineEnding);
}

} // namespace

TEST(ExportFault, AFullDiskKeepsTheEarlierFilesAndLeavesNoTemporaryFile)
{
    std::vector<SheetRow> many;
    for (int i = 0; i < 2000; ++i)
        many.push_back(train("G" + std::to_string(i)));
    struct Case {
        const char* name;
        off_t room;
        std::vector<SheetRow> rows;
        QString info;
        QString failed_file;
    };
    const Case cases[] = {
        {"no room at all", 0, many, QStringLiteral("new"), kWorkbook},
        {"room for the workbook but not the text file", 128 * 1024, {train("D9")}, QString(300000, u'x'), kTextFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = export_on_full_disk(c.room, c.rows, c.info);
        if (!o.skip_reason.isEmpty())
            GTEST_SKIP() << "no small disk can be mounted here: " << o.skip_reason.toStdString();
        ASSERT_EQ(o.setup_failure, QString());
        ASSERT_TRUE(o.failure.has_value());

        EXPECT_TRUE(o.failure->endsWith(QStringLiteral(": '") + c.failed_file + u'\'')) << o.failure->toStdString();
        EXPECT_TRUE(o.failure->contains(QStringLiteral("No space left on device")) ||
                    o.failure->contains(QStringLiteral("磁盘空间")))
            << o.failure->toStdString();
        EXPECT_TRUE(
            export_failure_message(o.failure->toStdString()).startsWith(QStringLiteral("导出失败！\n错误信息: ")));
        EXPECT_EQ(o.entries, (QStringList{kTextFile, kWorkbook}));
        EXPECT_EQ(o.text, o.old_text);
        EXPECT_EQ(o.text.toStdString(), lines("old"));
        if (c.failed_file == kWorkbook) {
            EXPECT_EQ(o.workbook, o.old_workbook);
            continue;
        }
        // The workbook was finished before the text file failed, and stays written.
        QTemporaryDir copy;
        QFile saved(copy.filePath(kWorkbook));
        ASSERT_TRUE(saved.open(QIODevice::WriteOnly) && saved.write(o.workbook) == o.workbook.size());
        saved.close();
        const auto book = read_workbook(saved.fileName());
        ASSERT_EQ(book.load_error, QString());
        ASSERT_EQ(book.rows.size(), 2u);
        EXPECT_EQ(book.rows[1][0].value, QStringLiteral("D9"));
    }
}
