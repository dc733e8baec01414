// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QStringList>

class QMimeData;

namespace ostrel {

// Rows for the clipboard, the heading row first: tab-separated plain text, and an HTML table whose cells are marked
// as text, so that a spreadsheet pastes each field into its own cell and keeps train numbers and times as written.
QString rows_as_text(const QList<QStringList>& rows);
QString rows_as_html(const QList<QStringList>& rows);
// Both flavours together, for QClipboard::setMimeData.
QMimeData* rows_mime_data(const QList<QStringList>& rows);

} // namespace ostrel
