// SPDX-License-Identifier: MIT
#include "cli/batch.h"

#include <QCoreApplication>
#include <QSslCertificate>
#include <QSslConfiguration>

// ostrel-cli as built, aimed at a test server, the way the window's tests hand the window their server's address:
// OSTREL_TEST_SOURCE_URL names the server, OSTREL_TEST_CA_FILE a PEM certificate trusted besides the system's (the
// test server's own). Verification stays on. Never installed: the real program's site is fixed at build time.
int main(int argc, char** argv)
{
    // Before the TLS set-up, which wants an application; the program then runs on it.
    QCoreApplication app(argc, argv);
    const QString ca_file = qEnvironmentVariable("OSTREL_TEST_CA_FILE");
    if (!ca_file.isEmpty()) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificates(QSslCertificate::fromPath(ca_file));
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
    return ostrel::cli::run(argc, argv, QStringLiteral("test"), qEnvironmentVariable("OSTREL_TEST_SOURCE_URL"));
}
