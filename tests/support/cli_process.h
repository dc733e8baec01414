// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace ostrel::testing {

struct Finished {
    int exit_code = -1;
    QString out;
    QString err;
};

// POSIX only, as it sends signals. ostrel-cli started without blocking the event loop, which the test server lives on;
// killed if still running when destroyed.
class CliProcess {
public:
    CliProcess(const QString& program, const QStringList& arguments, const QString& folder,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
               const std::function<void()>& in_child = {});
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    void signal(int signal_number);
    // Until `done` holds of standard output so far, or 30 s.
    bool wait_for_output(const std::function<bool(const QString&)>& done);
    // Until standard error so far holds `text`, or 30 s; signals sent in a row may merge, so a second Ctrl+C waits
    // for the first one's notice.
    bool wait_for_error(const QString& text);
    // Until the program ends, or 60 s; ended by a signal, it reads as exit code -1.
    Finished wait();
    // The same, and an end by a signal fails the test where it is waited for.
    Finished wait_normal_exit();

private:
    QProcess process_;
    QString out_;
    QString err_;
};

} // namespace ostrel::testing
