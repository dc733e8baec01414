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
    Finished wait();

private:
    QProcess process_;
    QString out_;
};

} // namespace ostrel::testing
