// SPDX-License-Identifier: MIT
#include "support/site_environment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace ostrel::testing {

// Prepares what a child program needs to reach the local test server: the certificate is written
// to disk first, then the server's URL and the file's path are added to a copy of the system's
// environment.
QProcessEnvironment site_environment(const HttpsServer& server, const QString& folder)
{
    const QString ca = QDir(folder).filePath(QStringLiteral("ca.pem"));
    QFile file(ca);
    // The file is closed when the function returns, so the certificate is complete before a caller
    // can start a program with this environment.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(HttpsServer::test_certificate_pem()) > 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OSTREL_TEST_SOURCE_URL"), server.base_url());
    environment.insert(QStringLiteral("OSTREL_TEST_CA_FILE"), ca);
    return environment;
}

} // namespace ostrel::testing
