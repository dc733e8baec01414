// SPDX-License-Identifier: MIT
#include "export/unreadable.h"

#include <QFileInfo>

namespace ostrel {

// Gives the first reason that applies: a missing file is unreadable too, so existence is tested
// before permission.
QString why_unreadable(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("文件不存在");
    if (info.isDir())
        return QStringLiteral("这是一个文件夹");
    if (!info.isReadable())
        return QStringLiteral("没有读取权限");
    return QStringLiteral("无法打开");
}

} // namespace ostrel
