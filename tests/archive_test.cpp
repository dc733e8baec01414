// SPDX-License-Identifier: MIT
// The archive on real files: what it keeps, files it must not touch or must set aside, and real processes writing
// it at once, killed mid-write, or stopped by a read-only folder or a file-size limit.

#include "archive/archive.h"
#include "archive/packed_records.h"
#include "export/file_size_signal.h"
#include "support/child_process.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <grp.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

using ostrel::Archive;
using ostrel::ArchivedRead;

using ostrel::ReadToStore;
using ostrel::StoredRead;
using ostrel::TrainRecord;
using ostrel::testing::contents;
using ostrel::testing::entries;
using ostrel::testing::run_in_child;

namespace {

const QDateTime kMorning = QDateTime::fromString(QStringLiteral("2026-12-14T09:05:00Z"), Qt::ISODate);

// `count` trains, different for each `variant`, over a few dozen stations as a real station's list is.
std::vector<TrainRecord> trains(int count, int variant = 0)
{
    static const char* const places[] = {"北京西", "上海虹桥", "广州南", "成都东", "西安北", "郑州东", "长沙南",
                                         "武汉",   "南京南",   "杭州东", "重庆北", "深圳北", "昆明南", "贵阳北"};
    std::vector<TrainRecord> records;
    for (int i = 0; i < count; ++i) {
        const char* types[] = {"始发车", "终到车", "过路车", "过路车"};
        records.push_back({"G" + std::to_string(variant * 10000 + i), types[i % 4], places[i % 14],
                           places[(i * 5 + 3) % 14], QString::asprintf("%02d:%02d", i % 24, i % 60).toStdString(),
                           QString::asprintf("%02d:%02d", i % 24, (i + 4) % 60).toStdString()});
    }
    return records;
}

ReadToStore a_read(const QString& station, std::vector<TrainRecord> records, QDateTime when = kMorning)
{
    QByteArray page = "<table>";
    for (const TrainRecord& r : records)
        page += QByteArray::fromStdString("<tr><td>" + r.train_no + "</td><td>" + r.start_station + "</td></tr>");
    return {station, when, "https://site.test/search/station/?name=" + station, page, std::move(records)};
}

// Opens the archive, failing the test with the notice when it cannot.
std::unique_ptr<Archive> open_archive(const QString& path)
{
    QString notice;
    std::unique_ptr<Archive> archive = Archive::open(path, notice);
    EXPECT_TRUE(archive) << notice.toStdString();
    EXPECT_EQ(notice, QString());
    return archive;
}

bool store(Archive& archive, const ReadToStore& read)
{
    QString error;
    const bool stored = archive.store(read, error);
    EXPECT_TRUE(stored) << error.toStdString();
    return stored;
}

std::vector<StoredRead> all_reads(Archive& archive, const QString& station = {})
{
    QString error;
    std::vector<StoredRead> reads = archive.reads(station, error);
    EXPECT_EQ(error, QString());
    return reads;
}

std::optional<ArchivedRead> stored(Archive& archive, qint64 id)
{
    QString error;
    std::optional<ArchivedRead> read = archive.read(id, error);
    EXPECT_TRUE(read) << error.toStdString();
    return read;
}

void sql(const QString& path, const char* statements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// Overwrites one page of the file with bytes no page has.
void garble_page(const QString& path, qint64 page)
{
    QByteArray bytes = contents(path);
    for (qsizetype i = (page - 1) * 4096; i < page * 4096; ++i)
        bytes[i] = static_cast<char>(i * 7);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

// The first number the query gives, as a page of the file.
qint64 page_of(const QString& path, const char* query)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, query, -1, &statement, nullptr), SQLITE_OK);
    const qint64 page = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    EXPECT_GT(page, 0) << query;
    return page;
}

} // namespace

