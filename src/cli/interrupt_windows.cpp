// SPDX-License-Identifier: MIT
#include "cli/interrupt.h"

#include "cli/terminal_windows.h"
#include "export/pending_files.h"

#include <QMetaObject>
#include <atomic>
#include <cstdio>
#include <windows.h>

namespace ostrel::cli {

namespace {

std::atomic<InterruptWatch*> watch{nullptr};
std::atomic<int> interrupts{0};

// Windows ends the process about five seconds after the console window is closed, whatever the handler does; the
// run gets most of that time to finish its current file.
constexpr DWORD kCloseGraceMs = 3500;

void stop_after_current_file()
{
    if (InterruptWatch* target = watch.load())
        QMetaObject::invokeMethod(target, &InterruptWatch::interrupted, Qt::QueuedConnection);
}

[[noreturn]] void stop_now()
{
    remove_pending_files();
    restore_console_code_page();
    std::fputs("\nostrel-cli: 已中断\n", stderr);
    ::TerminateProcess(::GetCurrentProcess(), kInterruptedStatus);
    ::ExitProcess(kInterruptedStatus); // not reached: TerminateProcess does not return for the calling process
}

// Windows calls this on a thread of its own, one per event.
BOOL WINAPI on_console_event(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        if (interrupts.fetch_add(1) >= 1)
            stop_now();
        std::fputs("\nostrel-cli: 写完当前文件后停止；再按 Ctrl+C 立即停止\n", stderr);
        stop_after_current_file();
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // As a first Ctrl+C, then as a second one if the run has not ended by the time Windows would end it.
        interrupts.fetch_add(1);
        stop_after_current_file();
        ::Sleep(kCloseGraceMs);
        stop_now();
    default:
        return FALSE;
    }
}

} // namespace

InterruptWatch::InterruptWatch(QObject* parent) : QObject(parent)
{
    watch.store(this);
    ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

bool InterruptWatch::requested() const
{
    return interrupts.load() > 0;
}

InterruptWatch::~InterruptWatch()
{
    ::SetConsoleCtrlHandler(on_console_event, FALSE);
    watch.store(nullptr);
}

} // namespace ostrel::cli
