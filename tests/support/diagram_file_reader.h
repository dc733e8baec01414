// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace ostrel::testing {

// A .pyetgr as qETRC and pyETRC read it, by the rules their readers follow, written apart from Ostrel's writer.
struct ReadRow {
    QString station;
    // Minutes from midnight of the first row's day: a day is counted wherever a time goes backwards along the rows.
    int arrival = 0;
    int departure = 0;
};

struct ReadTrain {
    QStringList checi; // full, 下行, 上行
    QString type;
    QString start_station;
    QString end_station;
    std::vector<ReadRow> rows;
};

struct ReadStation {
    QString name;
    double licheng = 0;
};

struct ReadRulerNode {
    QString from;
    QString to;
    int seconds = 0;
};

struct ReadDiagram {
    QStringList broken; // each rule of the format the file breaks; empty for a file both editors open whole
    QString name;
    std::vector<ReadStation> stations;
    std::vector<ReadRulerNode> ruler; // the ordinate ruler's nodes, when one is named
    QString ordinate;                 // empty when null
    QString notes;
    std::vector<ReadTrain> trains;
};

ReadDiagram read_diagram_file(const QString& path);

} // namespace ostrel::testing
