// SPDX-License-Identifier: MIT
// Renders the profile window as a user sees it, for the README: ostrel-profile-screenshot LIGHT.png [DARK.png]; the
// second picture is the same window under a dark palette.
#include "support/dark_palette.h"
#include "window/ostrel.h"
#include "window/profile_window.h"

#include <QApplication>
#include <QPushButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <random>

namespace {

// A day at a busy through station: high-speed trains through the day with morning and evening peaks, sleepers
// through the night. The same picture at every run.
std::vector<ostrel::TrainRecord> demo_station()
{
    // Trains for each hour, indexed by the hour: 166 in all, with peaks of 12 at 08 and 13 at 17.
    constexpr int per_hour[24] = {2, 1, 0, 1, 1, 3, 7, 10, 12, 11, 9, 8, 9, 8, 9, 10, 11, 13, 12, 10, 8, 6, 3, 2};
    std::mt19937 random(20261215);
    // Wraps past midnight, because a departure four minutes after the arrival can fall on the next
    // day: 23:58 is minute 1438, plus 4 is 1442, which becomes 2 and reads "00:02".
    const auto time = [](int minute) {
        minute %= 24 * 60;
        return QStringLiteral("%1:%2")
            .arg(minute / 60, 2, 10, QChar(u'0'))
            .arg(minute % 60, 2, 10, QChar(u'0'))
            .toStdString();
    };
    std::vector<ostrel::TrainRecord> records;
    for (int hour = 0; hour < 24; ++hour) {
        const bool night = hour < 6 || hour > 21;
        for (int i = 0; i < per_hour[hour]; ++i) {
            // Each train draws four numbers in a fixed order: class, minute, kind, train number.
            // One more draw here would change every later train and so the picture.
            const int pick = static_cast<int>(random() % 100);
            const char* letter = night       ? (pick < 45   ? "K"
                                                : pick < 75 ? "Z"
                                                : pick < 90 ? "T"
                                                            : "")
                                 : pick < 48 ? "G"
                                 : pick < 68 ? "D"
                                 : pick < 76 ? "C"
                                 : pick < 94 ? (pick % 2 ? "K" : "Z")
                                             : "";
            const int minute = hour * 60 + static_cast<int>(random() % 60);
            const int kind = static_cast<int>(random() % 10);
            // On average one train in ten starts here and one in ten ends here; the time such a
            // train lacks is written as "----".
            const std::string type = kind == 0 ? "始发车" : kind == 1 ? "终到车" : "过路车";
            records.push_back({letter + std::to_string(100 + random() % 9000), type, "北京西", "广州南",
                               type == "始发车" ? "----" : time(minute), type == "终到车" ? "----" : time(minute + 4)});
        }
    }
    // With neither time this train belongs to no hour, so the window also has an untimed train to
    // show.
    records.push_back({"K9999", "过路车", "北京西", "广州", "----", "----"});
    return records;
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
    return ostrel::testing::save_light_and_dark(*profile, argv[1], argc == 3 ? argv[2] : nullptr) ? 0 : 1;
}
