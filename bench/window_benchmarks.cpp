// SPDX-License-Identifier: MIT
#include "bench_fixtures.h"

#include "model/qt_text.h"
#include "window/find_bar.h"
#include "window/ostrel.h"
#include "window/train_list.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <stdexcept>

namespace ostrel::bench {

namespace {

// The real window, shown, as the user has it when a query comes back.
struct ShownWindow {
    ShownWindow() : window(&root)
    {
        root.show();
        settle();
    }
    // Runs the layout and painting that a change to the widgets queued, as the event loop would next.
    static void settle() { QApplication::processEvents(); }

    QWidget root;
    Ostrel window;
};

void fill_view(benchmark::State& state, int trains)
{
    const std::vector<TrainRecord>& records = page_records(trains);
    ShownWindow shown;
    for (auto _ : state) {
        state.PauseTiming();
        shown.window.tree->show_records({}, {});
        shown.window.info_text->clear();
        ShownWindow::settle();
        state.ResumeTiming();
        shown.window.display_schedule_data(records);
        ShownWindow::settle();
    }
    if (shown.window.tree->shown_count() != trains)
        throw std::runtime_error("the view holds the wrong number of rows");
}

// Each round starts from page order, as after a query, and sorts ascending by one heading.
void sort_view(benchmark::State& state, int column, int trains)
{
    const std::vector<TrainRecord>& records = page_records(trains);
    ShownWindow shown;
    TrainList* tree = shown.window.tree;
    const QString heading = qt_text(view_columns[static_cast<std::size_t>(column)]);
    for (auto _ : state) {
        state.PauseTiming();
        shown.window.display_schedule_data(records);
        ShownWindow::settle();
        state.ResumeTiming();
        shown.window.sort_treeview(tree, heading, false);
        ShownWindow::settle();
    }
    if (tree->shown_count() != trains)
        throw std::runtime_error("the sort lost rows");
}

// One keystroke in the find bar: the refilter of every row it triggers, plus the relayout and repaint. The round
// types a train number letter by letter, then deletes it again, so narrowing and widening both count.
void refilter_view(benchmark::State& state, int trains)
{
    ShownWindow shown;
    shown.window.display_schedule_data(page_records(trains));
    shown.window.open_find_bar();
    ShownWindow::settle();
    QLineEdit* field = shown.window.find_bar->field;
    const QStringList keystrokes = {"G", "G1", "G12", "G1", "G", ""};
    qsizetype next = 0;
    for (auto _ : state) {
        field->setText(keystrokes[next]);
        ShownWindow::settle();
        next = (next + 1) % keystrokes.size();
    }
    // The last keystroke left the filter right: a shown row holds the query in some cell, a hidden one nowhere.
    field->setText(QStringLiteral("G1"));
    const auto holding = [](const QList<QStringList>& rows) {
        return std::count_if(rows.begin(), rows.end(), [](const QStringList& row) {
            return std::any_of(row.begin(), row.end(), [](const QString& cell) {
                return cell.contains(QStringLiteral("G1"), Qt::CaseInsensitive);
            });
        });
    };
    const QList<QStringList> shown_rows = shown.window.tree->shown_rows();
    const QList<QStringList> every_row = shown.window.tree->rows_in_order();
    if (holding(shown_rows) != shown_rows.size() || holding(every_row) != shown_rows.size())
        throw std::runtime_error("the filter shows or hides the wrong rows");
    if (every_row.size() != trains)
        throw std::runtime_error("the filter lost rows");
}

} // namespace

void register_window_benchmarks(const std::vector<int>& train_counts)
{
    for (const int trains : train_counts) {
        register_checked("fill_view/" + std::to_string(trains), fill_view, trains);
        register_checked("refilter_view/" + std::to_string(trains), refilter_view, trains);
    }
    const int largest = *std::max_element(train_counts.begin(), train_counts.end());
    for (int column = 0; column < kColumnCount; ++column) {
        register_checked(
            "sort_view/" + std::to_string(column) + "/" + std::to_string(largest),
            [column](auto& state, int n) { sort_view(state, column, n); }, largest);
    }
}

} // namespace ostrel::bench
