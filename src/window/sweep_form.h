// SPDX-License-Identifier: MIT
#pragma once

#include "archive/archive.h"
#include "pinyin/known_station.h"
#include "sweep/sweep.h"

#include <QGroupBox>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace ostrel {

class StationCompleter;

// A sweep as the sweeps list shows it, with whoever runs it now.
struct SweepRow {
    SweepInfo info;
    std::optional<qint64> running_in; // the process holding its lock, this one included
};

// The part of the sweep window that begins a sweep: its name (the month's by default; an existing name resumes
// that sweep), its stations typed, pasted or read from a station list or a line file, or discovered from one
// station up to a limit, and the wait between two requests, never under a second.
class SweepForm : public QGroupBox {
    Q_OBJECT
public:
    explicit SweepForm(QWidget* parent = nullptr);

    // The archive's sweeps, for telling at once what the name typed would do.
    void set_sweeps(std::vector<SweepRow> sweeps);
    void set_known_stations(std::vector<KnownStation> stations);
    // Where discovery starts: the main window's station.
    void set_home_station(const QString& station);
    void set_busy(bool busy);

    // A station list read as ostrel-cli -f reads it, UTF-8 or GBK, its names added; false, with `error`, when the
    // file cannot be read, is too large or holds no station names.
    bool add_station_list(const QString& path, QString& error);
    // The stations of a line file, in order.
    bool add_line_file(const QString& path, QString& error);

    QString name() const;
    QStringList stations() const;
    SweepSettings settings() const;
    // Why the sweep named so cannot be run now; empty when it can.
    QString name_problem() const;

    // The most a station file may hold: far above the country's stations, one a line.
    static constexpr qint64 kMostListBytes = 1 << 20;

    // The month's name for a sweep begun now: "2027年1月".
    static QString month_name(const QDate& date);
    // Tests and benchmarks only, for sweeps faster than the window offers; nothing restores the interval chosen.
    static void override_delay(std::optional<std::chrono::milliseconds> delay);

signals:
    void start_requested();
    // A station file could not be used.
    void problem(const QString& message);

private:
    void add_typed();
    void pick_station_list();
    void pick_line_file();
    void show_name_note();
    void append(const QStringList& names);

    QLineEdit* name_ = nullptr;
    QLabel* name_note_ = nullptr;
    QLineEdit* station_entry_ = nullptr;
    StationCompleter* completer_ = nullptr;
    QPlainTextEdit* stations_ = nullptr;
    QCheckBox* discover_ = nullptr;
    QSpinBox* max_stations_ = nullptr;
    QSpinBox* interval_ = nullptr;
    QPushButton* start_ = nullptr;
    QString home_station_;
    std::vector<SweepRow> sweeps_;
    bool busy_ = false;
};

} // namespace ostrel