TEST(Archive, KeepsEachReadWholeNewestFirstAndNarrowsByStation)
{
    QTemporaryDir dir;
    // A folder not made yet, with Chinese in its path, as a user's data folder may be.
    const QString path = dir.filePath(QStringLiteral("张三/ostrel/archive.sqlite"));
    {
        const auto archive = open_archive(path);
        ASSERT_TRUE(archive);
        ASSERT_TRUE(store(*archive, a_read(QStringLiteral("武汉"), trains(7), kMorning)));
        ASSERT_TRUE(store(*archive, a_read(QStringLiteral("北京 "), trains(3, 1), kMorning.addSecs(60))));
        ASSERT_TRUE(store(*archive, a_read(QStringLiteral("北京 "), {}, kMorning.addSecs(120))));
    }
    // Everything from the file itself, in a new connection.
    const auto archive = open_archive(path);
    ASSERT_TRUE(archive);
    const std::vector<StoredRead> reads = all_reads(*archive);
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].station, QStringLiteral("北京 ")); // as typed, blank included
    EXPECT_EQ(reads[0].counts.total, 0u);
    EXPECT_EQ(reads[1].read_at, kMorning.addSecs(60));
    EXPECT_EQ(reads[2].station, QStringLiteral("武汉"));
    EXPECT_EQ(reads[2].counts.total, 7u);
    EXPECT_EQ(reads[2].counts.starting + reads[2].counts.ending + reads[2].counts.passing, 7u);
    EXPECT_FALSE(reads[2].version.isEmpty());
    EXPECT_EQ(all_reads(*archive, QStringLiteral("北京 ")).size(), 2u);
    EXPECT_EQ(all_reads(*archive, QStringLiteral("北京")).size(), 0u);

    const ReadToStore original = a_read(QStringLiteral("武汉"), trains(7));
    const std::optional<ArchivedRead> wuhan = stored(*archive, reads[2].id);
    ASSERT_TRUE(wuhan);
    EXPECT_EQ(wuhan->records, original.records); // in page order
    EXPECT_EQ(wuhan->page_utf8, original.page_utf8);
    EXPECT_EQ(wuhan->read.address, original.address);
    EXPECT_EQ(wuhan->read.read_at, kMorning);

    QString error;
    EXPECT_FALSE(archive->read(999, error));
    EXPECT_EQ(error, QStringLiteral("存档中没有编号为999的读取"));
}

TEST(Archive, UnchangedRecordsAreOnlySightedAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    std::unique_ptr<Archive> archive = open_archive(path);
    ASSERT_TRUE(archive);
    // Closing folds the log into the file, whose size then tells what the archive holds.
    const auto size_when_closed = [&archive, &path] {
        archive.reset();
        const qint64 size = QFileInfo(path).size();
        archive = open_archive(path);
        return size;
    };
    const QString station = QStringLiteral("武汉");
    ASSERT_TRUE(store(*archive, a_read(station, trains(600), kMorning)));
    const qint64 one_read = size_when_closed();
    // A year of daily reads of an unchanged station.
    for (int day = 1; day < 365; ++day)
        ASSERT_TRUE(store(*archive, a_read(station, trains(600), kMorning.addDays(day))));
    const qint64 a_year = size_when_closed();

    std::vector<StoredRead> reads = all_reads(*archive);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].times_seen, 365);
    EXPECT_EQ(reads[0].read_at, kMorning);
    EXPECT_EQ(reads[0].last_seen_at, kMorning.addDays(364));
    const std::optional<ArchivedRead> kept = stored(*archive, reads[0].id);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->seen_again_at.size(), 364u);
    EXPECT_EQ(kept->seen_again_at.back(), kMorning.addDays(364));

    // A change is a new read; going back to the first list is one too, since only the last read is compared.
    ASSERT_TRUE(store(*archive, a_read(station, trains(600, 1), kMorning.addDays(365))));
    const qint64 two_reads = size_when_closed();
    ASSERT_TRUE(store(*archive, a_read(station, trains(600), kMorning.addDays(366))));
    reads = all_reads(*archive);
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].times_seen, 1);
    // 364 sightings together cost less than half of one more read.
    EXPECT_LT(a_year - one_read, (two_reads - a_year) / 2) << one_read << " " << a_year << " " << two_reads;

    // A read whose list was hashed another way, as by an earlier version, is still known by its trains.
    archive.reset();
    sql(path, "UPDATE reads SET records_hash = zeroblob(32)");
    archive = open_archive(path);
    ASSERT_TRUE(store(*archive, a_read(station, trains(600), kMorning.addDays(367))));
    reads = all_reads(*archive);
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].times_seen, 2);
}

