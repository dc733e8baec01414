// Renders the window as a user sees it after a query, for the README: ostrel-screenshot OUT.png
#include "support/https_server.h"
#include "window/ostrel.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

QByteArray demo_page()
{
    struct Row {
        const char *no, *start, *end, *arrival, *departure;
    };
    const Row rows[] = {
        {"G101", "北京南", "上海虹桥", "----", "06:36"}, {"G5", "北京南", "上海", "----", "07:00"},
        {"D709", "北京", "上海", "----", "19:22"},       {"G102", "上海虹桥", "北京南", "12:52", "----"},
        {"K1159", "北京西", "南昌", "08:12", "08:20"},   {"T109", "北京", "上海", "----", "19:33"},
        {"Z281", "北京西", "广州", "10:02", "10:12"},    {"Z283", "北京西", "广州", "10:02", "10:12"},
        {"G7", "北京南", "上海", "----", "08:00"},       {"1461", "北京", "上海", "----", "11:55"},
        {"G9", "北京南", "上海", "----", "09:00"},       {"K1160", "南昌", "北京西", "15:30", "15:38"},
    };
    QByteArray html = "<html><body><table><tr><th>车次</th><th>类型</th><th>始发站</th><th>始发时间</th>"
                      "<th>经过站</th><th>到点</th><th>开点</th><th>终到站</th></tr>";
    for (const Row& r : rows)
        html += QByteArray("<tr><td><a href='#'>") + r.no + "</a></td><td>-</td><td>" + r.start +
                "</td><td>-</td><td>-</td><td>" + r.arrival + "</td><td>" + r.departure + "</td><td>" + r.end +
                "</td></tr>";
    return html + "</table></body></html>";
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    ostrel::testing::HttpsServer server;
    server.set_response("/search/station/", ostrel::testing::Response::page(demo_page()));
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
