// SPDX-License-Identifier: MIT
#include "lookup/fetch_result.h"

namespace ostrel {

QUrl station_search_url(const QString& base_url, const QString& station_name)
{
    // toPercentEncoding leaves exactly the unreserved characters alone; strict parsing keeps every %XX as sent.
    const QByteArray name = station_name.toUtf8().toPercentEncoding();
    return QUrl(base_url + QStringLiteral("/search/station/?name=") + QString::fromLatin1(name), QUrl::StrictMode);
}

} // namespace ostrel
