// SPDX-License-Identifier: MIT
#include "cli/sheet_names.h"

#include <QSet>

namespace ostrel::cli {

namespace {

constexpr qsizetype kMaxSheetName = 31;

// Cuts to at most length UTF-16 units without splitting a surrogate pair.
QString cut(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

QString usable_base(const QString& wanted)
{
    QString name = wanted;
    for (const QChar forbidden : {u'[', u']', u':', u'*', u'?', u'/', u'\\'})
        name.replace(forbidden, u'_');
    // Excel takes an apostrophe inside a name, not at either end.
    if (name.startsWith(u'\''))
        name[0] = u'_';
    if (name.endsWith(u'\''))
        name[name.size() - 1] = u'_';
    if (name.isEmpty())
        name = QStringLiteral("_");
    return name;
}

// The base, cut to leave room for the suffix, then the suffix; a cut may leave an apostrophe at the end.
QString candidate(const QString& base, const QString& suffix)
{
    QString name = cut(base, kMaxSheetName - suffix.size());
    if (name.endsWith(u'\''))
        name[name.size() - 1] = u'_';
    return name + suffix;
}

} // namespace

QStringList worksheet_names(const QStringList& wanted, const QStringList& reserved)
{
    // Excel tells names apart regardless of case; case folding depends on no locale.
    QSet<QString> taken;
    for (const QString& name : reserved)
        taken.insert(name.toCaseFolded());
    QStringList names;
    names.reserve(wanted.size());
    for (const QString& wish : wanted) {
        const QString base = usable_base(wish);
        QString name = candidate(base, QString());
        for (int copy = 2; taken.contains(name.toCaseFolded()); ++copy)
            name = candidate(base, QStringLiteral("(%1)").arg(copy));
        taken.insert(name.toCaseFolded());
        names.append(name);
    }
    return names;
}

} // namespace ostrel::cli
