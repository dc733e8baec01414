// SPDX-License-Identifier: MIT
#include "cli/output_places.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace ostrel::cli {

namespace {

// Permission bits do not tell a read-only mount or a Windows folder's rules: writing a file there does.
bool takes_files(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".ostrel-probe-XXXXXX")));
    return probe.open();
}

std::optional<QString> folder_problem(const QString& folder, const QString& what)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("%1不存在：%2").arg(what, folder);
    if (!info.isDir())
        return QStringLiteral("%1不是文件夹：%2").arg(what, folder);
    if (!takes_files(folder))
        return QStringLiteral("无法在%1中写入文件：%2").arg(what, folder);
    return std::nullopt;
}

} // namespace

std::optional<QString> output_place_problem(const Options& options)
{
    // A sweep writes each station's files only when given a folder.
    if (!options.output_dir.isEmpty()) {
        if (!QFileInfo(options.output_dir).isDir() && !QDir().mkpath(options.output_dir))
            return QStringLiteral("无法创建输出文件夹%1").arg(options.output_dir);
        if (const auto problem = folder_problem(options.output_dir, QStringLiteral("输出文件夹")))
            return problem;
    }
    if (options.combined_file.isEmpty())
        return std::nullopt;
    const QFileInfo combined(options.combined_file);
    if (combined.isDir())
        return QStringLiteral("合并工作簿的位置是一个文件夹：%1").arg(options.combined_file);
    return folder_problem(combined.absolutePath(), QStringLiteral("合并工作簿所在的文件夹"));
}

} // namespace ostrel::cli
