// SPDX-License-Identifier: MIT
// The package check before a workbook replaces an old one: its parse of each XML part, which builds nothing, against
// libxml2's strict parse on the parts of a real export damaged as a failing scratch file damages them (cut short, or
// a run of bytes lost), then the check of whole packages.

#include "export/exporter.h"
#include "export/package_check.h"
#include "export/zip_device.h"
#include "support/zip_package.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <functional>
#include <string>
#include <vector>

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
    struct Case {
        const char* name;
        std::string part;
        std::function<QByteArray(const QByteArray&)> damage;
        QString refusal;
    };
    const auto cut = [](const QByteArray& bytes) { return bytes.left(bytes.size() / 2); };
    const auto hole = [](const QByteArray& bytes) { return bytes.left(5000) + bytes.mid(9096); };
    const Case cases[] = {
        {"whole", "", nullptr, QString()},
        {"sheet cut short", "xl/worksheets/sheet1.xml", cut,
         QStringLiteral("工作簿未能完整写入（xl/worksheets/sheet1.xml），请检查磁盘空间: '北京_列车信息.xlsx'")},
        {"shared strings with a lost run", "xl/sharedStrings.xml", hole,
         QStringLiteral("工作簿未能完整写入（xl/sharedStrings.xml），请检查磁盘空间: '北京_列车信息.xlsx'")},
        {"notes' drawing cut short", "xl/drawings/vmlDrawing1.vml", cut,
         QStringLiteral("工作簿未能完整写入（xl/drawings/vmlDrawing1.vml），请检查磁盘空间: '北京_列车信息.xlsx'")},
        {"styles emptied", "xl/styles.xml", [](const QByteArray&) { return QByteArray(); },
         QStringLiteral("工作簿未能完整写入（xl/styles.xml），请检查磁盘空间: '北京_列车信息.xlsx'")},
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
    }
}
