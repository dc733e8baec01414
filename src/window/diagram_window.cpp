// SPDX-License-Identifier: MIT
#include "window/diagram_window.h"

#include "archive/archive.h"
#include "diagram/diagram_file.h"
#include "diagram/diagram_svg.h"
#include "export/exporter.h"
#include "export/file_system_rules.h"
#include "export/safe_file.h"
#include "network/network_report.h"
#include "picture/diagram_painter.h"
#include "picture/diagram_pdf.h"
#include "window/diagram_filters.h"
#include "window/diagram_line_picker.h"
#include "window/diagram_view.h"
#include "window/export_outcome.h"
#include "window/message_box.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// The PNG is the page drawn at this many pixels an inch: sharp when printed, readable zoomed in on a screen.
constexpr double kPngDpi = 200;
// A point is 1/72 inch, so this is about 0.353 mm, and a drawing 720 points wide comes to 254 mm.
// Only the SVG export uses it.
constexpr double kMillimetresPerPoint = 25.4 / 72;

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

QString direction_text(diagram::Direction direction)
{
    return direction == diagram::Direction::Down ? QStringLiteral("下行") : QStringLiteral("上行");
}

// Why the line's name cannot begin a file name, or nothing when it can.
std::optional<QString> name_refusal(const QString& name)
{
    // export_picture starts the file name with this text, so a character a path cannot hold is
    // quoted back to the user. With several of them, the one named is the first in
    // path_characters()' order, not in the name's.
    for (const QChar c : path_characters()) {
        if (name.contains(c))
            return QStringLiteral("线名“%1”含有不能用于文件名的字符“%2”").arg(name, c);
    }
    // The suffix is added later, so an empty name would otherwise leave a file called just
    // “.pyetgr”.
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("线名“%1”不能用作文件名").arg(name);
    // Control characters have no visible form, so this refusal does not quote the name.
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("线名不能含有控制字符");
    }
    return std::nullopt;
}

} // namespace

// What the worker thread leaves for take(): a diagram, or the text to show in its place. `error`
// is read only when `diagram` is empty.
struct DiagramWindow::Outcome {
    std::optional<diagram::Diagram> diagram;
    QString error;
};

DiagramWindow::DiagramWindow(QString archive_path, QWidget* parent)
    : QWidget(parent, Qt::Window), archive_path_(std::move(archive_path))
{
    setObjectName(QStringLiteral("diagram_window"));
    setWindowTitle(QStringLiteral("运行图"));
    auto* layout = new QVBoxLayout(this);
    picker = new DiagramLinePicker(this);
    layout->addWidget(picker);
    filters = new DiagramFilters(this);
    layout->addWidget(filters);
    notes = new QLabel(this);
    notes->setObjectName(QStringLiteral("diagram_notes"));
    notes->setWordWrap(true);
    notes->setTextFormat(Qt::PlainText);
    notes->hide();
    layout->addWidget(notes);
    view = new DiagramView(this);
    layout->addWidget(view, 1);

    auto* bottom = new QHBoxLayout;
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("diagram_progress"));
    // Equal limits of 0 make the bar run without a percentage, as the build reports no progress.
    progress_->setRange(0, 0);
    progress_->setMaximumWidth(160);
    progress_->hide();
    bottom->addWidget(progress_);
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("diagram_status"));
    status->setTextFormat(Qt::PlainText);
    bottom->addWidget(status, 1);
    export_button = new QPushButton(QStringLiteral("导出(&E)"), this);
    export_button->setObjectName(QStringLiteral("diagram_export"));
    export_button->setAutoDefault(false);
    // Stays off until show_diagram() has set something to export.
    export_button->setEnabled(false);
    auto* menu = new QMenu(export_button);
    const auto add = [&](const QString& text, const char* name, Picture picture) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        // The connection outlives the constructor, so `picture` is captured by value and not
        // through the outer lambda's references.
        connect(action, &QAction::triggered, this, [this, picture] { export_and_tell(picture); });
    };
    add(QStringLiteral("PNG 图片"), "diagram_export_png", Picture::Png);
    add(QStringLiteral("SVG 矢量图"), "diagram_export_svg", Picture::Svg);
    add(QStringLiteral("PDF（A3 横向）"), "diagram_export_pdf", Picture::Pdf);
    menu->addSeparator();
    add(QStringLiteral("运行图文件（qETRC/pyETRC .pyetgr）"), "diagram_export_pyetgr", Picture::DiagramFile);
    export_button->setMenu(menu);
    bottom->addWidget(export_button);
    layout->addLayout(bottom);

    connect(picker, &DiagramLinePicker::chosen, this, &DiagramWindow::draw);
    connect(picker, &DiagramLinePicker::refused, status, &QLabel::setText);
    // A toggle may change before the first diagram is there; show_selection() then returns at
    // once. Afterwards the view gets its new flags first, then the status line is written again.
    connect(filters, &DiagramFilters::changed, this, [this] {
        if (diagram_)
            view->set_shown(filters->shown(*diagram_));
        show_selection(view->selected());
    });
    connect(view, &DiagramView::train_selected, this, &DiagramWindow::show_selection);
    // The view knows a train by its index, while the signal carries its numbers. The index fits
    // diagram_ because show_diagram() gives the view that same object.
    connect(view, &DiagramView::route_requested, this, [this](std::size_t train, const QString& station) {
        emit route_requested(q(diagram_->trains[train].numbers), station);
    });
    resize(1280, 820);
}

