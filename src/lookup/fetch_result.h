// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace ostrel {

// base_url + "/search/station/?name=" + the name's UTF-8 bytes, every byte outside A-Z a-z 0-9 - . _ ~ as %XX.
QUrl station_search_url(const QString& base_url, const QString& station_name);

struct FetchResult {
    enum class Outcome { Page, BadStatus, Failed };
    // Why a request failed, as far as the user can act on it; Other for the rest.
    enum class Failure {
        None,
        HostNotFound,
        Refused,
        ConnectionLost,
        Certificate,
        Network,
        Proxy,
        Deadline,
        BodyCap,
        Redirects,
        Other
    };
    Outcome outcome = Outcome::Failed;
    int status = 0;                  // HTTP status when known
    QByteArray page_utf8;            // Page only
    QString error;                   // Failed: short English reason, for tests and debugging
    Failure failure = Failure::None; // Failed only
    QByteArray retry_after;          // BadStatus: the answer's Retry-After header, as sent
};

} // namespace ostrel