TEST(Archive, FindsTheLatestStoredReadWhoseTrainsDiffer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    const QString station = QStringLiteral("武汉");
    const std::vector<TrainRecord> first = trains(5);
    const std::vector<TrainRecord> second = trains(6);
    std::vector<TrainRecord> reordered = second;
    std::reverse(reordered.begin(), reordered.end());
    {
        const auto archive = open_archive(path);
        ASSERT_TRUE(archive);
        ASSERT_TRUE(store(*archive, a_read(station, first, kMorning)));
        ASSERT_TRUE(store(*archive, a_read(station, second, kMorning.addDays(1))));
        // The same trains listed in another order are only seen again.
        ASSERT_TRUE(store(*archive, a_read(station, reordered, kMorning.addDays(2))));
        ASSERT_TRUE(store(*archive, a_read(QStringLiteral("武汉东"), trains(2, 1), kMorning.addDays(3))));
        const std::vector<StoredRead> reads = all_reads(*archive, station);
        ASSERT_EQ(reads.size(), 2u);
        EXPECT_EQ(reads[0].times_seen, 2);
    }
    const auto archive = open_archive(path);
    ASSERT_TRUE(archive);
    const struct {
        std::vector<TrainRecord> list;
        qint64 before_id;
        std::optional<qint64> differing; // the read found
    } cases[] = {
        {reordered, 0, 1},        // the latest is the same trains: the one before it
        {first, 0, 2},            // the latest differs
        {trains(6, 2), 0, 2},     // a new list: the latest
        {first, 2, std::nullopt}, // stored before read 2, only the same trains
        {second, 2, 1},           //
        {first, 1, std::nullopt}, // nothing stored before read 1
    };
    for (const auto& c : cases) {
        QString error;
        const ostrel::EarlierRead earlier = archive->latest_differing_read(station, c.list, c.before_id, error);
        EXPECT_EQ(error, QString());
        EXPECT_EQ(earlier.station_stored, c.before_id != 1) << c.before_id;
        ASSERT_EQ(earlier.differing.has_value(), c.differing.has_value()) << c.list.size() << " " << c.before_id;
        if (c.differing) {
            EXPECT_EQ(earlier.differing->read.id, *c.differing);
            EXPECT_EQ(earlier.differing->records, *c.differing == 1 ? first : second); // whole, in page order
        }
    }
    QString error;
    EXPECT_FALSE(archive->latest_differing_read(QStringLiteral("长沙"), first, 0, error).station_stored);
    EXPECT_EQ(error, QString());

    // A train listed twice is not the same list as it listed once beside another.
    const TrainRecord a = first[0], b = first[1];
    ASSERT_FALSE(a.train_type.empty());
    TrainRecord split_elsewhere = a;
    split_elsewhere.train_no += split_elsewhere.train_type.front();
    split_elsewhere.train_type.erase(0, 1);
    const struct {
        std::vector<TrainRecord> first, second;
        bool same;
    } lists[] = {
        {{a, b, a}, {a, a, b}, true},
        {{a, a, b}, {a, b, b}, false},
        {{a, a}, {a}, false},
        {{}, {}, true},
        {{a, b}, {split_elsewhere, b}, false}, // the same bytes, cut into fields elsewhere
    };
    for (const auto& c : lists) {
        EXPECT_EQ(ostrel::same_trains(c.first, c.second), c.same) << c.first.size();
        // The store compares lists as they are packed.
        const QByteArray first = ostrel::pack_records(c.first), second = ostrel::pack_records(c.second);
        EXPECT_EQ(ostrel::same_packed_trains(first, second), c.same) << c.first.size();
        if (!first.isEmpty()) { // equal bytes that are no whole list are no trains
            EXPECT_FALSE(ostrel::same_packed_trains(first.chopped(1), second.chopped(1))) << c.first.size();
        }
    }
}

TEST(Archive, KnowsEveryStationReadAndEveryStartAndEndSeen)
{
    QTemporaryDir dir;
    const auto archive = open_archive(dir.filePath(QStringLiteral("archive.sqlite")));
    ASSERT_TRUE(archive);
    const TrainRecord g1{"G1", "过路车", "北京西", "深圳北", "08:00", "08:05"};
    const TrainRecord g2{"G2", "始发车", "武汉", "上海虹桥", "", "09:00"};
    ASSERT_TRUE(store(*archive, a_read(QStringLiteral("武汉"), {g1, g2}, kMorning)));
    ASSERT_TRUE(store(*archive, a_read(QStringLiteral("武汉"), {g1, g2}, kMorning.addDays(1))));
    ASSERT_TRUE(store(*archive, a_read(QStringLiteral("武汉"), {g1}, kMorning.addDays(2))));
    ASSERT_TRUE(store(*archive, a_read(QStringLiteral("北京西"), {}, kMorning.addDays(3))));

    QString error;
    const std::vector<KnownStation> known = archive->known_stations(error);
    EXPECT_EQ(error, QString());
    struct Expected {
        const char* name;
        QDateTime last_read;
        int count;
    };
    // Code-point order: 上 U+4E0A, 北 U+5317, 武 U+6B66, 深 U+6DF1.
    const Expected expected[] = {{"上海虹桥", QDateTime(), 0},
                                 {"北京西", kMorning.addDays(3), 1},
                                 {"武汉", kMorning.addDays(2), 3},
                                 {"深圳北", QDateTime(), 0}};
    ASSERT_EQ(known.size(), std::size(expected));
    for (std::size_t i = 0; i < known.size(); ++i) {
        EXPECT_EQ(known[i].name, QString::fromUtf8(expected[i].name)) << i;
        EXPECT_EQ(known[i].last_read, expected[i].last_read) << i;
        EXPECT_EQ(known[i].read_count, expected[i].count) << i;
    }
}