// The worker posts to this window when it is done, so the window must outlive it. A take() still
// queued by then is discarded by Qt along with its receiver.
DiagramWindow::~DiagramWindow()
{
    if (worker_)
        worker_->wait();
}

void DiagramWindow::set_known_stations(std::vector<KnownStation> stations)
{
    picker->set_known_stations(std::move(stations));
}

void DiagramWindow::draw(const DiagramChoice& choice)
{
    // A request made while another diagram is being built is dropped, not queued; take() clears
    // worker_ and so opens the way again.
    if (worker_)
        return;
    if (!choice.stations.empty())
        picker->show_choice(choice);
    picker->set_busy(true);
    progress_->show();
    status->setText(QStringLiteral("正在绘制运行图…"));
    // Path, sweep and choice are copied into the thread, so a set_sweep() called meanwhile counts
    // from the next draw. `this` serves only to post the outcome back.
    worker_ = QThread::create([this, path = archive_path_, sweep = sweep_, choice] {
        auto outcome = std::make_shared<Outcome>();
        // Opened here: an Archive belongs to the thread that uses it, and a new file is not made just to be empty.
        QString notice;
        std::unique_ptr<Archive> archive = QFileInfo::exists(path) ? Archive::open(path, notice) : nullptr;
        // When the file does not exist the notice stays empty, and the user is told there is no
        // finished sweep. A reason given by a failed open takes precedence.
        if (!archive)
            outcome->error = notice.isEmpty() ? no_finished_sweep_text() : notice;
        else
            outcome->diagram = stored_diagram(*archive, sweep, choice, outcome->error);
        // The window lives in another thread, so this call is queued for its event loop, where
        // take() may touch widgets. The shared pointer keeps the outcome alive after the worker's
        // function returns.
        QMetaObject::invokeMethod(this, [this, outcome] { take(outcome); });
    });
    connect(worker_, &QThread::finished, worker_, &QObject::deleteLater);
    worker_->start();
}

void DiagramWindow::set_sweep(const QString& name)
{
    sweep_ = name;
    setWindowTitle(QStringLiteral("运行图：扫描“%1”").arg(name));
}

void DiagramWindow::take(const std::shared_ptr<Outcome>& outcome)
{
    // take() was queued before the thread emitted its finished signal, so the deletion tied to
    // that signal comes later and the pointer still holds here.
    worker_->wait();
    // Cleared before finished() is emitted: a slot on that signal finds busy() false and may call
    // draw() again.
    worker_ = nullptr;
    progress_->hide();
    picker->set_busy(false);
    // On failure only the status text changes, so an earlier diagram stays on view and can still
    // be exported.
    if (outcome->diagram)
        show_diagram(std::move(*outcome->diagram));
    else
        status->setText(outcome->error);
    emit finished();
}

void DiagramWindow::show_diagram(diagram::Diagram shown)
{
    // The view points at the diagram: it lets go of the old one before it goes.
    view->set_diagram(nullptr);
    diagram_ = std::make_unique<diagram::Diagram>(std::move(shown));
    view->set_diagram(diagram_.get());
    // The flags go in after the diagram, since there is one for each of its trains.
    view->set_shown(filters->shown(*diagram_));
    setWindowTitle(QStringLiteral("运行图 - %1").arg(q(diagram_->line.line.name)));
    QStringList lines;
    for (const std::string& note : diagram_->notes)
        lines.append(q(note));
    notes->setText(lines.join(QStringLiteral("；")));
    notes->setToolTip(lines.join(u'\n'));
    notes->setVisible(!lines.isEmpty());
    export_button->setEnabled(true);
    show_selection(std::nullopt);
}

