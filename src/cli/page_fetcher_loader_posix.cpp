// SPDX-License-Identifier: MIT
#include "cli/page_fetcher_loader.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>

namespace ostrel::cli {

namespace {

// This program's own folder, found from the code it runs rather than from a QCoreApplication or the environment.
QString program_folder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&make_page_fetcher), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace

std::unique_ptr<PageFetcher> make_page_fetcher(QString& error)
{
    // Beside the program in a build, in the library folder once installed; never from a path the environment or
    // the working folder could name.
    static QLibrary module;
    if (!module.isLoaded()) {
        const QString folder = program_folder();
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
