// SPDX-License-Identifier: MIT
#pragma once

#include "archive/archive.h"
#include "diagram/diagram.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// The line a user chose to draw.
struct DiagramChoice {
    std::vector<std::string> stations; // two: the line between them is found; three or more: exactly these
    QString line_file;                 // instead of stations, when not empty
    std::string line_name;             // the line to take from a file holding several
    std::string name;                  // the diagram's name; "FROM-TO" when empty
};

// The chosen line's 运行图 from a sweep's reads (the latest finished sweep when `sweep` is empty). Nothing when it
// cannot be drawn (no such sweep, a line file that cannot be used, a line with fewer than two stations): `error`
// then says why in Chinese. Runs on the archive's own thread.
std::optional<diagram::Diagram> stored_diagram(Archive& archive, const QString& sweep, const DiagramChoice& choice,
                                               QString& error);

} // namespace ostrel
