// SPDX-License-Identifier: MIT
// The real window in a process of its own, offscreen, running a sweep from its sweep window, so that tests can kill
// it, limit its files or run ostrel-cli beside it. OSTREL_TEST_SOURCE_URL names the site, OSTREL_TEST_CA_FILE its
// certificate, OSTREL_ARCHIVE the archive. Arguments: [--delay-ms N] NAME [STATION...]. Writes "read N" on
// standard output as the count of stations read grows, and "ended: MESSAGE" with the sweep window's message when
// the run ends, then quits.
#include "window/ostrel.h"
#include "window/sweep_desk.h"
#include "window/sweep_form.h"
#include "window/sweep_runner.h"
#include "window/sweep_window.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().sliced(1);
    if (arguments.value(0) == QLatin1String("--delay-ms")) {
        ostrel::SweepForm::override_delay(std::chrono::milliseconds(arguments.value(1).toInt()));
        arguments = arguments.sliced(2);
    }
    if (arguments.isEmpty())
        return 2;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromPath(qEnvironmentVariable("OSTREL_TEST_CA_FILE")));
    QSslConfiguration::setDefaultConfiguration(configuration);

    QWidget root;
    ostrel::Ostrel window(&root, qEnvironmentVariable("OSTREL_TEST_SOURCE_URL"));
    root.show();
    root.findChild<QAction*>(QStringLiteral("compare_sweep"))->trigger();
    ostrel::SweepWindow* sweeps = window.sweep_desk->window();
    sweeps->findChild<QLineEdit*>(QStringLiteral("sweep_name"))->setText(arguments.first());
    sweeps->findChild<QPlainTextEdit*>(QStringLiteral("sweep_stations"))->setPlainText(arguments.sliced(1).join(u'\n'));
    int read = 0;
    QObject::connect(&window.sweep_desk->runner(), &ostrel::SweepRunner::progressed,
                     [&read](const ostrel::SweepFigures& figures) {
                         if (figures.done == read)
                             return;
                         read = figures.done;
                         std::printf("read %d\n", read);
                         std::fflush(stdout);
                     });
    const auto end = [sweeps] {
        const QString message = sweeps->findChild<QLabel*>(QStringLiteral("sweep_message"))->text();
        std::printf("ended: %s\n", message.toUtf8().constData());
        std::fflush(stdout);
        QCoreApplication::quit();
    };
    QObject::connect(&window.sweep_desk->runner(), &ostrel::SweepRunner::ended, &app, end, Qt::QueuedConnection);
    QObject::connect(&window.sweep_desk->runner(), &ostrel::SweepRunner::refused, &app, end, Qt::QueuedConnection);
    sweeps->findChild<QPushButton*>(QStringLiteral("sweep_start"))->click();
    return app.exec();
}
