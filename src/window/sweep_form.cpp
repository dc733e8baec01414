// SPDX-License-Identifier: MIT
#include "window/sweep_form.h"

#include "diagram/line_file.h"
#include "sweep/station_list.h"
#include "window/station_completer.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>

namespace ostrel {

namespace {

// Turns what the user enters into a sweep's name, station list and settings, which the window
// reads when start_requested() comes. The station text box is itself the store of the list: typed
// names, station files and line files go through append() into it, and stations() parses it back.
// Whether a start is allowed is worked out anew by show_name_note() after a change of the name, of
// the known sweeps or of the busy state. The delay override is one value for the whole process,
// shared by all forms.
std::optional<std::chrono::milliseconds>& delay_override()
{
    // Empty until override_delay() sets it, then kept for the rest of the process; settings()
    // reads it through the same reference.
    static std::optional<std::chrono::milliseconds> delay;
    return delay;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* made = new QPushButton(text, parent);
    made->setObjectName(QLatin1String(name));
    // In a dialog, Enter would press an auto-default button; here Enter belongs to the station
    // entry, where it adds the name typed.
    made->setAutoDefault(false);
    return made;
}

} // namespace

SweepForm::SweepForm(QWidget* parent) : QGroupBox(QStringLiteral("新扫描"), parent)
{
    setObjectName(QStringLiteral("sweep_form"));
    auto* grid = new QGridLayout(this);
    name_ = new QLineEdit(month_name(QDate::currentDate()), this);
    name_->setObjectName(QStringLiteral("sweep_name"));
    name_note_ = new QLabel(this);
    name_note_->setObjectName(QStringLiteral("sweep_name_note"));
    name_note_->setWordWrap(true);
    grid->addWidget(new QLabel(QStringLiteral("名称："), this), 0, 0);
    grid->addWidget(name_, 0, 1, 1, 2);
    grid->addWidget(name_note_, 1, 1, 1, 2);

    station_entry_ = new QLineEdit(this);
    station_entry_->setObjectName(QStringLiteral("sweep_station_entry"));
    station_entry_->setPlaceholderText(QStringLiteral("站名，回车加入"));
    completer_ = new StationCompleter(station_entry_);
    QPushButton* add = button(QStringLiteral("加入"), "sweep_add", this);
    grid->addWidget(new QLabel(QStringLiteral("车站："), this), 2, 0);
    grid->addWidget(station_entry_, 2, 1);
    grid->addWidget(add, 2, 2);
    stations_ = new QPlainTextEdit(this);
    stations_->setObjectName(QStringLiteral("sweep_stations"));
    stations_->setPlaceholderText(QStringLiteral("每行一站，可直接粘贴"));
    stations_->setAccessibleName(QStringLiteral("扫描的车站"));
    grid->addWidget(stations_, 3, 1, 1, 2);

    auto* files = new QHBoxLayout;
    QPushButton* from_list = button(QStringLiteral("读入站名文件…"), "sweep_from_file", this);
    QPushButton* from_line = button(QStringLiteral("读入线路文件…"), "sweep_from_line", this);
    files->addWidget(from_list);
    files->addWidget(from_line);
    files->addStretch();
    grid->addLayout(files, 4, 1, 1, 2);

    auto* discovery = new QHBoxLayout;
    discover_ = new QCheckBox(this);
    discover_->setObjectName(QStringLiteral("sweep_discover"));
    max_stations_ = new QSpinBox(this);
    max_stations_->setObjectName(QStringLiteral("sweep_max_stations"));
    // The range goes before the value: a spin box stops at 99 by default and would cut a larger
    // value down.
    max_stations_->setRange(1, 100000);
    max_stations_->setValue(SweepSettings{}.max_stations);
    max_stations_->setAccessibleName(QStringLiteral("最多车站数"));
    discovery->addWidget(discover_);
    discovery->addWidget(new QLabel(QStringLiteral("最多"), this));
    discovery->addWidget(max_stations_);
    discovery->addWidget(new QLabel(QStringLiteral("站"), this));
    discovery->addStretch();
    grid->addLayout(discovery, 5, 1, 1, 2);

    interval_ = new QSpinBox(this);
    interval_->setObjectName(QStringLiteral("sweep_interval"));
    // A polite pace: the site is asked at most once a second from here.
    interval_->setRange(1, 60);
    interval_->setValue(1);
    interval_->setSuffix(QStringLiteral(" 秒"));
    interval_->setAccessibleName(QStringLiteral("两次请求的间隔"));
    auto* pace = new QHBoxLayout;
    pace->addWidget(interval_);
    pace->addWidget(new QLabel(QStringLiteral("（网站要求等待时照办）"), this));
    pace->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("间隔："), this), 6, 0);
    grid->addLayout(pace, 6, 1, 1, 2);

    start_ = button(QStringLiteral("开始扫描"), "sweep_start", this);
    grid->addWidget(start_, 7, 2, Qt::AlignRight);

    // The checkbox was made without text, so this gives it its first label; the window names the
    // real station later.
    set_home_station({});
    connect(name_, &QLineEdit::textChanged, this, &SweepForm::show_name_note);
    connect(station_entry_, &QLineEdit::returnPressed, this, &SweepForm::add_typed);
    connect(add, &QPushButton::clicked, this, &SweepForm::add_typed);
    connect(from_list, &QPushButton::clicked, this, &SweepForm::pick_station_list);
    connect(from_line, &QPushButton::clicked, this, &SweepForm::pick_line_file);
    connect(start_, &QPushButton::clicked, this, &SweepForm::start_requested);
    // The name was filled in before textChanged was connected, so the first note and the state of
    // the start button are worked out by hand. It needs start_ and name_note_ to exist already.
    show_name_note();
}