// Files that are not this program's archive, or come from a newer one, are refused and left byte for byte.
TEST(Archive, LeavesFilesItDoesNotOwnUntouched)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* notice_part;
    };
    const auto text_file = [](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("学位论文第一章\n");
    };
    const auto ours = [](const QString& path) {
        QString notice;
        ASSERT_TRUE(Archive::open(path, notice));
    };
    const Case cases[] = {
        {"a text file", text_file, "不是Ostrel的存档"},
        {"another program's database",
         [](const QString& path) { sql(path, "CREATE TABLE t(x); INSERT INTO t VALUES(1)"); }, "不是Ostrel的存档"},
        {"an archive from a newer Ostrel",
         [&](const QString& path) {
             ours(path);
             sql(path, "PRAGMA user_version = 7; CREATE TABLE reads_v7(x)");
         },
         "来自更新版本的Ostrel"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
        c.make(path);
        const QByteArray before = contents(path);
        QString notice;
        EXPECT_FALSE(Archive::open(path, notice)) << c.name;
        EXPECT_TRUE(notice.contains(QString::fromUtf8(c.notice_part))) << c.name << ": " << notice.toStdString();
        EXPECT_EQ(contents(path), before) << c.name;
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("archive.sqlite")}) << c.name;
    }
}

TEST(Archive, MovesADamagedArchiveAsideAndBeginsAnew)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    {
        const auto archive = open_archive(path);
        ASSERT_TRUE(archive);
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(store(*archive, a_read(QStringLiteral("站%1").arg(i), trains(50, i))));
    }
    // Garbage over the middle of the file, the header left as it was.
    QByteArray bytes = contents(path);
    ASSERT_GT(bytes.size(), 5 * 4096);
    for (qsizetype i = 2 * 4096; i < 4 * 4096; ++i)
        bytes[i] = static_cast<char>(i * 7);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    QString notice;
    const std::unique_ptr<Archive> archive = Archive::open(path, notice);
    ASSERT_TRUE(archive) << notice.toStdString();
    const QStringList names = entries(dir.path());
    ASSERT_EQ(names.size(), 2) << names.join(' ').toStdString();
    const QString moved = names[1];
    EXPECT_TRUE(moved.startsWith(QStringLiteral("archive.sqlite.damaged-20"))) << moved.toStdString();
    EXPECT_TRUE(notice.contains(moved)) << notice.toStdString();
    EXPECT_EQ(contents(dir.filePath(moved)), bytes); // nothing lost
    EXPECT_TRUE(all_reads(*archive).empty());
    EXPECT_TRUE(store(*archive, a_read(QStringLiteral("武汉"), trains(3))));
}

// Opening checks the lists, not every stored page: garbage over the first page of stored lists and pages leaves the
// history whole, the reads on that page told as damaged when read, and every other read and store as they were.
TEST(Archive, AStoredReadOnADamagedPageIsToldWhenReadAndTheRestStaysUsable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    {
        const auto archive = open_archive(path);
        ASSERT_TRUE(archive);
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(store(*archive, a_read(QStringLiteral("站%1").arg(i), trains(50, i))));
    }
    garble_page(path, page_of(path, "SELECT pageno FROM dbstat WHERE name = 'read_data' AND pagetype = 'leaf'"
                                    " ORDER BY pageno LIMIT 1"));

    const auto archive = open_archive(path);
    ASSERT_TRUE(archive);
    EXPECT_FALSE(entries(dir.path()).join(u' ').contains(QStringLiteral("damaged"))); // nothing set aside
    EXPECT_EQ(all_reads(*archive).size(), 20u);
    QString error;
    EXPECT_FALSE(archive->read(1, error));
    EXPECT_EQ(error, QStringLiteral("存档文件已损坏"));
    const std::optional<ArchivedRead> last = stored(*archive, 20);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->records, trains(50, 19));
    EXPECT_TRUE(store(*archive, a_read(QStringLiteral("武汉"), trains(3))));
}

