// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace ostrel {

// An export's outcome as the user sees it: the error box with the failure, or "导出成功！".
void tell_export_outcome(QWidget* parent, const std::optional<std::string>& failure);

} // namespace ostrel
