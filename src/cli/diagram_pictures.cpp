// SPDX-License-Identifier: MIT
#include "cli/diagram_pictures.h"

namespace ostrel::cli {

bool write_diagram_pictures(const diagram::Diagram&, const QString&, const QString&, QString& error)
{
    error = QStringLiteral("此版本无法绘制运行图");
    return false;
}

} // namespace ostrel::cli
