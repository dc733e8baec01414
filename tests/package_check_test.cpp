// SPDX-License-Identifier: MIT
// The package check before a workbook replaces an old one: its parse of each XML part, which builds nothing, against
// libxml2's strict parse on the parts of a real export damaged as a failing scratch file damages them (cut short, or
// a run of bytes lost), then the check of whole packages, and a part that memory could not hold.

#include "export/exporter.h"
#include "export/package_check.h"
#include "export/workbook_file.h"
#include "export/zip_device.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/zip_package.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <functional>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using ostrel::PartStore;
using ostrel::SheetRow;
using ostrel::well_formed_xml;
using ostrel::testing::PackageParts;

namespace {

// libxml2's strict parse, which builds the whole tree.
bool strictly_well_formed(std::string_view xml)
{
    xmlDoc* document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    xmlFreeDoc(document);
    return document != nullptr;
}

PackageParts parts_of(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const ostrel::ZipReader zip = ostrel::open_zip(file);
    PackageParts parts;
    for (int step = unzGoToFirstFile(zip.get()); step == UNZ_OK; step = unzGoToNextFile(zip.get())) {
        unz_file_info64 info;
        char name[256] = {};
        unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
        QByteArray bytes(static_cast<qsizetype>(info.uncompressed_size), Qt::Uninitialized);
        EXPECT_EQ(unzOpenCurrentFile(zip.get()), UNZ_OK);
        EXPECT_EQ(unzReadCurrentFile(zip.get(), bytes.data(), static_cast<unsigned>(bytes.size())), bytes.size());
        EXPECT_EQ(unzCloseCurrentFile(zip.get()), UNZ_OK);
        parts.emplace_back(name, bytes);
    }
    return parts;
}

// An export with every kind of text the parts carry: Chinese, the characters XML escapes, a literal "_x0041_",
// a control character, and duplicate groups, so the comments and their drawing are written too.
PackageParts exported_parts(QTemporaryDir& dir)
{
    std::vector<SheetRow> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({"G" + std::to_string(i), "过路车", i % 7 ? "北京南" : "A&B <C> \"D\" 'E'",
                        i % 5 ? "上海虹桥" : "x_x0041_\x01y", i % 3 ? "08:00" : "08:01", "08:05"});
    EXPECT_EQ(ostrel::export_schedule(dir.path(), QStringLiteral("北京"), rows, QStringLiteral("说明")), std::nullopt);
    return parts_of(dir.filePath(QStringLiteral("北京_列车信息.xlsx")));
}

} // namespace

