// SPDX-License-Identifier: MIT
#include "cli/pdf_painter_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ostrel::cli {

// The package keeps every program in one folder, beside the DLLs and the platform plugin they share.
QString pdf_painter_program()
{
    const QFileInfo painter(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ostrel-pdf.exe")));
    return painter.isFile() ? painter.absoluteFilePath() : QString();
}

// The windows platform needs no desktop to paint into a PDF, and is the one the package ships.
QProcessEnvironment pdf_painter_environment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

} // namespace ostrel::cli
