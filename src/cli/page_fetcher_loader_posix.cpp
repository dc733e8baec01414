// SPDX-License-Identifier: MIT
#include "cli/page_fetcher_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

namespace ostrel::cli {

namespace {

// This program's own folder, from the kernel's record of the running program: argv[0], which dladdr would give,
// names no folder for a program found through PATH. Empty when it cannot be told.
QString program_folder()
{
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
}

} // namespace

std::unique_ptr<PageFetcher> make_page_fetcher(QString& error)
{
    // Beside the program in a build, in the library folder once installed; never from a path the environment or
    // the working folder could name.
    static QLibrary module;
    const QString folder = program_folder();
    if (!module.isLoaded() && !folder.isEmpty()) {
        for (const QString& place : {folder, QDir(folder).filePath(QStringLiteral(OSTREL_MODULE_DIR_FROM_BIN))}) {
            module.setFileName(QDir::cleanPath(QDir(place).filePath(QStringLiteral("libostrel_network.so"))));
            if (module.load())
                break;
        }
    }
    using Make = PageFetcher* (*)();
    const auto make = module.isLoaded() ? reinterpret_cast<Make>(module.resolve("ostrel_make_page_fetcher")) : nullptr;
    if (!make) {
        error = QStringLiteral("无法加载网络模块：%1").arg(module.errorString());
        return nullptr;
    }
    return std::unique_ptr<PageFetcher>(make());
}

} // namespace ostrel::cli