// The month is not padded and the day is left out: 5 March 2027 gives "2027年3月". The default name
// is thus the same all month, and a second start under it resumes that sweep.
QString SweepForm::month_name(const QDate& date)
{
    return QStringLiteral("%1年%2月").arg(date.year()).arg(date.month());
}

void SweepForm::override_delay(std::optional<std::chrono::milliseconds> delay)
{
    delay_override() = delay;
}

// Replaces the whole snapshot. The name check and the note know other processes' runs only as of
// the last call, so the note is redone at once.
void SweepForm::set_sweeps(std::vector<SweepRow> sweeps)
{
    sweeps_ = std::move(sweeps);
    show_name_note();
}

void SweepForm::set_known_stations(std::vector<KnownStation> stations)
{
    completer_->set_stations(std::move(stations));
}

// An empty station means that stations() has nothing to fall back on, so the label then speaks of
// the listed stations instead.
void SweepForm::set_home_station(const QString& station)
{
    home_station_ = station;
    discover_->setText(station.isEmpty() ? QStringLiteral("由所列车站发现始发站、终到站")
                                         : QStringLiteral("从%1起发现始发站、终到站").arg(station));
}

// Holds back only the start button; the fields stay open, so the next sweep can be prepared during
// a run.
void SweepForm::set_busy(bool busy)
{
    busy_ = busy;
    show_name_note();
}

// Trimmed here for all callers, so that the match with existing sweeps, the note and the name a
// run gets agree.
QString SweepForm::name() const
{
    return name_->text().trimmed();
}

QStringList SweepForm::stations() const
{
    QStringList names;
    // The set answers whether a name was met before, and the list keeps the order of first
    // appearance: 北京, a blank line, 上海, 北京 give 北京, 上海.
    QSet<QString> listed;
    for (const QString& line : stations_->toPlainText().split(u'\n')) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && !listed.contains(name)) {
            listed.insert(name);
            names.append(name);
        }
    }
    // Discovery with no station listed starts from the main window's.
    if (discover_->isChecked() && names.isEmpty() && !home_station_.isEmpty())
        names.append(home_station_);
    return names;
}

SweepSettings SweepForm::settings() const
{
    // The source address has no field in the form; SweepWindow::start() fills it in on the copy it
    // receives.
    SweepSettings settings;
    // The box counts seconds and the sweep milliseconds, so 3 becomes 3000. An override, when set,
    // wins whatever the box says.
    settings.delay = delay_override().value_or(std::chrono::milliseconds(interval_->value() * 1000));
    settings.discover = discover_->isChecked();
    settings.max_stations = max_stations_->value();
    return settings;
}

