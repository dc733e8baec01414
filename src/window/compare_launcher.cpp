// SPDX-License-Identifier: MIT
#include "window/compare_launcher.h"

#include "compare/train_workbook_reader.h"
#include "window/changes_window.h"
#include "window/message_box.h"
#include "window/train_list.h"

#include <QDir>
#include <QFileDialog>

namespace ostrel {

namespace {

WorkbookPicker& picker()
{
    static WorkbookPicker installed;
    return installed;
}

QString pick_workbook(QWidget* parent, const QString& suggested_path)
{
    if (picker())
        return picker()(parent, suggested_path);
    return QFileDialog::getOpenFileName(parent, QStringLiteral("选择先前的列车信息工作簿"), suggested_path,
                                        QStringLiteral("列车信息工作簿 (*.xlsx)"));
}

// Every row, those the find bar hides included.
std::vector<TrainRecord> records_of(const TrainList& list)
{
    std::vector<TrainRecord> records;
    for (const QStringList& row : list.rows_in_order())
        records.push_back({row[0].toStdString(), row[1].toStdString(), row[2].toStdString(), row[3].toStdString(),
                           row[4].toStdString(), row[5].toStdString()});
    return records;
}

} // namespace

void set_workbook_picker(WorkbookPicker installed)
{
    picker() = std::move(installed);
}

ChangesWindow* compare_with_workbook(QWidget* parent, const QString& station, const TrainList& list)
{
    if (station.isEmpty()) {
        message_box::information(parent, QStringLiteral("提示"),
                                 QStringLiteral("请先读取车站，再与先前的列车信息比较。"));
        return nullptr;
    }
    // The main export's file in the working folder is the likeliest earlier list.
    const QString path = pick_workbook(parent, QDir::current().filePath(station + QStringLiteral("_列车信息.xlsx")));
    if (path.isEmpty())
        return nullptr;
    const TrainWorkbook earlier = read_train_workbook(path);
    if (!earlier.ok()) {
        message_box::error(parent, QStringLiteral("错误"), earlier.error);
        return nullptr;
    }
    auto* window = new ChangesWindow(station, compare_schedules(earlier.records, records_of(list)), parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

} // namespace ostrel
