// SPDX-License-Identifier: MIT
#include "cli/pdf_painter_program.h"

#include <QDir>
#include <QFileInfo>
#include <iterator>
#include <windows.h>

namespace ostrel::cli {

// The package keeps every program in one folder, beside the DLLs and the platform plugin they share. The folder comes
// from Windows itself: --diagram runs with no QCoreApplication, without which applicationDirPath() is empty.
QString pdf_painter_program()
{
    wchar_t own[32768];
    const DWORD length = GetModuleFileNameW(nullptr, own, DWORD(std::size(own)));
    if (length == 0 || length >= std::size(own))
        return {};
    const QString folder = QFileInfo(QString::fromWCharArray(own, int(length))).absolutePath();
    const QFileInfo painter(QDir(folder).filePath(QStringLiteral("ostrel-pdf.exe")));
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
