// SPDX-License-Identifier: MIT
// The window against the tests' local site, for real_click_test.sh to drive with the real pointer: it says where 读取
// is, when the station list opens and closes, and each request the site receives.
#include "archive/archive.h"
#include "support/https_server.h"
#include "support/station_page.h"
#include "window/ostrel.h"
#include "window/station_completer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// 北京西 read once before, so the archive offers it from the start, as it does to a returning user.
bool store_earlier_read(const QString& path)
{
    QString notice;
    const auto archive = ostrel::Archive::open(path, notice);
    QString error;
    return archive && archive->store({QStringLiteral("北京西"),
                                      QDateTime::currentDateTimeUtc(),
                                      QStringLiteral("file:x"),
                                      "<table></table>",
                                      {}},
                                     error);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString archive = folder.filePath(QStringLiteral("archive.sqlite"));
    qputenv("OSTREL_ARCHIVE", archive.toUtf8());
    if (!store_earlier_read(archive))
        return 1;
    ostrel::testing::HttpsServer server;
    server.set_response(ostrel::testing::kSearchPath, ostrel::testing::Response::page(ostrel::testing::station_page(
                                                          {{"G1", "北京西", "上海", "----", "08:00"}})));
    QWidget root;
    ostrel::Ostrel window(&root, server.base_url());
    root.show();
    if (!QTest::qWaitForWindowExposed(&root))
        return 1;
    root.activateWindow();
    window.entry_station->setFocus();
    const QPoint fetch = window.btn_fetch->mapToGlobal(window.btn_fetch->rect().center());
    say(QStringLiteral("READY %1 %2").arg(fetch.x()).arg(fetch.y()));

    QAbstractItemView* list = window.entry_station->findChild<ostrel::StationCompleter*>()->popup();
    bool was_open = false;
    qsizetype told_requests = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (list->isVisible() != was_open) {
            was_open = list->isVisible();
            say(was_open ? QStringLiteral("LIST OPEN") : QStringLiteral("LIST CLOSED"));
        }
        for (; told_requests < server.requests().size(); ++told_requests)
            say(QStringLiteral("REQUEST ") + QString::fromLatin1(server.requests()[told_requests].target));
    });
    poll.start(20);
    QTimer::singleShot(30000, &app, &QApplication::quit);
    return app.exec();
}
