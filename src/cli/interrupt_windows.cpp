// SPDX-License-Identifier: MIT
#include "cli/interrupt.h"

#include "export/pending_files.h"

#include <QMetaObject>
#include <atomic>
#include <cstdio>
#include <windows.h>

namespace ostrel::cli {

namespace {

std::atomic<InterruptWatch*> watch{nullptr};
std::atomic<int> interrupts{0};

// Windows calls this on a thread of its own.
BOOL WINAPI on_console_event(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    if (interrupts.fetch_add(1) >= 1) {
        remove_pending_files();
        std::fputs("\nostrel-cli: 已中断\n", stderr);
        ::TerminateProcess(::GetCurrentProcess(), kInterruptedStatus);
    }
    std::fputs("\nostrel-cli: 写完当前文件后停止；再按 Ctrl+C 立即停止\n", stderr);
    if (InterruptWatch* target = watch.load())
        QMetaObject::invokeMethod(target, &InterruptWatch::interrupted, Qt::QueuedConnection);
    return TRUE;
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
