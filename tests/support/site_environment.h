// SPDX-License-Identifier: MIT
#pragma once

#include "support/https_server.h"

#include <QProcessEnvironment>
#include <QString>

namespace ostrel::testing {

// The environment of a program aimed at `server`: the system's, with the server as the site and its certificate,
// written into `folder` as ca.pem, trusted.
QProcessEnvironment site_environment(const HttpsServer& server, const QString& folder);

} // namespace ostrel::testing
