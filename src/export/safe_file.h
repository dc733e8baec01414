// SPDX-License-Identifier: MIT
#pragma once

#include "export/held_file.h"
#include "export/pending_files.h"

#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace ostrel {

// An operating-system failure as the user reads it: the error text and the file name. A refusal of access always
// reads "Permission denied", whatever the system's language, since the window keys its advice on those words.
std::string describe_os_error(std::error_code error, const QString& file_name);

// A file written under a temporary name beside its target and renamed over the target only when complete, so a
// failed or interrupted write never leaves a half-written file nor destroys the old one. The temporary file is
// removed unless committed; one that a killed process left behind is removed by a later open() in its folder.
//
// Plain C++ streams and std::filesystem rather than QSaveFile: Qt reports Windows failures only as localized text,
// and a file held open by a spreadsheet application must still be told apart as a refusal of access.
class ReplacingFile {
public:
    explicit ReplacingFile(const QString& target_path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Refuses a target that the system would not let us write, then creates the empty temporary file.
    std::optional<std::string> open();
    QString temporary_path() const;
    // UTF-8, as libxlsxwriter takes file names on every platform.
    std::string temporary_path_utf8() const;
    std::optional<std::string> write(std::string_view bytes);
    std::optional<std::string> commit();

    QString file_name() const { return file_name_; }
    std::string describe(std::error_code error) const { return describe_os_error(error, file_name_); }

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    QString file_name_;
    bool committed_ = false;
    PendingFile pending_;
    HeldFile held_; // from creation to the rename: a sweep by another process then leaves the file alone
};

// Replaces the file at target_path with bytes, or leaves it as it was.
std::optional<std::string> write_file_replacing(const QString& target_path, std::string_view bytes);

} // namespace ostrel
