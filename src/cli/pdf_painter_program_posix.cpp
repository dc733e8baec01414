// SPDX-License-Identifier: MIT
#include "cli/pdf_painter_program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ostrel::cli {

QString pdf_painter_program()
{
    // The kernel's record of the running program, as for the network module: argv[0] names no folder for a program
    // found through PATH.
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (program.isEmpty())
        return {};
    const QString folder = QFileInfo(program).absolutePath();
    for (const QString& place : {folder, QDir(folder).filePath(QStringLiteral(OSTREL_MODULE_DIR_FROM_BIN))}) {
        const QFileInfo painter(QDir::cleanPath(QDir(place).filePath(QStringLiteral("ostrel-pdf"))));
        if (painter.isFile() && painter.isExecutable())
            return painter.absoluteFilePath();
    }
    return {};
}

QProcessEnvironment pdf_painter_environment()
{
    // Over SSH there is no X server: the PDF needs fonts, never a screen.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

} // namespace ostrel::cli