// Damage on the path every store takes, which the check at open does not read: the first store that meets it sets
// the file aside as damage found at open is, and the read goes to a new archive instead of being lost with all
// later ones.
TEST(Archive, DamageMetByAStoreSetsTheFileAsideAndTheReadGoesToANewArchive)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    {
        const auto archive = open_archive(path);
        ASSERT_TRUE(archive);
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(store(*archive, a_read(QStringLiteral("站%1").arg(i), trains(50, i))));
    }
    garble_page(path, page_of(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'read_data'"));

    std::unique_ptr<Archive> archive = open_archive(path);
    ASSERT_TRUE(archive);
    QString error;
    EXPECT_FALSE(archive->store(a_read(QStringLiteral("武汉"), trains(3)), error));
    ASSERT_TRUE(archive->damage_met()) << error.toStdString();

    QString notice;
    archive = Archive::restart_damaged(std::move(archive), notice);
    ASSERT_TRUE(archive) << notice.toStdString();
    EXPECT_TRUE(notice.startsWith(QStringLiteral("存档已损坏，已改名保留为"))) << notice.toStdString();
    EXPECT_EQ(entries(dir.path()).filter(QStringLiteral("archive.sqlite.damaged-")).size(), 1);
    ASSERT_TRUE(store(*archive, a_read(QStringLiteral("武汉"), trains(3))));
    EXPECT_EQ(all_reads(*archive).size(), 1u);
    EXPECT_FALSE(archive->damage_met());
}

// A file built to harm: a trigger that would empty the archive on the next store, and a stored list whose
// compressed data claims gigabytes.
TEST(Archive, HostileContentNeitherRunsNorExhaustsMemory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    {
        const auto archive = open_archive(path);
        ASSERT_TRUE(archive);
        ASSERT_TRUE(store(*archive, a_read(QStringLiteral("武汉"), trains(3))));
        ASSERT_TRUE(store(*archive, a_read(QStringLiteral("汉口"), trains(3, 1))));
    }
    sql(path, "CREATE TRIGGER wipe AFTER INSERT ON reads BEGIN DELETE FROM read_data; END;"
              "UPDATE read_data SET records = x'7fffffff789c0300000001' WHERE read_id = 2;");

    const auto archive = open_archive(path);
    ASSERT_TRUE(archive);
    ASSERT_TRUE(store(*archive, a_read(QStringLiteral("武昌"), trains(2, 2))));
    EXPECT_TRUE(stored(*archive, 1)); // the trigger never ran
    QString error;
    EXPECT_FALSE(archive->read(2, error));
    EXPECT_EQ(error, QStringLiteral("存档中编号为2的读取已损坏"));
    EXPECT_EQ(all_reads(*archive).size(), 3u);
}

// qCompress's format with the size it claims replaced: 16 bytes claimed for megabytes, and the other lies a
// hand-edited blob can tell. Each read is refused as damaged, with no more memory than its claim.
TEST(Archive, AStoredBlobMustInflateToWhatItClaims)
{
    // Zeros unpack to empty texts: 6 MiB of them is a whole list of 262,144 blank trains.
    const QByteArray zeros = qCompress(QByteArray(24 << 18, '\0'));
    const auto claiming = [](QByteArray blob, quint32 size) {
        qToBigEndian(size, blob.data());
        return blob;
    };
    const QByteArray small = qCompress(QByteArray(64, '\0'));
    const struct {
        const char* name;
        const char* column;
        QByteArray blob;
    } cases[] = {
        {"records longer than claimed", "records", claiming(zeros, 16)},
        {"page longer than claimed", "page", claiming(zeros, 16)},
        {"records shorter than claimed", "records", claiming(small, 96)},
        {"stream cut short", "records", small.first(small.size() - 6)},
        {"bytes after the stream", "page", small + "xyz"},
        {"no stream after a size", "records", claiming(QByteArray(4, '\0'), 64)},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
        {
            const auto archive = open_archive(path);
            ASSERT_TRUE(archive && store(*archive, a_read(QStringLiteral("武汉"), trains(3))));
        }
        sql(path, ("UPDATE read_data SET " + QByteArray(c.column) + " = x'" + c.blob.toHex() + "'").constData());
        const auto archive = open_archive(path);
        ASSERT_TRUE(archive);
        QString error;
        EXPECT_FALSE(archive->read(1, error)) << c.name;
        EXPECT_EQ(error, QStringLiteral("存档中编号为1的读取已损坏")) << c.name;
    }
    // A new read of the same trains beside a stored list that claims their size and holds 6 MiB: inflated no further
    // than the claim, it is no list of those trains, and the read is stored as a new one.
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
        {
            const auto archive = open_archive(path);
            ASSERT_TRUE(archive && store(*archive, a_read(QStringLiteral("武汉"), trains(3))));
        }
        const QByteArray lying = claiming(zeros, quint32(ostrel::pack_records(trains(3)).size()));
        sql(path, ("UPDATE read_data SET records = x'" + lying.toHex() + "'").constData());
        sql(path, "UPDATE reads SET records_hash = zeroblob(32)"); // so that the lists themselves are compared
        const auto archive = open_archive(path);
        ASSERT_TRUE(archive && store(*archive, a_read(QStringLiteral("武汉"), trains(3), kMorning.addDays(1))));
        EXPECT_EQ(all_reads(*archive).size(), 2u);
    }
    // The exact claim, one that takes the buffer many times its first size, and qCompress's form of nothing read.
    QByteArray large;
    for (int i = 0; large.size() < (3 << 20) + 5; ++i)
        large += QByteArray::number(i % 1000) + ',';
    EXPECT_EQ(ostrel::uncompress_at_most(small, 64), QByteArray(64, '\0'));
    EXPECT_EQ(ostrel::uncompress_at_most(qCompress(large), 64 << 20), large);
    EXPECT_FALSE(ostrel::uncompress_at_most(qCompress(large), large.size() - 1));
    EXPECT_EQ(ostrel::uncompress_at_most(qCompress(QByteArray()), 64), QByteArray());
}

