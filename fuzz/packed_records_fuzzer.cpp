// SPDX-License-Identifier: MIT
// Reads arbitrary bytes as a stored list's blob: inflated as the archive inflates it, then unpacked into records, and
// the raw bytes unpacked too. A crash, a read past a buffer, data of another size than the blob claims, a list
// that packs again to other bytes than it came from, or packed lists compared otherwise than their records is a
// finding.

#include "archive/packed_records.h"

#include <QByteArray>
#include <QtEndian>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// What the archive allows a stored value to grow to.
constexpr qsizetype kMaxValueBytes = 64 * 1024 * 1024;

void require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "packed_records_fuzzer: %s\n", what);
    std::abort();
}

void unpack_and_compare(const QByteArray& packed)
{
    const std::optional<std::vector<ostrel::TrainRecord>> records = ostrel::unpack_records(packed);
    if (records)
        require(ostrel::pack_records(*records) == packed, "a list that packs again to other bytes");
    // The store's comparison of packed lists takes exactly the whole lists, and any order of their records.
    require(ostrel::same_packed_trains(packed, packed) == records.has_value(),
            "a packed list compared with itself against whether it unpacks");
    if (records && !records->empty()) {
        std::vector<ostrel::TrainRecord> reversed(records->rbegin(), records->rend());
        require(ostrel::same_packed_trains(packed, ostrel::pack_records(reversed)),
                "a packed list not the same trains as itself reversed");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    unpack_and_compare(input);
    const std::optional<QByteArray> inflated = ostrel::uncompress_at_most(input, kMaxValueBytes);
    if (!inflated)
        return 0;
    require(input.size() >= 4 && inflated->size() == qsizetype(qFromBigEndian<quint32>(input.constData())),
            "data of another size than claimed");
    unpack_and_compare(*inflated);
    return 0;
}
