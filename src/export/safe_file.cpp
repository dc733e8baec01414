// SPDX-License-Identifier: MIT
#include "export/safe_file.h"

#include "export/file_system_rules.h"
#include "export/temporary_files.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fstream>

namespace ostrel {

namespace {

std::filesystem::path to_path(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

// File streams keep no error code; errno holds the reason with every C library we build with.
std::error_code last_stream_error()
{
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

std::filesystem::path random_path_beside(const std::filesystem::path& target)
{
    return target.parent_path() / to_path(temporary_file_name(QRandomGenerator::system()->generate64()));
}

} // namespace

std::string describe_os_error(std::error_code error, const QString& file_name)
{
    // Other system messages come in the locale's 8-bit encoding (the ANSI code page on Windows).
    const QString text =
        is_access_refusal(error) ? QStringLiteral("Permission denied") : QString::fromLocal8Bit(error.message());
    return (text + QStringLiteral(": '") + file_name + u'\'').toStdString();
}

ReplacingFile::ReplacingFile(const QString& target_path)
    : target_(to_path(target_path)), file_name_(QFileInfo(target_path).fileName())
{
}

ReplacingFile::~ReplacingFile()
{
    if (!committed_ && !temporary_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

std::optional<std::string> ReplacingFile::open()
{
    std::error_code ignored;
    if (std::filesystem::exists(target_, ignored)) {
        // Opening for appending changes nothing, yet the system refuses it just as it would refuse writing in
        // place: a read-only file, or one a spreadsheet application holds open on Windows.
        errno = 0;
        std::ofstream probe(target_, std::ios::binary | std::ios::app);
        if (!probe)
            return describe(last_stream_error());
    }
    const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
    remove_abandoned_temporary_files(folder);
    for (;;) {
        const std::filesystem::path candidate = random_path_beside(target_);
        // Tracked before it exists, so that no moment leaves it behind untracked.
        pending_.set(candidate);
        const std::error_code error = held_.create(candidate);
        if (error == std::errc::file_exists)
            continue;
        if (error) {
            pending_.clear();
            return describe(error);
        }
        temporary_ = candidate;
        return std::nullopt;
    }
}

QString ReplacingFile::temporary_path() const
{
    return QString::fromStdU16String(temporary_.u16string());
}

std::string ReplacingFile::temporary_path_utf8() const
{
    const std::u8string path = temporary_.u8string();
    return std::string(path.begin(), path.end());
}

std::optional<std::string> ReplacingFile::write(std::string_view bytes)
{
    errno = 0;
    std::ofstream file(temporary_, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (file)
        file.close(); // the last bytes reach the disk here, so a full disk may show only now
    if (!file)
        return describe(last_stream_error());
    return std::nullopt;
}

std::optional<std::string> ReplacingFile::commit()
{
    std::error_code error;
    // Keep the old file's permission bits, as writing over it in place would.
    const std::filesystem::file_status old = std::filesystem::status(target_, error);
    if (!error && std::filesystem::exists(old))
        std::filesystem::permissions(temporary_, old.permissions(), error);
    error.clear();
    std::filesystem::rename(temporary_, target_, error);
    if (error)
        return describe(error);
    committed_ = true;
    pending_.clear();
    held_.release();
    return std::nullopt;
}

std::optional<std::string> write_file_replacing(const QString& target_path, std::string_view bytes)
{
    ReplacingFile file(target_path);
    if (auto failure = file.open())
        return failure;
    if (auto failure = file.write(bytes))
        return failure;
    return file.commit();
}

} // namespace ostrel
