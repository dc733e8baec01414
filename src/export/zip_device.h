// SPDX-License-Identifier: MIT
#pragma once

#include <QIODevice>
#include <memory>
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

} // namespace ostrel