// Where a parse with no callbacks could tell otherwise than one that builds the tree: the references it resolves and
// the attributes it keeps.
TEST(WellFormedXml, TellsEntitiesAndAttributesAsAStrictParse)
{
    struct Case {
        const char* name;
        std::string xml;
        bool well_formed;
    };
    const Case cases[] = {
        {"predefined and character references", "<a v=\"&amp;&lt;&#x4E2D;\">&gt;&quot;&apos;&#20013;</a>", true},
        {"entity of the document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", true},
        {"unknown entity", "<a>&nbsp;</a>", false},
        {"reference to U+0000", "<a>&#0;</a>", false},
        {"attribute twice", "<c r=\"A1\" t=\"s\" t=\"s\"/>", false},
        {"prefixed attribute twice", "<x:a xmlns:x=\"u\" x:b=\"1\" x:b=\"2\"/>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(well_formed_xml(c.xml), c.well_formed);
        EXPECT_EQ(strictly_well_formed(c.xml), c.well_formed);
    }
}

// What a scratch file that failed midway leaves of a part: cut short anywhere, or a run lost and the writes after it
// kept. Every whole part is accepted, and every damaged one the strict parse refuses is refused.
TEST(WellFormedXml, RefusesWhatTheStrictParseRefusesOfDamagedParts)
{
    QTemporaryDir dir;
    const PackageParts parts = exported_parts(dir);
    ASSERT_EQ(parts.size(), 13u);
    for (const auto& [name, bytes] : parts) {
        SCOPED_TRACE(name);
        const std::string xml = bytes.toStdString();
        ASSERT_TRUE(well_formed_xml(xml));
        const std::size_t stride = std::max<std::size_t>(1, xml.size() / 125);
        for (std::size_t at = 0; at < xml.size(); at += stride) {
            const std::string cut = xml.substr(0, at);
            EXPECT_EQ(well_formed_xml(cut), strictly_well_formed(cut)) << "cut at " << at;
            for (const std::size_t lost : {1, 7, 4096}) {
                const std::string holed = xml.substr(0, at) + xml.substr(std::min(xml.size(), at + lost));
                EXPECT_EQ(well_formed_xml(holed), strictly_well_formed(holed)) << lost << " lost at " << at;
            }
        }
    }
}

TEST(PackageCheck, RefusesAPackageWithADamagedPartNamingIt)
{
    QTemporaryDir dir;
    const PackageParts parts = exported_parts(dir);
    const QString name = QStringLiteral("北京_列车信息.xlsx");
    // given_text: the part may carry a text given to the writer, so it is parsed when the parts were held in memory
    // too; the others are then taken as the library wrote them.
    struct Case {
        const char* name;
        std::string part;
        std::function<QByteArray(const QByteArray&)> damage;
        QString refusal;
        bool given_text;
    };
    const auto cut = [](const QByteArray& bytes) { return bytes.left(bytes.size() / 2); };
    const auto hole = [](const QByteArray& bytes) { return bytes.left(5000) + bytes.mid(9096); };
    const Case cases[] = {
        {"whole", "", nullptr, QString(), true},
        {"sheet cut short", "xl/worksheets/sheet1.xml", cut,
         QStringLiteral("工作簿未能完整写入（xl/worksheets/sheet1.xml），请检查磁盘空间: '北京_列车信息.xlsx'"), false},
        {"shared strings with a lost run", "xl/sharedStrings.xml", hole,
         QStringLiteral("工作簿未能完整写入（xl/sharedStrings.xml），请检查磁盘空间: '北京_列车信息.xlsx'"), true},
        {"notes cut short", "xl/comments1.xml", cut,
         QStringLiteral("工作簿未能完整写入（xl/comments1.xml），请检查磁盘空间: '北京_列车信息.xlsx'"), true},
        {"sheet names cut short", "xl/workbook.xml", cut,
         QStringLiteral("工作簿未能完整写入（xl/workbook.xml），请检查磁盘空间: '北京_列车信息.xlsx'"), true},
        {"notes' drawing cut short", "xl/drawings/vmlDrawing1.vml", cut,
         QStringLiteral("工作簿未能完整写入（xl/drawings/vmlDrawing1.vml），请检查磁盘空间: '北京_列车信息.xlsx'"),
         false},
        {"styles emptied", "xl/styles.xml", [](const QByteArray&) { return QByteArray(); },
         QStringLiteral("工作簿未能完整写入（xl/styles.xml），请检查磁盘空间: '北京_列车信息.xlsx'"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackageParts damaged = parts;
        for (auto& [part, bytes] : damaged) {
            if (part == c.part)
                bytes = c.damage(bytes);
        }
        const QString path = dir.filePath(QStringLiteral("damaged.xlsx"));
        QFile::remove(path);
        ASSERT_TRUE(ostrel::testing::write_package(path, damaged));
        const auto refusal = ostrel::check_workbook_package(path, name);
        EXPECT_EQ(QString::fromStdString(refusal.value_or(std::string())), c.refusal);
        if (c.given_text) {
            const auto held_refusal = ostrel::check_workbook_package(path, name, PartStore::memory);
            EXPECT_EQ(QString::fromStdString(held_refusal.value_or(std::string())), c.refusal) << "held in memory";
        }
    }

    // A package whose bytes changed after minizip wrote them: a part's checksum, or where the directory says it starts.
    const QString path = dir.filePath(name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    for (const qsizetype at : {qsizetype(2000), bytes.size() - 6}) {
        QByteArray flipped = bytes;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x55);
        ASSERT_TRUE(file.seek(0) && file.write(flipped) == flipped.size() && file.flush());
        EXPECT_TRUE(ostrel::check_workbook_package(path, name).has_value()) << "flipped at " << at;
        EXPECT_TRUE(ostrel::check_workbook_package(path, name, PartStore::memory).has_value()) << "flipped at " << at;
    }
}

// AddressSanitizer reserves its whole heap at start, so a limit on the address space never meets its allocations.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// Memory that runs out while the library writes a part: the child is held to the address space it has once the
// cells are in and a megabyte more, so the sheet's XML (some 10 MB) cannot be kept whole. The workbook is refused,
// saying why, whatever the library reports of what follows, and the old file stays as it was. libxlsxwriter does not
// check its own small allocations, so those are given holes in the heap made beforehand, which a part's blocks are
// too large to take.
TEST(PartFiles, APartMemoryCannotHoldRefusesTheWorkbookAndKeepsTheOldFile)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "a limit on the address space does not reach AddressSanitizer's heap";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("北京_列车信息.xlsx"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();

    const std::optional<QByteArray> report = ostrel::testing::run_in_child([&]() -> QByteArray {
        const auto failure = ostrel::write_filled_workbook(path, [](lxw_workbook* book) -> std::optional<std::string> {
            lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
            for (lxw_row_t row = 0; row < 100000; ++row) {
                for (lxw_col_t column = 0; column < 4; ++column)
                    worksheet_write_number(sheet, row, column, row * 4.0 + column, nullptr);
            }
            mallopt(M_MMAP_THRESHOLD, 32 * 1024);
            std::vector<void*> holes;
            std::vector<void*> between; // kept, so that the holes never merge
            for (int i = 0; i < 2000; ++i) {
                holes.push_back(std::malloc(2048));
                between.push_back(std::malloc(16));
            }
            for (void* hole : holes)
                std::free(hole);
            long pages = 0;
            QFile statm(QStringLiteral("/proc/self/statm"));
            if (!statm.open(QIODevice::ReadOnly) || (pages = statm.readAll().split(' ').value(0).toLong()) <= 0)
                return "no address space size";
            const auto limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (1 << 20);
            const rlimit address_space{limit, limit};
            if (setrlimit(RLIMIT_AS, &address_space) != 0)
                return "no limit";
            return std::nullopt;
        });
        return QByteArray::fromStdString(failure.value_or("written"));
    });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(QString::fromUtf8(*report), QStringLiteral("工作簿未能完整写入（内存不足）: '北京_列车信息.xlsx'"));
    EXPECT_EQ(ostrel::testing::contents(path), QByteArray("old"));
    EXPECT_EQ(ostrel::testing::entries(dir.path()), QStringList{QStringLiteral("北京_列车信息.xlsx")});
}
