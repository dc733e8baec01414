// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace ostrel::cli {

// Names Excel accepts for the given sheets, in order, none equal to a reserved name: at most 31 characters (counted
// as Excel counts them, in UTF-16 units), each of []:*?/\ replaced by "_", no apostrophe at either end, and unique
// regardless of case, a repeated name getting "(2)", "(3)" and so on.
QStringList worksheet_names(const QStringList& wanted, const QStringList& reserved = {});

} // namespace ostrel::cli
