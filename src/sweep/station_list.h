// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace ostrel {

// How a station list's bytes are read: told outright, or worked out from the bytes.
enum class ListEncoding { Detect, Utf8, Gbk };

// "utf-8" or "gbk" in any case ("utf8" too); nothing for any other name.
std::optional<ListEncoding> list_encoding_named(const QString& name);

// The names of a list, one a line, blank lines skipped and each name trimmed. A byte-order mark decides the encoding
// outright. Otherwise short GBK text is often valid UTF-8 as well, so each reading is judged by its names: Chinese
// characters, letters, digits, ordinary punctuation and spaces make a name. When both readings are such names,
// the one with more Chinese characters among its non-ASCII ones wins, and UTF-8 on a tie. Nothing when no reading
// makes sense; `error` then names the line.
std::optional<QStringList> station_names(const QByteArray& bytes, ListEncoding encoding, QString& error);

// The same for a file; a file that cannot be read, or holds more than a page may, is an error too.
std::optional<QStringList> read_station_list(const QString& path, ListEncoding encoding, QString& error);

} // namespace ostrel
