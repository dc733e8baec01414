// SPDX-License-Identifier: MIT
#include "support/query_fixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace ostrel::testing {

// Drives the real window as a user would, with the given time and size limits set before any query
// starts.
QueryFixture::QueryFixture(const QString& url, std::chrono::milliseconds deadline, qint64 body_cap) : WindowFixture(url)
{
    window->set_request_limits(deadline, body_cap);
}

bool QueryFixture::query(const QString& name, std::chrono::milliseconds wait)
{
    window->entry_station->setText(name);
    QTest::mouseClick(window->btn_fetch, Qt::LeftButton);
    // The button being enabled again marks the end of the query. The wait runs the event loop, so
    // a server on this thread can answer.
    return QTest::qWaitFor([this] { return window->btn_fetch->isEnabled(); }, int(wait.count()));
}

void QueryFixture::fill_previous()
{
    window->display_schedule_data({TrainRecord{"Z9", "过路车", "甲", "乙", "01:00", "01:02"}});
    window->info_text->setPlainText(QStringLiteral("old report"));
}

} // namespace ostrel::testing
