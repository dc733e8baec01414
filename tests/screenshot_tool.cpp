// SPDX-License-Identifier: MIT
// Renders the window as a user sees it after a query, for the README: ostrel-screenshot OUT.png
#include "support/https_server.h"
#include "support/station_page.h"
#include "window/ostrel.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

QByteArray demo_page()
{
    return ostrel::testing::station_page({
        {"G101", "北京南", "上海虹桥", "----", "06:36"},
        {"G5", "北京南", "上海", "----", "07:00"},
        {"D709", "北京", "上海", "----", "19:22"},
        {"G102", "上海虹桥", "北京南", "12:52", "----"},
        {"K1159", "北京西", "南昌", "08:12", "08:20"},
        {"T109", "北京", "上海", "----", "19:33"},
        {"Z281", "北京西", "广州", "10:02", "10:12"},
        {"Z283", "北京西", "广州", "10:02", "10:12"},
        {"G7", "北京南", "上海", "----", "08:00"},
        {"1461", "北京", "上海", "----", "11:55"},
        {"G9", "北京南", "上海", "----", "09:00"},
        {"K1160", "南昌", "北京西", "15:30", "15:38"},
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    ostrel::testing::HttpsServer server;
    server.set_response(ostrel::testing::kSearchPath, ostrel::testing::Response::page(demo_page()));
    QWidget root;
    ostrel::Ostrel window(&root, server.base_url());
    root.show();
    window.entry_station->setText(QStringLiteral("北京"));
    window.btn_fetch->click();
    if (!QTest::qWaitFor([&] { return window.btn_fetch->isEnabled(); }, 10000))
        return 1;
    QTest::qWait(300);
    return root.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
