// SPDX-License-Identifier: MIT
#include "archive/packed_records.h"

#include <QtEndian>
#include <algorithm>
#include <memory>
#include <string_view>
#include <zlib.h>

namespace ostrel {

namespace {

struct InflateEnd {
    void operator()(z_stream* stream) const { inflateEnd(stream); }
};

void append_text(QByteArray& out, std::string_view text)
{
    const auto size = qToLittleEndian(static_cast<quint32>(text.size()));
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out.append(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<std::string_view> take_text(QByteArrayView& rest)
{
    if (rest.size() < 4)
        return std::nullopt;
    const quint32 size = qFromLittleEndian<quint32>(rest.data());
    rest = rest.sliced(4);
    if (size > static_cast<quint64>(rest.size()))
        return std::nullopt;
    const std::string_view text(rest.data(), size);
    rest = rest.sliced(static_cast<qsizetype>(size));
    return text;
}

// How many whole records a packed list holds; nothing when a text or a record is cut short.
std::optional<std::size_t> packed_count(QByteArrayView packed)
{
    std::size_t texts = 0;
    for (; !packed.isEmpty(); ++texts)
        if (!take_text(packed))
            return std::nullopt;
    if (texts % kColumnCount != 0)
        return std::nullopt;
    return texts / kColumnCount;
}

// The stream inflated into a buffer that grows as data comes, never past the claim: a blob that claims much and
// holds little costs little, and one that holds more than it claims is refused once it fills the claim.
std::optional<QByteArray> inflate_to(z_stream& stream, quint32 claimed)
{
    constexpr qsizetype kFirstBuffer = 64 * 1024;
    QByteArray data(std::min<qsizetype>(claimed, std::max<qsizetype>(kFirstBuffer, stream.avail_in * qsizetype(4))),
                    Qt::Uninitialized);
    char none = 0; // zlib takes no output buffer for no output
    int result = Z_OK;
    while (result == Z_OK) {
        const qsizetype produced = static_cast<qsizetype>(stream.total_out);
        if (produced == data.size() && data.size() < qsizetype(claimed))
            data.resize(std::min<qsizetype>(claimed, data.size() * 2));
        stream.next_out = reinterpret_cast<Bytef*>(data.isEmpty() ? &none : data.data() + produced);
        stream.avail_out = static_cast<uInt>(data.size() - produced);
        result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_OK && stream.avail_out != 0)
            return std::nullopt; // the stream ends early
        if (result == Z_OK && stream.total_out == claimed)
            result = inflate(&stream, Z_FINISH); // only the stream's end may follow the claimed data
    }
    if (result != Z_STREAM_END || stream.total_out != claimed || stream.avail_in != 0)
        return std::nullopt;
    return data;
}

// Each record's packed bytes; nothing when the list is cut short.
std::optional<std::vector<std::string_view>> record_bytes(QByteArrayView packed)
{
    const std::optional<std::size_t> count = packed_count(packed);
    if (!count)
        return std::nullopt;
    std::vector<std::string_view> records;
    records.reserve(*count);
    for (std::size_t i = 0; i < *count; ++i) {
        const char* start = packed.data();
        for (int field = 0; field < kColumnCount; ++field)
            take_text(packed);
        records.emplace_back(start, static_cast<std::size_t>(packed.data() - start));
    }
    return records;
}

} // namespace

QByteArray pack_records(const std::vector<TrainRecord>& records)
{
    // Sized first: a list of 10,000 trains is some 1 MB, grown step by step it was copied as often.
    qsizetype size = 0;
    for (const TrainRecord& record : records)
        for (std::string_view field : fields(record))
            size += qsizetype(sizeof(quint32)) + static_cast<qsizetype>(field.size());
    QByteArray out;
    out.reserve(size);
    for (const TrainRecord& record : records)
        for (std::string_view field : fields(record))
            append_text(out, field);
    return out;
}

std::optional<std::vector<TrainRecord>> unpack_records(QByteArrayView packed)
{
    // Counted first, so the list is made once at its size.
    const std::optional<std::size_t> count = packed_count(packed);
    if (!count)
        return std::nullopt;
    std::vector<TrainRecord> records(*count);
    for (TrainRecord& record : records)
        for (std::string* field : {&record.train_no, &record.train_type, &record.start_station, &record.end_station,
                                   &record.pass_arrival_time, &record.pass_departure_time})
            *field = *take_text(packed);
    return records;
}

bool same_packed_trains(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    std::optional<std::vector<std::string_view>> first = record_bytes(a);
    std::optional<std::vector<std::string_view>> second = record_bytes(b);
    if (!first || !second)
        return false;
    // Any one order serves, as long as both lists take it; the lengths before each text keep fields apart.
    std::sort(first->begin(), first->end());
    std::sort(second->begin(), second->end());
    return *first == *second;
}

std::optional<quint32> claimed_size(const QByteArray& compressed)
{
    if (compressed.size() < 4)
        return std::nullopt;
    return qFromBigEndian<quint32>(compressed.constData());
}

std::optional<QByteArray> uncompress_at_most(const QByteArray& compressed, qsizetype max_size)
{
    const std::optional<quint32> stated = claimed_size(compressed);
    if (!stated || *stated > static_cast<quint64>(max_size))
        return std::nullopt;
    const quint32 claimed = *stated;
    // qCompress stores nothing after the claim for empty data.
    if (claimed == 0 && compressed.size() == 4)
        return QByteArray();
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    const std::unique_ptr<z_stream, InflateEnd> owned(&stream);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData() + 4));
    stream.avail_in = static_cast<uInt>(compressed.size() - 4);
    return inflate_to(stream, claimed);
}

} // namespace ostrel
