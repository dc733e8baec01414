// SPDX-License-Identifier: MIT
#include "window/diagram_line_picker.h"

#include "window/station_completer.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace ostrel {

namespace {

// Turns typed stations or a picked file into a DiagramChoice and emits it as chosen, or emits
// refused with a reason. Enter in an entry and the draw button both lead to ask, which reads the
// entries through choice; the open button leads to ask_for_file, which sets only the file path.
// The function behind that file choice is a local static, so replacing it affects the whole
// process.
LineFilePicker& file_picker()
{
    static LineFilePicker installed;
    return installed;
}

QString pick_line_file(QWidget* parent)
{
    // An empty std::function tests false and leads to the dialog, which also returns an empty path
    // on cancel.
    if (file_picker())
        return file_picker()(parent);
    return QFileDialog::getOpenFileName(
        parent, QStringLiteral("打开线路"), QString(),
        QStringLiteral("线路文件 (*.txt *.csv *.pyetgr *.json *.pyetlib);;所有文件 (*)"));
}

// Stations typed in order, parted by spaces, commas or 、.
QStringList typed_stations(const QString& text)
{
    // A run of separators counts as one, and empty parts at the ends are skipped: "A, B、C " gives
    // three names.
    static const QRegularExpression parts(QStringLiteral("[\\s,，、;；]+"));
    return text.split(parts, Qt::SkipEmptyParts);
}

} // namespace

void set_line_file_picker(LineFilePicker picker)
{
    file_picker() = std::move(picker);
}

DiagramLinePicker::DiagramLinePicker(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const auto add_entry = [&](const QString& label, const char* name, const QString& spoken, const QString& hint) {
        auto* entry = new QLineEdit(this);
        entry->setObjectName(QLatin1String(name));
        entry->setPlaceholderText(hint);
        auto* buddy = new QLabel(label, this);
        // The buddy lets the label's Alt shortcut move the focus to the entry.
        buddy->setBuddy(entry);
        entry->setAccessibleName(spoken);
        row->addWidget(buddy);
        row->addWidget(entry);
        connect(entry, &QLineEdit::returnPressed, this, &DiagramLinePicker::ask);
        return entry;
    };
    from = add_entry(QStringLiteral("从(&F):"), "diagram_from", QStringLiteral("起点站"), QStringLiteral("起点站"));
    to = add_entry(QStringLiteral("到(&T):"), "diagram_to", QStringLiteral("终点站"), QStringLiteral("终点站"));
    stations = add_entry(QStringLiteral("或依次各站(&S):"), "diagram_stations", QStringLiteral("依次各站"),
                         QStringLiteral("三站以上，以空格分隔"));
    row->setStretchFactor(stations, 2);
    from_completer_ = new StationCompleter(from);
    to_completer_ = new StationCompleter(to);
    draw = new QPushButton(QStringLiteral("绘制(&D)"), this);
    draw->setObjectName(QStringLiteral("diagram_draw"));
    // In a dialog, Enter would also press an auto-default button, on top of the entry's own
    // returnPressed.
    draw->setAutoDefault(false);
    open_line = new QPushButton(QStringLiteral("打开线路(&O)…"), this);
    open_line->setObjectName(QStringLiteral("diagram_open_line"));
    open_line->setAutoDefault(false);
    row->addWidget(draw);
    row->addWidget(open_line);
    connect(draw, &QPushButton::clicked, this, &DiagramLinePicker::ask);
    connect(open_line, &QPushButton::clicked, this, &DiagramLinePicker::ask_for_file);
}

void DiagramLinePicker::set_known_stations(std::vector<KnownStation> known)
{
    // The first completer gets a copy, because the second call moves the vector away.
    from_completer_->set_stations(known);
    to_completer_->set_stations(std::move(known));
}

void DiagramLinePicker::show_choice(const DiagramChoice& choice)
{
    from->clear();
    to->clear();
    stations->clear();
    // Two stations go to the from and to entries, since choice refuses two names in the list. A
    // choice with no stations, such as a line file, leaves all three entries empty.
    if (choice.stations.size() == 2) {
        from->setText(QString::fromStdString(choice.stations[0]));
        to->setText(QString::fromStdString(choice.stations[1]));
    } else {
        QStringList names;
        for (const std::string& name : choice.stations)
            names.append(QString::fromStdString(name));
        stations->setText(names.join(u' '));
    }
}

std::optional<DiagramChoice> DiagramLinePicker::choice(QString& error) const
{
    DiagramChoice choice;
    const QStringList typed = typed_stations(stations->text());
    // Three or more typed stations win over whatever from and to hold, and keep their order and
    // repeats.
    if (typed.size() >= 3) {
        for (const QString& name : typed)
            choice.stations.push_back(name.toStdString());
        return choice;
    }
    // One or two typed names are refused even when from and to are filled, so they are not
    // silently ignored.
    if (!typed.isEmpty()) {
        error = QStringLiteral("依次输入的车站至少要有三个；两站之间的线路请填“从”和“到”。");
        return std::nullopt;
    }
    const QString start = from->text().trimmed();
    const QString end = to->text().trimmed();
    if (start.isEmpty() || end.isEmpty()) {
        error = QStringLiteral("请填写起点站和终点站，或依次输入三个以上车站，或打开线路文件。");
        return std::nullopt;
    }
    choice.stations = {start.toStdString(), end.toStdString()};
    return choice;
}

void DiagramLinePicker::set_busy(bool busy)
{
    draw->setEnabled(!busy);
    open_line->setEnabled(!busy);
}

void DiagramLinePicker::ask()
{
    // Enter still arrives while the button is disabled, so the button's state serves as the busy
    // flag here.
    if (!draw->isEnabled())
        return;
    QString error;
    if (const std::optional<DiagramChoice> chosen_line = choice(error))
        emit chosen(*chosen_line);
    else
        emit refused(error);
}

void DiagramLinePicker::ask_for_file()
{
    const QString path = pick_line_file(this);
    // A cancelled choice emits neither chosen nor refused.
    if (path.isEmpty())
        return;
    DiagramChoice choice;
    choice.line_file = path;
    emit chosen(choice);
}

} // namespace ostrel