namespace {

pid_t start_writer(const QString& path, int first, int count, int report_fd)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    QString notice;
    std::unique_ptr<Archive> archive = Archive::open(path, notice);
    bool all = archive != nullptr;
    for (int i = first; all && (count < 0 || i < first + count); ++i) {
        QString error;
        all = archive->store(a_read(QStringLiteral("站%1").arg(i), trains(600, i)), error);
        if (all && report_fd >= 0)
            all = write(report_fd, &i, sizeof i) == sizeof i;
    }
    _exit(all ? 0 : 1);
}

} // namespace

TEST(Archive, TwoProcessesWritingAtOnceBothSucceed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    const pid_t writers[] = {start_writer(path, 0, 30, -1), start_writer(path, 100, 30, -1)};
    for (pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const auto archive = open_archive(path);
    ASSERT_TRUE(archive);
    EXPECT_EQ(all_reads(*archive).size(), 60u);
}

TEST(Archive, AWriterKilledMidWriteLeavesEveryEarlierReadIntact)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t writer = start_writer(path, 0, -1, channel[1]);
    close(channel[1]);
    // The child stores without pause, so the kill lands in the middle of some write.
    std::vector<int> committed;
    for (int i = 0; committed.size() < 25 && read(channel[0], &i, sizeof i) == sizeof i;)
        committed.push_back(i);
    kill(writer, SIGKILL);
    int status = 0;
    waitpid(writer, &status, 0);
    close(channel[0]);
    ASSERT_EQ(committed.size(), 25u);

    const auto archive = open_archive(path); // no damage found, nothing moved aside
    ASSERT_TRUE(archive);
    const std::vector<StoredRead> reads = all_reads(*archive);
    ASSERT_GE(reads.size(), committed.size());
    for (int i : committed) {
        const std::vector<StoredRead> station = all_reads(*archive, QStringLiteral("站%1").arg(i));
        ASSERT_EQ(station.size(), 1u) << i;
        const std::optional<ArchivedRead> kept = stored(*archive, station[0].id);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->records, trains(600, i));
    }
}

// CI runs as root, whom permission bits do not stop: the child becomes the unprivileged "nobody". The write-ahead
// log needs its index file beside the archive, so a read-only folder refuses the archive at opening.
TEST(Archive, ReadOnlyFolderRefusesTheArchiveAndLeavesItAsItWas)
{
    using std::filesystem::perms;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    const QString path = folder + QStringLiteral("/archive.sqlite");
    {
        const auto archive = open_archive(path);
        ASSERT_TRUE(archive);
        ASSERT_TRUE(store(*archive, a_read(QStringLiteral("武汉"), trains(5))));
    }
    std::filesystem::permissions(dir.path().toStdString(), perms::owner_all | perms::others_exec);
    std::filesystem::permissions(folder.toStdString(),
                                 perms::owner_read | perms::owner_exec | perms::others_read | perms::others_exec);
    std::filesystem::permissions(path.toStdString(), perms::owner_read | perms::others_read);
    const QByteArray before = contents(path);

    const std::optional<QByteArray> report = run_in_child([&path]() -> QByteArray {
        constexpr uid_t nobody = 65534;
        if (geteuid() == 0 && !(setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0))
            return "no nobody";
        QString notice;
        const std::unique_ptr<Archive> archive = Archive::open(path, notice);
        if (!archive)
            return "open: " + notice.toUtf8();
        QString error;
        return archive->store(a_read(QStringLiteral("汉口"), trains(5, 1)), error) ? "stored" : error.toUtf8();
    });
    std::filesystem::permissions(folder.toStdString(), perms::owner_all);
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->startsWith("open: ") && report->endsWith("存档文件不可写")) << report->toStdString();
    EXPECT_EQ(contents(path), before);
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("archive.sqlite")});
}

