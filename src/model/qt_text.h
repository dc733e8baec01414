// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <string_view>

namespace ostrel {

// The core keeps texts as UTF-8; Qt shows them as QString.
inline QString qt_text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

template <std::size_t N> QStringList qt_texts(const std::array<std::string_view, N>& texts)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(N));
    for (std::string_view text : texts)
        list.append(qt_text(text));
    return list;
}

} // namespace ostrel
