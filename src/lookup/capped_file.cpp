// SPDX-License-Identifier: MIT
#include "lookup/capped_file.h"

#include "export/unreadable.h"

#include <QFile>
#include <algorithm>

namespace ostrel {

std::optional<QByteArray> read_capped_file(const QString& path, qint64 cap, QString& reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = why_unreadable(path);
        return std::nullopt;
    }
    // A piece at a time: one read of the cap would allocate it whole for every small file.
    constexpr qint64 kPiece = 64 * 1024;
    QByteArray bytes;
    while (bytes.size() <= cap) {
        const QByteArray piece = file.read(std::min(kPiece, cap + 1 - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (file.error() != QFileDevice::NoError) {
        reason = QStringLiteral("读取时出错");
        return std::nullopt;
    }
    if (bytes.size() > cap) {
        reason = QStringLiteral("文件超过%1 MiB的上限").arg(cap / (1024 * 1024));
        return std::nullopt;
    }
    return bytes;
}

} // namespace ostrel
