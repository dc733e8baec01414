// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// How the archive's values go into and come out of SQLite, shared by the archive's files.
namespace ostrel::sql_values {

// Every operation on a file from elsewhere ends in bounded time, however the file is built.
inline constexpr std::chrono::seconds kOperationLimit{10};

QString text_column(sqlite3_stmt* statement, int column);
QByteArray blob_column(sqlite3_stmt* statement, int column);
// Milliseconds since the epoch, as UTC.
QDateTime time_column(sqlite3_stmt* statement, int column);

// Text binds keep an empty string a string: SQLite would take an empty QByteArray's null pointer for NULL.
void bind_text(sqlite3_stmt* statement, int index, const QByteArray& utf8);
// Not copied: the text must stay as it is until the statement is stepped.
void bind_static_text(sqlite3_stmt* statement, int index, std::string_view utf8);
void bind_blob(sqlite3_stmt* statement, int index, const QByteArray& bytes);

bool is_damage(int code);
// What the user is told, by the kind of failure; the rest in SQLite's words.
QString describe(sqlite3* db, int code);
// What describe() says of damage, so that a failure's text tells it after its code has been overwritten.
QString damaged_file_text();

} // namespace ostrel::sql_values