TEST(Archive, FileSizeLimitFailsTheStoreAndKeepsEarlierReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    {
        const auto archive = open_archive(path);
        ASSERT_TRUE(archive);
        ASSERT_TRUE(store(*archive, a_read(QStringLiteral("武汉"), trains(20))));
    }
    const qint64 size = QFileInfo(path).size();
    const std::optional<QByteArray> report = run_in_child([&path, size]() -> QByteArray {
        ostrel::ignore_file_size_signal(); // as both programs do at start-up
        // Room for the log's 32 KiB index, not for the new read.
        const rlimit limit{rlim_t(size + 65536), rlim_t(size + 65536)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return "no limit";
        QString notice;
        const std::unique_ptr<Archive> archive = Archive::open(path, notice);
        if (!archive)
            return "open: " + notice.toUtf8();
        QString error;
        return archive->store(a_read(QStringLiteral("汉口"), trains(8000, 1)), error) ? "stored" : error.toUtf8();
    });
    ASSERT_TRUE(report) << "the child did not survive the limit";
    EXPECT_EQ(report->toStdString(), "无法写入存档文件（磁盘已满或文件超出大小限制）");

    const auto archive = open_archive(path);
    ASSERT_TRUE(archive);
    const std::vector<StoredRead> reads = all_reads(*archive);
    ASSERT_EQ(reads.size(), 1u);
    const std::optional<ArchivedRead> kept = stored(*archive, reads[0].id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->records, trains(20));
}

namespace {

std::vector<ostrel::StationCall> calls_of(const QString& station, const std::vector<TrainRecord>& records)
{
    std::vector<ostrel::StationCall> calls;
    for (const TrainRecord& record : records)
        calls.push_back({station.toStdString(), record});
    return calls;
}

} // namespace

TEST(Archive, SweepKeepsEachStationsOutcomeAndServesItsCalls)
{
    QTemporaryDir dir;
    const auto archive = open_archive(dir.filePath(QStringLiteral("archive.sqlite")));
    ASSERT_TRUE(archive);
    QString error;
    const QString wuhan = QStringLiteral("武汉"), hankou = QStringLiteral("汉口"), xian = QStringLiteral("西安北");
    const std::optional<ostrel::SweepInfo> first = archive->open_sweep(QStringLiteral("十二月"), error);
    ASSERT_TRUE(first) << error.toStdString();
    EXPECT_EQ(archive->add_sweep_stations(first->id, {wuhan, hankou, wuhan}, error), 2);
    EXPECT_EQ(archive->add_sweep_stations(first->id, {hankou, xian}, error), 1);
    ASSERT_TRUE(archive->store_in_sweep(first->id, a_read(wuhan, trains(5)), error)) << error.toStdString();
    ASSERT_TRUE(archive->mark_sweep_failed(first->id, hankou, QStringLiteral("网站拒绝连接"), error));
    ASSERT_TRUE(archive->store_in_sweep(first->id, a_read(xian, trains(3, 1)), error));
    // A station the sweep does not hold is refused, and nothing of its read is kept.
    EXPECT_FALSE(archive->store_in_sweep(first->id, a_read(QStringLiteral("郑州东"), trains(2)), error));
    EXPECT_EQ(error, QStringLiteral("扫描中没有车站郑州东"));
    EXPECT_EQ(all_reads(*archive, QStringLiteral("郑州东")).size(), 0u);
    error.clear();

    const std::vector<ostrel::SweepStation> stations = archive->sweep_stations(first->id, error);
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_EQ(stations[0].station, wuhan);
    EXPECT_EQ(stations[0].state, ostrel::SweepState::Done);
    EXPECT_EQ(stations[1].state, ostrel::SweepState::Failed);
    EXPECT_EQ(stations[1].last_error, QStringLiteral("网站拒绝连接"));
    EXPECT_EQ(stations[1].attempts, 1);
    EXPECT_EQ(stations[2].station, xian);

    // The same name resumes the same sweep; a read once stored is not undone by a later failure.
    const std::optional<ostrel::SweepInfo> again = archive->open_sweep(QStringLiteral("十二月"), error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, first->id);
    ASSERT_TRUE(archive->mark_sweep_failed(first->id, wuhan, QStringLiteral("超时"), error));
    const std::optional<ostrel::SweepInfo> info = archive->sweep_named(QStringLiteral("十二月"), error);
    ASSERT_TRUE(info);
    EXPECT_EQ(std::tuple(info->stations, info->done, info->failed, info->pending), std::tuple(3, 2, 1, 0));
    EXPECT_FALSE(info->finished_at.isValid());
    EXPECT_FALSE(archive->latest_finished_sweep(error));

    // A second sweep of unchanged stations only sights the reads, and still finds their calls.
    ASSERT_TRUE(archive->set_sweep_finished(first->id, true, error));
    const std::optional<ostrel::SweepInfo> second = archive->open_sweep(QStringLiteral("一月"), error);
    ASSERT_TRUE(second);
    archive->add_sweep_stations(second->id, {xian, wuhan}, error);
    ASSERT_TRUE(archive->store_in_sweep(second->id, a_read(xian, trains(3, 1)), error));
    ASSERT_TRUE(archive->store_in_sweep(second->id, a_read(wuhan, trains(4, 2)), error));
    EXPECT_EQ(all_reads(*archive).size(), 3u);
    EXPECT_EQ(archive->sweep_calls(second->id, "G20001", error), calls_of(wuhan, {trains(4, 2)[1]}));
    EXPECT_EQ(archive->sweep_calls(second->id, "G10002", error), calls_of(xian, {trains(3, 1)[2]}));
    EXPECT_EQ(archive->sweep_calls(first->id, "G20001", error), calls_of(wuhan, {}));
    std::vector<ostrel::StationCall> whole = calls_of(wuhan, trains(5));
    for (const auto& call : calls_of(xian, trains(3, 1)))
        whole.push_back(call);
    EXPECT_EQ(archive->sweep_calls(first->id, "", error), whole);
    // With no sweep, each station's latest read.
    EXPECT_EQ(archive->latest_calls("G1", error), calls_of(wuhan, {}));
    EXPECT_EQ(archive->latest_calls("G20001", error), calls_of(wuhan, {trains(4, 2)[1]}));
    EXPECT_EQ(archive->latest_calls("", error).size(), 7u);
    EXPECT_EQ(error, QString());

    ASSERT_TRUE(archive->set_sweep_finished(second->id, true, error));
    const std::vector<ostrel::SweepInfo> all = archive->sweeps(error);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].name, QStringLiteral("十二月"));
    EXPECT_EQ(archive->latest_finished_sweep(error)->name, QStringLiteral("一月"));
}

