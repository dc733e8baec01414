// SPDX-License-Identifier: MIT
#pragma once

namespace ostrel {

// Loads Qt's own Chinese texts (qtbase_zh_CN), so the buttons and menus Qt draws (确定, 取消, 复制...) match the
// window. Looks in Qt's translations folder, then in "translations" beside the executable, where a package that
// brings its own Qt puts it. Call after creating the QApplication; without the file, Qt's English stays.
bool install_qt_translation();

} // namespace ostrel
