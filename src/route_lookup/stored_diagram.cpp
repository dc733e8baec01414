// SPDX-License-Identifier: MIT
#include "route_lookup/stored_diagram.h"

namespace ostrel {

std::optional<diagram::Diagram> stored_diagram(Archive&, const QString&, const DiagramChoice&, QString& error)
{
    error = QStringLiteral("此版本无法绘制运行图");
    return std::nullopt;
}

} // namespace ostrel