TEST(Archive, AVersionOneArchiveIsUpgradedInPlaceWithTheCallsOfItsReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    // The first schema as it was shipped, holding one read of two trains and one damaged by hand.
    const std::vector<TrainRecord> records = trains(2);
    const QByteArray packed = qCompress(ostrel::pack_records(records)).toHex();
    const QByteArray script =
        "PRAGMA application_id = 1332966514; PRAGMA user_version = 1;"
        "CREATE TABLE reads(id INTEGER PRIMARY KEY, station TEXT NOT NULL, read_at INTEGER NOT NULL,"
        " last_seen_at INTEGER NOT NULL, times_seen INTEGER NOT NULL, sightings BLOB NOT NULL, address TEXT NOT NULL,"
        " version TEXT NOT NULL, total INTEGER NOT NULL, starting INTEGER NOT NULL, ending INTEGER NOT NULL,"
        " passing INTEGER NOT NULL, records_hash BLOB NOT NULL);"
        "CREATE INDEX reads_by_station ON reads(station, id);"
        "CREATE INDEX reads_by_time ON reads(last_seen_at, id);"
        "CREATE TABLE read_data(read_id INTEGER PRIMARY KEY, records BLOB NOT NULL, page BLOB NOT NULL);"
        "CREATE TABLE endpoints(name TEXT PRIMARY KEY) WITHOUT ROWID;"
        "INSERT INTO reads VALUES(1, '武汉', 0, 0, 1, x'', '', '0.9', 2, 1, 1, 0, x'00');"
        "INSERT INTO read_data VALUES(1, x'" +
        packed +
        "', x'');"
        "INSERT INTO reads VALUES(2, '汉口', 0, 0, 1, x'', '', '0.9', 2, 1, 1, 0, x'00');"
        "INSERT INTO read_data VALUES(2, x'00ff', x'');";
    sql(path, script.constData());

    {
        const auto archive = open_archive(path);
        ASSERT_TRUE(archive);
        EXPECT_EQ(all_reads(*archive).size(), 2u);
        QString error;
        EXPECT_EQ(archive->latest_calls("G1", error), calls_of(QStringLiteral("武汉"), {records[1]}));
        EXPECT_EQ(archive->latest_calls("", error).size(), 2u);
        EXPECT_TRUE(archive->sweeps(error).empty());
        EXPECT_EQ(error, QString());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* version = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr);
    ASSERT_EQ(sqlite3_step(version), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(version, 0), Archive::kSchemaVersion);
    sqlite3_finalize(version);
    sqlite3_close(db);
}
