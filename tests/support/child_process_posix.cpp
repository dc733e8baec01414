// SPDX-License-Identifier: MIT
#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

namespace ostrel::testing {

std::optional<QByteArray> run_in_child(const std::function<QByteArray()>& body)
{
    int channel[2];
    if (pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // A marker first, so that an empty report still tells a finished child from a dead one.
        const QByteArray report = QByteArray("+") + body();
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
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || !report.startsWith('+'))
        return std::nullopt;
    return report.mid(1);
}

} // namespace ostrel::testing
