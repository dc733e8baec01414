// SPDX-License-Identifier: MIT
#include "archive/sql_values.h"

#include <sqlite3.h>

namespace ostrel::sql_values {

QString text_column(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

QByteArray blob_column(sqlite3_stmt* statement, int column)
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
    return QByteArray(data, sqlite3_column_bytes(statement, column));
}

QDateTime time_column(sqlite3_stmt* statement, int column)
{
    return QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(statement, column), Qt::UTC);
}

void bind_text(sqlite3_stmt* statement, int index, const QByteArray& utf8)
{
    sqlite3_bind_text(statement, index, utf8.isNull() ? "" : utf8.constData(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
}

void bind_static_text(sqlite3_stmt* statement, int index, std::string_view utf8)
{
    sqlite3_bind_text(statement, index, utf8.empty() ? "" : utf8.data(), static_cast<int>(utf8.size()), SQLITE_STATIC);
}

void bind_blob(sqlite3_stmt* statement, int index, const QByteArray& bytes)
{
    sqlite3_bind_blob(statement, index, bytes.isNull() ? "" : bytes.constData(), static_cast<int>(bytes.size()),
                      SQLITE_TRANSIENT);
}

bool is_damage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

QString damaged_file_text()
{
    return QStringLiteral("存档文件已损坏");
}

QString describe(sqlite3* db, int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("存档正被另一个程序写入");
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满或文件超出大小限制");
    case SQLITE_IOERR:
        // A write past a file-size limit fails with EFBIG, which SQLite reports as a failed write.
        if (code == SQLITE_IOERR_WRITE)
            return QStringLiteral("无法写入存档文件（磁盘已满或文件超出大小限制）");
        return QStringLiteral("读写存档文件出错");
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return QStringLiteral("存档文件不可写");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return damaged_file_text();
    case SQLITE_INTERRUPT:
        return QStringLiteral("存档操作超时");
    default:
        return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    }
}

} // namespace ostrel::sql_values
