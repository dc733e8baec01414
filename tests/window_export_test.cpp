#include "model/line_ending.h"
#include "support/window_fixture.h"
#include "support/workbook_reader.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace ostrel;
using ostrel::testing::read_workbook;
using ostrel::testing::WindowFixture;

namespace {

// Exports land in the working directory, so each test gets its own.
struct ExportFixture : WindowFixture {
    ExportFixture() : previous(QDir::currentPath()) { QDir::setCurrent(folder.path()); }
    ~ExportFixture() { QDir::setCurrent(previous); }

    void press_export() { QTest::mouseClick(window->btn_export, Qt::LeftButton); }
    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    QString previous;
};

QStringList values(const std::vector<ostrel::testing::WorkbookCell>& row)
{
    QStringList texts;
    for (const auto& cell : row)
        texts.append(cell.value);
    return texts;
}

} // namespace

TEST(WindowExport, WritesTheViewByTrainNumberAndTheBoxTextAsTyped)
{
    ExportFixture f;
    f.window->display_schedule_data({
        TrainRecord{"G9", "始发车", "北京南", "上海", "----", "09:00"},
        TrainRecord{"G10", "过路车", "天津", "上海", "10:00", "10:02"},
        TrainRecord{"1461", "终到车", "上海", "北京南", "11:00", "----"},
    });
    // The user sorts by another column and types into the box; neither changes what is written.
    QHeaderView* header = f.window->tree->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    ASSERT_EQ(f.column(0), (QStringList{"1461", "G9", "G10"})); // 上海 < 北京南 < 天津
    f.window->info_text->setPlainText(QStringLiteral("第一行\n我的备注"));
    f.window->entry_station->setText(QStringLiteral("北京南"));
    f.press_export();

    ASSERT_EQ(f.boxes.boxes().size(), 1);
    EXPECT_EQ(f.boxes.boxes()[0].kind, BoxKind::Information);
    EXPECT_EQ(f.boxes.boxes()[0].title, QStringLiteral("提示"));
    EXPECT_EQ(f.boxes.boxes()[0].text, QStringLiteral("导出成功！"));

    const auto book = read_workbook(f.path(QStringLiteral("北京南_列车信息.xlsx")));
    ASSERT_TRUE(book.load_error.isEmpty()) << book.load_error.toStdString();
    EXPECT_EQ(book.sheet_names, QStringList{"Sheet1"});
    ASSERT_EQ(book.rows.size(), 4u);
    EXPECT_EQ(values(book.rows[0]), (QStringList{"车次", "列车属性", "始发站", "终到站", "到点", "开点"}));
    EXPECT_EQ(values(book.rows[1]), (QStringList{"1461", "终到车", "上海", "北京南", "11:00", "----"}));
    EXPECT_EQ(values(book.rows[2]), (QStringList{"G10", "过路车", "天津", "上海", "10:00", "10:02"}));
    EXPECT_EQ(values(book.rows[3]), (QStringList{"G9", "始发车", "北京南", "上海", "----", "09:00"}));
    EXPECT_EQ(book.rows[1][0].type, QStringLiteral("s"));

    QFile text(f.path(QStringLiteral("北京南_信息.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray eol(kLineEnding.data(), static_cast<qsizetype>(kLineEnding.size()));
    EXPECT_EQ(text.readAll(), QStringLiteral("第一行").toUtf8() + eol + QStringLiteral("我的备注").toUtf8() + eol);
}

TEST(WindowExport, AFailureShowsTheErrorBoxWithItsDescription)
{
    ExportFixture f;
    f.window->entry_station->setText(QStringLiteral("上海/虹桥"));
    f.press_export();
    ASSERT_EQ(f.boxes.boxes().size(), 1);
    EXPECT_EQ(f.boxes.boxes()[0].kind, BoxKind::Error);
    EXPECT_EQ(f.boxes.boxes()[0].title, QStringLiteral("错误"));
    EXPECT_TRUE(f.boxes.boxes()[0].text.startsWith(QStringLiteral("导出失败！\n错误信息: ")))
        << f.boxes.boxes()[0].text.toStdString();
    EXPECT_TRUE(QDir(f.folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}
