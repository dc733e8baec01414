// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every test binary gets a QApplication, so widget and network tests run in the real event loop.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Reads made by tests, and by the programs they start, never reach the user's own archive.
    QTemporaryDir archive_dir;
    if (qEnvironmentVariableIsEmpty("OSTREL_ARCHIVE"))
        qputenv("OSTREL_ARCHIVE", archive_dir.filePath(QStringLiteral("archive.sqlite")).toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
