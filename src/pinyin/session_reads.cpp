// SPDX-License-Identifier: MIT
#include "pinyin/session_reads.h"

#include <QHash>

namespace ostrel {

// Merges a page's stations into the known list through a hash from name to position, appending
// names not yet there; the station read comes last and gets the count and the time.
void add_read(std::vector<KnownStation>& known, const QString& station, const std::vector<TrainRecord>& records,
              const QDateTime& when)
{
    // Positions rather than pointers, since appending may move the vector's elements.
    QHash<QString, std::size_t> at;
    for (std::size_t i = 0; i < known.size(); ++i)
        at.insert(known[i].name, i);
    const auto place = [&](const QString& name) -> KnownStation& {
        const auto found = at.constFind(name);
        if (found != at.constEnd())
            return known[*found];
        // The size before appending is the new entry's position, so this must come before
        // emplace_back.
        at.insert(name, known.size());
        return known.emplace_back(KnownStation{name, {}, 0});
    };
    for (const TrainRecord& record : records) {
        for (const std::string& name : {record.start_station, record.end_station}) {
            const QString text = QString::fromStdString(name).trimmed();
            if (!text.isEmpty())
                place(text);
        }
    }
    const QString read_name = station.trimmed();
    if (read_name.isEmpty())
        return;
    KnownStation& read = place(read_name);
    read.read_count += 1;
    read.last_read = when.toUTC();
}

} // namespace ostrel
