// SPDX-License-Identifier: MIT
// Renders the profile window as a user sees it, for the README: ostrel-profile-screenshot LIGHT.png [DARK.png]; the
// second picture is the same window under a dark palette.
#include "window/ostrel.h"
#include "window/profile_window.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A day at a busy through station: high-speed trains from early morning, sleepers through the night.
std::vector<ostrel::TrainRecord> demo_station()
{
    std::vector<ostrel::TrainRecord> records;
    const char* const letters[] = {"G", "G", "D", "G", "C", "K", "G", "D", "T", "Z", "", "G"};
    const char* const types[] = {"过路车", "过路车", "过路车", "始发车", "过路车", "终到车"};
    const auto time = [](int minute) {
        return QStringLiteral("%1:%2")
            .arg(minute / 60, 2, 10, QChar(u'0'))
            .arg(minute % 60, 2, 10, QChar(u'0'))
            .toStdString();
    };
    for (int i = 0; i < 190; ++i) {
        // Busier in the morning and evening peaks, quiet after midnight.
        const int hour = i < 6 ? (i * 4) % 5 : 6 + (i * 7 + i / 13) % 17;
        const int minute = hour * 60 + (i * 23) % 60;
        const std::string letter = hour < 6 || hour > 21 ? (i % 2 ? "K" : "Z") : letters[i % 12];
        const std::string type = types[i % 6];
        records.push_back({letter + std::to_string(100 + i * 7), type, "北京西", "广州南",
                           type == "始发车" ? "----" : time(minute), type == "终到车" ? "----" : time(minute + 4)});
    }
    records.push_back({"K9999", "过路车", "北京西", "广州", "----", "----"});
    return records;
}

QPalette dark_palette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    palette.setColor(QPalette::WindowText, QColor(0xE6, 0xE6, 0xE6));
    palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    palette.setColor(QPalette::Text, QColor(0xE6, 0xE6, 0xE6));
    palette.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
    palette.setColor(QPalette::ButtonText, QColor(0xE6, 0xE6, 0xE6));
    palette.setColor(QPalette::Mid, QColor(0x55, 0x55, 0x55));
    palette.setColor(QPalette::Highlight, QColor(0x3D, 0x7A, 0xC4));
    return palette;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3)
        return 2;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QTemporaryDir archive_folder;
    qputenv("OSTREL_ARCHIVE", archive_folder.filePath(QStringLiteral("archive.sqlite")).toUtf8());
    QWidget root;
    ostrel::Ostrel window(&root);
    root.show();
    window.show_schedule(demo_station(), QStringLiteral("长沙南"));
    window.btn_profile->click();
    auto* profile = root.findChild<ostrel::ProfileWindow*>();
    if (!profile)
        return 1;
    profile->resize(1000, 400);
    QTest::qWait(300);
    if (!profile->grab().save(QString::fromLocal8Bit(argv[1])))
        return 1;
    if (argc == 2)
        return 0;
    QApplication::setPalette(dark_palette());
    QTest::qWait(300);
    return profile->grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
