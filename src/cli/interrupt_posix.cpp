// SPDX-License-Identifier: MIT
#include "cli/interrupt.h"

#include "export/pending_files.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>
#include <utility>

namespace ostrel::cli {

namespace {

// Ctrl+C, and the requests to end that a service manager (SIGTERM) or a closed terminal (SIGHUP) sends.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The self-pipe: the handler may only write a byte; the event loop reads it.
int wake_pipe[2] = {-1, -1};
// Lock-free, so safe in a handler, and counted right when signals reach two threads at once.
std::atomic<int> interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free);

template <std::size_t size> void say(const char (&message)[size])
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, size - 1);
}

void on_signal(int signal_number)
{
    const int saved_errno = errno;
    if (interrupts.fetch_add(1) >= 1) {
        remove_pending_files();
        say("\nostrel-cli: 已中断\n");
        ::_exit(kInterruptedStatus);
    }
    if (signal_number == SIGINT)
        say("\nostrel-cli: 写完当前文件后停止；再按 Ctrl+C 立即停止\n");
    else
        say("\nostrel-cli: 收到停止请求，写完当前文件后停止；再次请求立即停止\n");
    [[maybe_unused]] const ssize_t written = ::write(wake_pipe[1], "x", 1);
    errno = saved_errno;
}

// What each signal did before, to be put back; an ignored one (nohup, a background job) stays ignored.
struct sigaction previous[std::size(kStopSignals)];
bool installed = false;

void install_handler()
{
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : kStopSignals)
        sigaddset(&action.sa_mask, signal_number);
    action.sa_flags = SA_RESTART;
    for (std::size_t index = 0; index < std::size(kStopSignals); ++index) {
        sigaction(kStopSignals[index], nullptr, &previous[index]);
        if (previous[index].sa_handler != SIG_IGN)
            sigaction(kStopSignals[index], &action, nullptr);
    }
    installed = true;
}

void restore_handlers()
{
    if (!std::exchange(installed, false))
        return;
    for (std::size_t index = 0; index < std::size(kStopSignals); ++index)
        sigaction(kStopSignals[index], &previous[index], nullptr);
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
    return interrupts.load() > 0;
}

InterruptWatch::~InterruptWatch()
{
    restore_handlers();
    for (int& end : wake_pipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

} // namespace ostrel::cli
