// SPDX-License-Identifier: MIT
#include "window/row_clipboard.h"

#include <QMimeData>

namespace ostrel {

namespace {

// A tab or line break inside a field would split it across cells or rows.
QString plain_field(QString field)
{
    for (QChar& c : field) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return field;
}

} // namespace

QString rows_as_text(const QList<QStringList>& rows)
{
    QString text;
    for (const QStringList& row : rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QString& field : row)
            fields.append(plain_field(field));
        text += fields.join(u'\t') + u'\n';
    }
    return text;
}

QString rows_as_html(const QList<QStringList>& rows)
{
    // Excel and WPS read mso-number-format '@' as the text format; LibreOffice reads sdnum's '@' the same way.
    static const QString cell_open = QStringLiteral("<td style=\"mso-number-format:'\\@'\" sdnum=\"2052;0;@\">");
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table>");
    for (const QStringList& row : rows) {
        html += QStringLiteral("<tr>");
        for (const QString& field : row)
            html += cell_open + field.toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></body></html>");
    return html;
}

QMimeData* rows_mime_data(const QList<QStringList>& rows)
{
    auto* data = new QMimeData;
    data->setText(rows_as_text(rows));
    data->setHtml(rows_as_html(rows));
    return data;
}

} // namespace ostrel
