#include "cli/interrupt.h"

#include "export/pending_files.h"

#include <QMetaObject>
#include <atomic>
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
        ::TerminateProcess(::GetCurrentProcess(), kInterruptedStatus);
    }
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

InterruptWatch::~InterruptWatch()
{
    ::SetConsoleCtrlHandler(on_console_event, FALSE);
    watch.store(nullptr);
}

} // namespace ostrel::cli
