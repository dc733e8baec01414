// SPDX-License-Identifier: MIT
#include "archive/packed_records.h"

#include <QtEndian>

namespace ostrel {

namespace {

void append_text(QByteArray& out, const std::string& text)
{
    const auto size = qToLittleEndian(static_cast<quint32>(text.size()));
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out.append(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<std::string> take_text(QByteArrayView& rest)
{
    if (rest.size() < 4)
        return std::nullopt;
    const quint32 size = qFromLittleEndian<quint32>(rest.data());
    rest = rest.sliced(4);
    if (size > static_cast<quint64>(rest.size()))
        return std::nullopt;
    std::string text(rest.data(), size);
    rest = rest.sliced(static_cast<qsizetype>(size));
    return text;
}

} // namespace

QByteArray pack_records(const std::vector<TrainRecord>& records)
{
    QByteArray out;
    for (const TrainRecord& record : records) {
        for (std::string_view field : fields(record))
            append_text(out, std::string(field));
    }
    return out;
}

std::optional<std::vector<TrainRecord>> unpack_records(QByteArrayView packed)
{
    std::vector<TrainRecord> records;
    while (!packed.isEmpty()) {
        TrainRecord record;
        for (std::string* field : {&record.train_no, &record.train_type, &record.start_station, &record.end_station,
                                   &record.pass_arrival_time, &record.pass_departure_time}) {
            std::optional<std::string> text = take_text(packed);
            if (!text)
                return std::nullopt;
            *field = std::move(*text);
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::optional<QByteArray> uncompress_at_most(const QByteArray& compressed, qsizetype max_size)
{
    if (compressed.size() < 4)
        return std::nullopt;
    const quint32 claimed = qFromBigEndian<quint32>(compressed.constData());
    if (claimed > static_cast<quint64>(max_size))
        return std::nullopt;
    QByteArray data = qUncompress(compressed);
    if (data.isNull() && claimed != 0)
        return std::nullopt;
    return data;
}

} // namespace ostrel