// Writes the status line: the totals when no train is picked, else the picked one. `train` must be
// an index into the current diagram's trains.
void DiagramWindow::show_selection(std::optional<std::size_t> train)
{
    if (!diagram_)
        return;
    if (!train) {
        // With three trains flagged true, false, true the line reads 共3趟列车，显示2趟.
        const std::vector<bool> shown = filters->shown(*diagram_);
        status->setText(QStringLiteral("%1站，共%2趟列车，显示%3趟")
                            .arg(diagram_->line.line.stations.size())
                            .arg(diagram_->trains.size())
                            .arg(std::count(shown.begin(), shown.end(), true)));
        return;
    }
    const diagram::DiagramTrain& chosen = diagram_->trains[*train];
    // One arg() call with all four texts fills them in a single pass, so a “%1” inside a name is
    // left as it is.
    status->setText(
        QStringLiteral("已选中 %1（%2→%3，%4）：双击或按回车查看经停")
            .arg(q(chosen.numbers), q(chosen.start_station), q(chosen.end_station), direction_text(chosen.direction)));
}

QByteArray DiagramWindow::picture_bytes(Picture picture) const
{
    // The files are the page as printed, on white in the profile's palette, with the trains the toggles show.
    diagram::DrawingStyle style = diagram::page_style();
    style.shown = filters->shown(*diagram_);
    // Laid out anew rather than taken from the view, so zoom, pan and window size leave no mark on
    // the file.
    const diagram::DiagramDrawing drawing = diagram::lay_out(*diagram_, style);
    if (picture == Picture::Svg)
        return diagram::diagram_svg(drawing, kMillimetresPerPoint);
    if (picture == Picture::Pdf)
        return picture::diagram_pdf(drawing);
    // Drawing sizes are in points: 200 / 72 is about 2.78 pixels a point, so 720 points become
    // 2000 pixels.
    const double scale = kPngDpi / 72;
    QImage image((drawing.size * scale).toSize(), QImage::Format_RGB32);
    // Qt keeps the resolution per metre: 200 / 0.0254 rounds to 7874. Stored in the image, it lets
    // a print come out at the page's real size.
    image.setDotsPerMeterX(qRound(kPngDpi / 0.0254));
    image.setDotsPerMeterY(qRound(kPngDpi / 0.0254));
    QPainter painter(&image);
    painter.scale(scale, scale);
    picture::paint_diagram(painter, drawing);
    // The painter must let go of the image before it is saved.
    painter.end();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // If saving writes nothing, the buffer stays empty and export_picture() reports that the
    // picture could not be drawn.
    image.save(&buffer, "PNG");
    return buffer.data();
}

// An empty path returned means failure, with the reason in `error`; export_and_tell() relies on
// that.
QString DiagramWindow::export_picture(Picture picture, QString& error)
{
    if (!diagram_) {
        error = QStringLiteral("还没有运行图可导出");
        return {};
    }
    const QString name = q(diagram_->line.line.name);
    if (const std::optional<QString> refusal = name_refusal(name)) {
        error = *refusal;
        return {};
    }
    // Indexed by the value of Picture, so the order must follow the enum: Picture::Pdf is 2 and
    // gives “_运行图.pdf”.
    static const char* const suffixes[] = {"_运行图.png", "_运行图.svg", "_运行图.pdf", ".pyetgr"};
    const QString file = name + QString::fromUtf8(suffixes[static_cast<int>(picture)]);
    const QString path = path_in(QDir::currentPath(), file);
    // The diagram file holds every train: the editors have their own filters.
    std::vector<std::string> left_out;
    QByteArray bytes;
    if (picture == Picture::DiagramFile) {
        diagram::DiagramFile made = diagram::diagram_file(*diagram_);
        bytes = std::move(made.bytes);
        left_out = std::move(made.left_out);
    } else {
        bytes = picture_bytes(picture);
    }
    if (bytes.isEmpty()) {
        error = QStringLiteral("无法绘制%1").arg(file);
        return {};
    }
    // The string_view only points into `bytes`, which therefore has to live until the write is
    // over.
    if (const std::optional<std::string> failure =
            write_file_replacing(path, std::string_view(bytes.constData(), std::size_t(bytes.size())))) {
        error = QString::fromStdString(*failure);
        return {};
    }
    // Told only once the file is written. For the three pictures the list is empty and the status
    // line stays as it was.
    tell_left_out(left_out);
    return path;
}

// A train the file cannot hold is named below the diagram, as ostrel-cli names it on standard error.
void DiagramWindow::tell_left_out(const std::vector<std::string>& trains)
{
    QStringList named;
    for (const std::string& train : trains)
        named.append(q(train));
    if (!named.isEmpty())
        status->setText(QStringLiteral("运行图文件未写入%1趟：%2").arg(named.size()).arg(named.join(u'；')));
}

// Turns the empty path and error text of export_picture() into the optional failure that the
// outcome box takes, where nullopt means the file was written.
void DiagramWindow::export_and_tell(Picture picture)
{
    tell_export_outcome(this, guarded_export([&]() -> std::optional<std::string> {
                            QString error;
                            if (export_picture(picture, error).isEmpty())
                                return error.toStdString();
                            return std::nullopt;
                        }));
}

} // namespace ostrel
