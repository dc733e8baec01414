// SPDX-License-Identifier: MIT
#include "export/file_size_signal.h"
#include "window/application_identity.h"
#include "window/ostrel.h"
#include "window/qt_translation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>

// ostrel-startup: prints the milliseconds from process start to the window's first painted frame, then exits.
//
// Process start is taken as the moment just before the process is created: the tool runs itself again as a child
// with that moment of the system-wide monotonic clock in its environment, so loading the libraries counts too. The
// child starts the window as main.cpp does.
namespace {

constexpr const char* kStartVariable = "OSTREL_STARTUP_T0_NS";
constexpr int kGiveUpMs = 20000;

qint64 now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits for the first paint of the top-level widget; once that event has been handled the whole frame, children
// included, has been painted and handed to the window system, and the zero timer fires after it.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(qint64 start_ns) : start_ns_(start_ns) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, this, [this] {
                std::printf("%.1f\n", static_cast<double>(now_ns() - start_ns_) / 1e6);
                std::fflush(stdout);
                // exit(), not quit(): quitting would close the window, and the close box asks first.
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    qint64 start_ns_;
    bool seen_ = false;
};

int run_window(int argc, char** argv, qint64 start_ns)
{
    ostrel::ignore_file_size_signal();
    QApplication app(argc, argv);
    ostrel::set_application_identity();
    ostrel::install_qt_translation();

    QWidget root;
    ostrel::Ostrel window(&root);
    window.hook_close_box();
    FirstPaint first_paint(start_ns);
    root.installEventFilter(&first_paint);
    QTimer::singleShot(kGiveUpMs, &app, [] {
        std::fprintf(stderr, "ostrel-startup: no paint within %d ms\n", kGiveUpMs);
        QCoreApplication::exit(1);
    });
    root.show();
    return app.exec();
}

int launch_child(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kStartVariable), QString::number(now_ns()));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    if (!child.waitForFinished(kGiveUpMs + 5000)) {
        std::fprintf(stderr, "ostrel-startup: %s\n", qPrintable(child.errorString()));
        return 1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray start = qgetenv(kStartVariable);
    if (start.isEmpty())
        return launch_child(argc, argv);
    return run_window(argc, argv, start.toLongLong());
}
