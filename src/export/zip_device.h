// SPDX-License-Identifier: MIT
#pragma once

#include <QIODevice>
#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>
#include <unzip.h>

namespace ostrel {

struct UnzipClose {
    void operator()(unzFile zip) const { unzClose(zip); }
};
using ZipReader = std::unique_ptr<std::remove_pointer_t<unzFile>, UnzipClose>;

// minizip reading through an open QIODevice: a QFile opens any file name on every platform, a QBuffer reads from
// memory. The device must outlive the reader. Nothing when the device holds no zip archive.
ZipReader open_zip(QIODevice& device);

// A zip archive in memory and where minizip reads it. minizip reads its directory a few bytes at a time; each read
// here is a copy, where a device's would cost a call through Qt's buffering. Must outlive the reader.
struct ZipBytes {
    std::span<const char> bytes;
    std::size_t position = 0;
};
ZipReader open_zip(ZipBytes& bytes);

} // namespace ostrel