QString SweepForm::name_problem() const
{
    const QString typed = name();
    if (typed.isEmpty())
        return QStringLiteral("请为扫描起个名称");
    for (const SweepRow& row : sweeps_) {
        // A sweep of this name that nobody runs is no obstacle: starting it resumes it. Only one
        // with a process in running_in blocks the start.
        if (row.info.name != typed || !row.running_in)
            continue;
        if (*row.running_in == QCoreApplication::applicationPid())
            return QStringLiteral("扫描“%1”正在本窗口进行").arg(typed);
        return QStringLiteral("扫描“%1”正由另一个进程（进程号%2）进行，它结束后才能续扫")
            .arg(typed)
            .arg(*row.running_in);
    }
    return {};
}

void SweepForm::show_name_note()
{
    QString note = name_problem();
    const auto same = std::find_if(sweeps_.begin(), sweeps_.end(),
                                   [typed = name()](const SweepRow& row) { return row.info.name == typed; });
    // A problem takes precedence over the note on resuming, and a new name leaves the note empty.
    // Failed stations count as unread: 10 pending and 2 failed are shown as 12.
    if (note.isEmpty() && same != sweeps_.end())
        note = QStringLiteral("将续扫已有的扫描“%1”（已读%2站，未读%3站）；所列车站加在其后")
                   .arg(same->info.name)
                   .arg(same->info.done)
                   .arg(same->info.pending + same->info.failed);
    name_note_->setText(note);
    // The problem is asked for again because `note` may by now hold the text on resuming, which
    // must not disable the button.
    start_->setEnabled(!busy_ && name_problem().isEmpty());
}

void SweepForm::add_typed()
{
    const QString typed = station_entry_->text().trimmed();
    if (typed.isEmpty())
        return;
    // A name already in the box is added again without a check; stations() drops the repeat when
    // the list is read.
    append({typed});
    station_entry_->clear();
}

void SweepForm::append(const QStringList& names)
{
    // The line break is added only where the last line lacks one. Without it, 上海 added after 北京
    // would make the single name 北京上海.
    QString text = stations_->toPlainText();
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    // This replaces the whole text, so what the user typed survives only because it was read just
    // above.
    stations_->setPlainText(text + names.join(u'\n'));
}

bool SweepForm::add_station_list(const QString& path, QString& error)
{
    // Read whole, as -f reads it, but only a file of a size a list of stations can have.
    if (QFileInfo(path).size() > kMostListBytes) {
        // The limit itself is allowed: a file is refused from 1048577 bytes on, and the message
        // gives the limit as 1024 KB.
        error = QStringLiteral("站名文件 %1 太大（超过%2 KB），不像是站名表").arg(path).arg(kMostListBytes / 1024);
        return false;
    }
    const std::optional<QStringList> names = read_station_list(path, ListEncoding::Detect, error);
    if (!names)
        return false;
    // A readable file without names counts as a failure, or the user would see nothing happen and
    // not know why.
    if (names->isEmpty()) {
        error = QStringLiteral("站名文件 %1 中没有站名").arg(path);
        return false;
    }
    append(*names);
    return true;
}

bool SweepForm::add_line_file(const QString& path, QString& error)
{
    const std::optional<diagram::Line> line = diagram::read_line_file(path, {}, error);
    if (!line)
        return false;
    QStringList names;
    // The line's names are std::string, and fromStdString() reads them as UTF-8.
    for (const diagram::LineStation& station : line->stations)
        names.append(QString::fromStdString(station.name));
    append(names);
    return true;
}

void SweepForm::pick_station_list()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选择站名文件"), {},
                                                      QStringLiteral("站名文件 (*.txt);;所有文件 (*)"));
    QString error;
    // A cancelled dialog gives an empty path, which is no problem to report; the test keeps the
    // file from being read at all then.
    if (!path.isEmpty() && !add_station_list(path, error))
        emit problem(error);
}

void SweepForm::pick_line_file()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选择线路文件"), {},
                                                      QStringLiteral("线路文件 (*.json *.csv *.txt);;所有文件 (*)"));
    QString error;
    // Cancelling is passed over in silence here too, and `error` is sent on only after a failed
    // read.
    if (!path.isEmpty() && !add_line_file(path, error))
        emit problem(error);
}

} // namespace ostrel
