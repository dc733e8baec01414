// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace ostrel {

class ChangesWindow;
class TrainList;

// The 比较… command: asks for an earlier workbook of the station, reads it, compares it with every row of the list
// in view and opens the changes window. A workbook that cannot be read gets the error box; gives the window opened,
// or nothing.
ChangesWindow* compare_with_workbook(QWidget* parent, const QString& station, const TrainList& list);

// Replaces the file dialog (tests): the picker gives the chosen path, or an empty text for a cancelled choice. An
// empty picker restores the dialog.
using WorkbookPicker = std::function<QString(QWidget* parent, const QString& suggested_path)>;
void set_workbook_picker(WorkbookPicker picker);

} // namespace ostrel
