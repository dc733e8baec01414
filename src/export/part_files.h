// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace ostrel {

// Where libxlsxwriter kept the parts of a workbook between writing each and packing it into the zip.
enum class PartStore {
    scratch_files, // its own scratch files, whose writes it does not check: a part may be cut short
    memory,        // memory, every write of it whole
    memory_failed, // memory, and some part could not be held whole
};

// On POSIX the program hands libxlsxwriter memory in place of its scratch files, through lxw_tmpfile, the function
// the library names for a program to replace: a full disk or a file-size limit can then no longer cut a part short
// behind a matching checksum, and the package's one file is the only write left to the system. On Windows a DLL's
// calls to its own functions are bound when it is built, so libxlsxwriter's parts stay in its scratch files there.
//
// A watch counts the parts libxlsxwriter opens on the calling thread from its making on.
class PartWatch {
public:
    PartWatch() noexcept;
    // The parts' store since the watch was made: scratch files too when libxlsxwriter opened none through the
    // replacement (the replacement not in effect), so that the package is then checked as scratch files need.
    PartStore store() const noexcept;

private:
    std::uint64_t opened_ = 0;
    std::uint64_t failed_ = 0;
};

} // namespace ostrel
