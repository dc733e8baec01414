// SPDX-License-Identifier: MIT
#include "export/temporary_files.h"

#include "export/held_file.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>

namespace ostrel {

namespace {

// Makes and recognises temporary file names and sweeps a folder for those left over. Making and
// matching share these constants, so changing one also changes which leftovers a sweep can find.
// The sweep only picks candidates by name; remove_if_abandoned is handed each path together with
// kSettled.
const QString kPrefix = QStringLiteral(".ostrel-");
const QString kSuffix = QStringLiteral(".tmp");
constexpr qsizetype kDigits = 16;
constexpr std::chrono::seconds kSettled{60};

bool is_lower_hex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

} // namespace

QString temporary_file_name(quint64 random)
{
    return kPrefix + QStringLiteral("%1").arg(random, kDigits, 16, QLatin1Char('0')) + kSuffix;
}

bool is_temporary_file_name(const QString& name)
{
    // The exact length, 8 + 16 + 4 = 28, is tested first, so the slice below stays in range.
    if (name.size() != kPrefix.size() + kDigits + kSuffix.size() || !name.startsWith(kPrefix) ||
        !name.endsWith(kSuffix))
        return false;
    const QStringView digits = QStringView(name).sliced(kPrefix.size(), kDigits);
    return std::all_of(digits.begin(), digits.end(), is_lower_hex);
}

void remove_abandoned_temporary_files(const std::filesystem::path& folder)
{
    static std::mutex mutex;
    static std::set<std::filesystem::path> swept;
    {
        const std::lock_guard lock(mutex);
        // Recorded before the sweep starts, so a second caller returns at once, even while the
        // first is still sweeping.
        if (!swept.insert(folder).second)
            return;
    }
    std::error_code error;
    // An error ends the loop quietly.
    for (auto entry = std::filesystem::directory_iterator(folder, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        if (is_temporary_file_name(QString::fromStdU16String(entry->path().filename().u16string())))
            remove_if_abandoned(entry->path(), kSettled);
    }
}

} // namespace ostrel
