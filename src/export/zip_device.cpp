// SPDX-License-Identifier: MIT
#include "export/zip_device.h"

#include <QFileDevice>
#include <algorithm>
#include <cstring>

namespace ostrel {

namespace {

voidpf ZCALLBACK open_device(voidpf, const void* device, int)
{
    return const_cast<void*>(device);
}

uLong ZCALLBACK read_device(voidpf, voidpf device, void* buffer, uLong size)
{
    const qint64 read = static_cast<QIODevice*>(device)->read(static_cast<char*>(buffer), static_cast<qint64>(size));
    return read > 0 ? static_cast<uLong>(read) : 0;
}

ZPOS64_T ZCALLBACK tell_device(voidpf, voidpf device)
{
    return static_cast<ZPOS64_T>(static_cast<QIODevice*>(device)->pos());
}

long ZCALLBACK seek_device(voidpf, voidpf device, ZPOS64_T offset, int origin)
{
    auto* d = static_cast<QIODevice*>(device);
    const qint64 base = origin == ZLIB_FILEFUNC_SEEK_CUR ? d->pos() : origin == ZLIB_FILEFUNC_SEEK_END ? d->size() : 0;
    return d->seek(base + static_cast<qint64>(offset)) ? 0 : -1;
}

int ZCALLBACK close_device(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK device_error(voidpf, voidpf device)
{
    const auto* file = qobject_cast<QFileDevice*>(static_cast<QIODevice*>(device));
    return file && file->error() != QFileDevice::NoError ? 1 : 0;
}

uLong ZCALLBACK read_bytes(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* zip = static_cast<ZipBytes*>(stream);
    const std::size_t count = std::min<std::size_t>(size, zip->bytes.size() - zip->position);
    std::memcpy(buffer, zip->bytes.data() + zip->position, count);
    zip->position += count;
    return static_cast<uLong>(count);
}

ZPOS64_T ZCALLBACK tell_bytes(voidpf, voidpf stream)
{
    return static_cast<ZipBytes*>(stream)->position;
}

long ZCALLBACK seek_bytes(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* zip = static_cast<ZipBytes*>(stream);
    const std::size_t base = origin == ZLIB_FILEFUNC_SEEK_CUR   ? zip->position
                             : origin == ZLIB_FILEFUNC_SEEK_END ? zip->bytes.size()
                                                                : 0;
    if (offset > zip->bytes.size() - base)
        return -1;
    zip->position = base + static_cast<std::size_t>(offset);
    return 0;
}

int ZCALLBACK no_error(voidpf, voidpf)
{
    return 0;
}

} // namespace

ZipReader open_zip(ZipBytes& bytes)
{
    bytes.position = 0;
    zlib_filefunc64_def functions{open_device, read_bytes,   nullptr,  tell_bytes,
                                  seek_bytes,  close_device, no_error, nullptr};
    return ZipReader(unzOpen2_64(&bytes, &functions));
}

ZipReader open_zip(QIODevice& device)
{
    zlib_filefunc64_def functions{open_device, read_device,  nullptr,      tell_device,
                                  seek_device, close_device, device_error, nullptr};
    return ZipReader(unzOpen2_64(&device, &functions));
}

} // namespace ostrel
