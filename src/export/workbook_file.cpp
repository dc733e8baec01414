// SPDX-License-Identifier: MIT
#include "export/workbook_file.h"

#include "export/package_check.h"
#include "export/safe_file.h"

#include <cerrno>
#include <memory>

namespace ostrel {

namespace {

struct WorkbookFree {
    void operator()(lxw_workbook* book) const { lxw_workbook_free(book); }
};

} // namespace

std::optional<std::string> workbook_failure(lxw_error error, int os_error, const ReplacingFile& file)
{
    if (os_error != 0 && (error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE ||
                          error == LXW_ERROR_ZIP_FILE_OPERATION || error == LXW_ERROR_ZIP_CLOSE))
        return file.describe(std::error_code(os_error, std::generic_category()));
    return (QString::fromUtf8(lxw_strerror(error)) + QStringLiteral(": '") + file.file_name() + u'\'').toStdString();
}

std::optional<std::string> close_and_check(lxw_workbook* book, const ReplacingFile& file, const PartWatch& watch)
{
    errno = 0;
    const lxw_error error = workbook_close(book);
    const int os_error = errno;
    // A part memory could not hold is the cause of whatever the library reports after it.
    const PartStore store = watch.store();
    if (error != LXW_NO_ERROR && store != PartStore::memory_failed)
        return workbook_failure(error, os_error, file);
    return check_workbook_package(file.temporary_path(), file.file_name(), store);
}

std::optional<std::string> write_filled_workbook(const QString& target_path, const WorkbookFill& fill)
{
    ReplacingFile file(target_path);
    if (auto failure = file.open())
        return failure;
    const PartWatch watch;
    std::unique_ptr<lxw_workbook, WorkbookFree> book(workbook_new(file.temporary_path_utf8().c_str()));
    if (!book)
        return workbook_failure(LXW_ERROR_MEMORY_MALLOC_FAILED, 0, file);
    if (auto failure = fill(book.get()))
        return failure;
    if (auto failure = close_and_check(book.release(), file, watch))
        return failure;
    return file.commit();
}

} // namespace ostrel
