// SPDX-License-Identifier: MIT
#pragma once

#include "model/train_record.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <vector>

namespace ostrel {

// Records as the archive keeps them: each text as a 4-byte little-endian length and its UTF-8 bytes, six per
// record, in list order. Equal lists give equal bytes, so a read can be recognised by the bytes' hash.
QByteArray pack_records(const std::vector<TrainRecord>& records);

// Nothing when the bytes are not a whole list, as from a file edited by hand.
std::optional<std::vector<TrainRecord>> unpack_records(QByteArrayView packed);

// Whether two packed lists hold the same records, each as often, in any order; false when either is not a whole
// list. Compared as they are packed, without making records of them.
bool same_packed_trains(QByteArrayView a, QByteArrayView b);

// The size qCompress's format states its data inflates to; nothing when the blob is too short to state one.
std::optional<quint32> claimed_size(const QByteArray& compressed);

// qCompress's format, refusing data that claims to grow past `max_size` or inflates to more or less than it claims:
// a hostile file must not make the program reserve gigabytes.
std::optional<QByteArray> uncompress_at_most(const QByteArray& compressed, qsizetype max_size);

} // namespace ostrel
