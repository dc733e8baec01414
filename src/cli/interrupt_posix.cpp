// SPDX-License-Identifier: MIT
#include "cli/interrupt.h"

#include "export/pending_files.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ostrel::cli {

namespace {

// The self-pipe: the handler may only write a byte; the event loop reads it.
int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t interrupts = 0;

void on_signal(int)
{
    interrupts = interrupts + 1;
    if (interrupts >= 2) {
        remove_pending_files();
        constexpr char message[] = "\nostrel-cli: 已中断\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
        ::_exit(kInterruptedStatus);
    }
    const int saved_errno = errno;
    constexpr char message[] = "\nostrel-cli: 写完当前文件后停止；再按 Ctrl+C 立即停止\n";
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
    written = ::write(wake_pipe[1], "x", 1);
    errno = saved_errno;
}

void install_handler()
{
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

InterruptWatch::InterruptWatch(QObject* parent) : QObject(parent)
{
    if (::pipe(wake_pipe) != 0)
        return; // no watch: Ctrl+C then ends the process as it always would, leaving only a hidden temporary file
    for (const int end : wake_pipe) {
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    // With no event loop (a saved page runs straight through) the batch asks requested() instead.
    if (!QCoreApplication::instance()) {
        install_handler();
        return;
    }
    auto* notifier = new QSocketNotifier(wake_pipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char drained[16];
        while (::read(wake_pipe[0], drained, sizeof drained) > 0) {
        }
        emit interrupted();
    });
    install_handler();
}

bool InterruptWatch::requested() const
{
    return interrupts > 0;
}

InterruptWatch::~InterruptWatch()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    for (int& end : wake_pipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

} // namespace ostrel::cli
