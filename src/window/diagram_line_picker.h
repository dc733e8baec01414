// SPDX-License-Identifier: MIT
#pragma once

#include "pinyin/known_station.h"
#include "route_lookup/stored_diagram.h"

#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;

namespace ostrel {

class StationCompleter;

// Which line to draw: FROM and TO with the station completer, or stations typed in order, or a line file from
// 打开线路…; 绘制 asks for it.
class DiagramLinePicker : public QWidget {
    Q_OBJECT
public:
    explicit DiagramLinePicker(QWidget* parent = nullptr);

    void set_known_stations(std::vector<KnownStation> stations);
    // Fills the entries as a choice would have them.
    void show_choice(const DiagramChoice& choice);
    // What the entries say; nothing, with the reason, when they name no line.
    std::optional<DiagramChoice> choice(QString& error) const;
    void set_busy(bool busy);

    QLineEdit* from = nullptr;
    QLineEdit* to = nullptr;
    QLineEdit* stations = nullptr;
    QPushButton* open_line = nullptr;
    QPushButton* draw = nullptr;

signals:
    void chosen(const DiagramChoice& choice);
    void refused(const QString& reason);

private:
    void ask();
    void ask_for_file();

    StationCompleter* from_completer_ = nullptr;
    StationCompleter* to_completer_ = nullptr;
};

// Replaces the file dialog of 打开线路… (tests): gives the chosen path, or an empty text for a cancelled choice. An
// empty picker restores the dialog.
using LineFilePicker = std::function<QString(QWidget* parent)>;
void set_line_file_picker(LineFilePicker picker);

} // namespace ostrel
