#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

namespace ostrel::testing {

QByteArray run_in_child(const std::function<QByteArray()>& work)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return {};
    }
    if (child == 0) {
        close(channel[0]);
        const QByteArray report = work();
        for (qsizetype sent = 0; sent < report.size();) {
            const ssize_t n = write(channel[1], report.constData() + sent, std::size_t(report.size() - sent));
            if (n <= 0)
                break;
            sent += n;
        }
        _exit(0);
    }
    close(channel[1]);
    QByteArray report;
    char buffer[65536];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, n);
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return report;
}

} // namespace ostrel::testing
