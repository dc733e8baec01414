// SPDX-License-Identifier: MIT
#include "support/cli_process.h"

#include <QTest>
#include <gtest/gtest.h>
#include <signal.h>

namespace ostrel::testing {

CliProcess::CliProcess(const QString& program, const QStringList& arguments, const QString& folder,
                       const QProcessEnvironment& environment, const std::function<void()>& in_child)
{
    if (in_child)
        process_.setChildProcessModifier(in_child);
    process_.setProgram(program);
    process_.setArguments(arguments);
    process_.setWorkingDirectory(folder);
    process_.setProcessEnvironment(environment);
    process_.start();
}

CliProcess::~CliProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

void CliProcess::signal(int signal_number)
{
    ::kill(static_cast<pid_t>(process_.processId()), signal_number);
}

bool CliProcess::wait_for_output(const std::function<bool(const QString&)>& done)
{
    return QTest::qWaitFor(
        [&] {
            out_ += QString::fromUtf8(process_.readAllStandardOutput());
            return done(out_);
        },
        30000);
}

bool CliProcess::wait_for_error(const QString& text)
{
    return QTest::qWaitFor(
        [&] {
            err_ += QString::fromUtf8(process_.readAllStandardError());
            return err_.contains(text);
        },
        30000);
}

Finished CliProcess::wait()
{
    const bool ended = QTest::qWaitFor([this] { return process_.state() == QProcess::NotRunning; }, 60000);
    EXPECT_TRUE(ended) << "ostrel-cli did not end";
    return {process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1,
            out_ + QString::fromUtf8(process_.readAllStandardOutput()),
            err_ + QString::fromUtf8(process_.readAllStandardError())};
}

Finished CliProcess::wait_normal_exit()
{
    Finished finished = wait();
    EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
    return finished;
}

} // namespace ostrel::testing
