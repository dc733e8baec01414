// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace ostrel::cli {

// ostrel-pdf, the program that paints the diagram's PDF: beside this one, else where it is installed; never from
// a path the environment or the working folder could name. Empty when it is not there.
QString pdf_painter_program();

// What it runs in: this process's environment, with a platform that needs no display where one may be missing.
QProcessEnvironment pdf_painter_environment();

} // namespace ostrel::cli
