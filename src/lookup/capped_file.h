// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace ostrel {

// A file's bytes, read no further than `cap` and one byte more, so that a device such as /dev/zero or a huge file
// costs no more than the cap. A file past the cap, one that will not open and one that fails while it is read give
// nothing; `reason` then says why, in Chinese.
std::optional<QByteArray> read_capped_file(const QString& path, qint64 cap, QString& reason);

} // namespace ostrel
