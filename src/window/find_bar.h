// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <optional>

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace ostrel {

// The bar under the table that narrows it to the rows holding a text and of the chosen train types. Hidden until
// opened; closing it clears it, so the table shows every row again.
class FindBar : public QWidget {
    Q_OBJECT
public:
    // focus_after_close gets the keyboard focus when the bar closes while it had it.
    FindBar(QWidget* focus_after_close, QWidget* parent);

    // Shows the bar and puts the cursor in its field, the text selected so typing replaces it.
    void open();
    // Hides the bar, empties the field and switches every type back on.
    void close_bar();

    // Shows the bar narrowed to the trains counted in one hour of the day (as the profile counts them), or to every
    // hour again.
    void show_hour(std::optional<int> hour);
    std::optional<int> hour() const { return hour_; }

    // Whether the bar narrows the table at all.
    bool filtering() const;
    // Whether a row with these cells (the table's columns, type second) passes.
    bool matches(const QStringList& cells) const;

    QLineEdit* field = nullptr;
    // 始发车, 终到车, 过路车.
    std::array<QCheckBox*, 3> type_toggles{};
    QToolButton* close_button = nullptr;
    // "08时 ✕" while the bar keeps one hour; a press lets every hour through again.
    QToolButton* hour_button = nullptr;

signals:
    // The text or a toggle changed, or the bar was closed.
    void changed();

private:
    bool type_shown(const QString& type) const;
    bool hour_shown(const QStringList& cells) const;

    QWidget* focus_after_close_;
    std::array<QString, 3> type_names_;
    std::optional<int> hour_;
};

} // namespace ostrel
