// SPDX-License-Identifier: MIT
#pragma once

#include "network/network_change.h"

#include <QColor>

class QPalette;

namespace ostrel {

// WCAG contrast ratio of two colours, from 1 (equal) to 21 (black on white).
double contrast_ratio(const QColor& a, const QColor& b);

// The background of duplicate group `group`: a tint blended from the palette's base colour, so the palette's text
// stays readable on it whether the theme is light or dark; neighbouring groups get different tints.
QColor duplicate_tint(const QPalette& palette, int group);

// The background of the rows of one kind of change (ChangeKind's order), blended as duplicate_tint's: each kind
// its own hue, the palette's text readable on all of them.
QColor change_tint(const QPalette& palette, int kind);

// The same for a change between two sweeps: the changes window's hue where it has the change.
QColor network_change_tint(const QPalette& palette, NetworkChange change);

// A blue that reads on the palette's window colour: plain blue on a light window, a lighter blue on a dark one.
QColor readable_link_blue(const QPalette& palette);

} // namespace ostrel
