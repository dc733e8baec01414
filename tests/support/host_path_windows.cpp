// SPDX-License-Identifier: MIT
#include "support/host_path.h"

#include <QDir>
#include <windows.h>

namespace ostrel::testing {

QString host_path(const QString& path)
{
    // Wine's own export for this; on Windows itself there is no such host, and the path stays as it is.
    using UnixName = char* (*)(const wchar_t*);
    const auto unix_name = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unix_name)
        return path;
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    char* name = unix_name(native.c_str());
    if (!name)
        return path;
    const QString result = QString::fromUtf8(name);
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

} // namespace ostrel::testing
