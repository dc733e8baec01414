// SPDX-License-Identifier: MIT
#include "window/export_outcome.h"

#include "export/exporter.h"
#include "window/message_box.h"

namespace ostrel {

void tell_export_outcome(QWidget* parent, const std::optional<std::string>& failure)
{
    if (failure)
        message_box::error(parent, QStringLiteral("错误"), export_failure_message(*failure));
    else
        message_box::information(parent, QStringLiteral("提示"), QStringLiteral("导出成功！"));
}

} // namespace ostrel
