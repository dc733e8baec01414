// SPDX-License-Identifier: MIT
#include "export/part_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>
#include <xlsxwriter.h>

namespace ostrel {

namespace {

// Per thread: libxlsxwriter writes and packs a workbook's parts on the thread that closes it, and two threads may
// close workbooks at once.
thread_local std::uint64_t parts_opened = 0;
thread_local std::uint64_t parts_failed = 0;

// A part's bytes in blocks of one size: growing never copies what is written, and a closed part's blocks serve the
// next part from the allocator's free lists rather than from fresh pages.
class MemoryPart {
public:
    // How many of the bytes it kept: all of them unless memory ran out.
    std::size_t write(const char* data, std::size_t size) noexcept;
    std::size_t read(char* data, std::size_t size) noexcept;
    bool seek(off64_t& offset, int whence) noexcept;

private:
    static constexpr std::size_t kBlock = 64 * 1024;
    bool reach(std::size_t block) noexcept;
    // Copies from `data` at the current place, or writes zeros when it is null; how many bytes it placed.
    std::size_t put(const char* data, std::size_t size) noexcept;

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t size_ = 0;
    std::size_t at_ = 0;
};

bool MemoryPart::reach(std::size_t block) noexcept
{
    try {
        while (blocks_.size() <= block) {
            std::unique_ptr<char[]> bytes(new (std::nothrow) char[kBlock]);
            if (!bytes)
                return false;
            blocks_.push_back(std::move(bytes));
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::size_t MemoryPart::put(const char* data, std::size_t size) noexcept
{
    std::size_t placed = 0;
    while (placed < size && reach(at_ / kBlock)) {
        char* to = blocks_[at_ / kBlock].get() + at_ % kBlock;
        const std::size_t count = std::min(size - placed, kBlock - at_ % kBlock);
        if (data)
            std::memcpy(to, data + placed, count);
        else
            std::memset(to, 0, count);
        placed += count;
        at_ += count;
    }
    size_ = std::max(size_, at_);
    return placed;
}

// A write after a seek past the end leaves zeros between, as a file does.
std::size_t MemoryPart::write(const char* data, std::size_t size) noexcept
{
    if (at_ > size_) {
        const std::size_t gap = at_ - size_;
        at_ = size_;
        if (put(nullptr, gap) < gap)
            return 0;
    }
    return put(data, size);
}

std::size_t MemoryPart::read(char* data, std::size_t size) noexcept
{
    std::size_t given = 0;
    while (given < size && at_ < size_) {
        const std::size_t offset = at_ % kBlock;
        const std::size_t count = std::min({size - given, kBlock - offset, size_ - at_});
        std::memcpy(data + given, blocks_[at_ / kBlock].get() + offset, count);
        given += count;
        at_ += count;
    }
    return given;
}

bool MemoryPart::seek(off64_t& offset, int whence) noexcept
{
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return false;
    const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off64_t(at_) : off64_t(size_);
    if (offset < -base)
        return false;
    offset += base;
    at_ = static_cast<std::size_t>(offset);
    return true;
}

ssize_t write_part(void* cookie, const char* data, std::size_t size)
{
    const std::size_t kept = static_cast<MemoryPart*>(cookie)->write(data, size);
    if (kept < size)
        ++parts_failed;
    return static_cast<ssize_t>(kept);
}

ssize_t read_part(void* cookie, char* data, std::size_t size)
{
    return static_cast<ssize_t>(static_cast<MemoryPart*>(cookie)->read(data, size));
}

int seek_part(void* cookie, off64_t* offset, int whence)
{
    return static_cast<MemoryPart*>(cookie)->seek(*offset, whence) ? 0 : -1;
}

int close_part(void* cookie)
{
    delete static_cast<MemoryPart*>(cookie);
    return 0;
}

} // namespace

PartWatch::PartWatch() noexcept : opened_(parts_opened), failed_(parts_failed) {}

PartStore PartWatch::store() const noexcept
{
    if (parts_failed != failed_)
        return PartStore::memory_failed;
    return parts_opened != opened_ ? PartStore::memory : PartStore::scratch_files;
}

} // namespace ostrel

// libxlsxwriter's scratch file for each part, replaced (see part_files.h). Its scratch folder is not needed.
extern "C" FILE* lxw_tmpfile(char* /*tmpdir*/)
{
    std::unique_ptr<ostrel::MemoryPart> part(new (std::nothrow) ostrel::MemoryPart);
    if (!part)
        return nullptr;
    FILE* file =
        fopencookie(part.get(), "w+", {ostrel::read_part, ostrel::write_part, ostrel::seek_part, ostrel::close_part});
    if (!file)
        return nullptr;
    part.release();
    ++ostrel::parts_opened;
    return file;
}
