// SPDX-License-Identifier: MIT
#pragma once

#include "window/sweep_form.h"

#include <QGroupBox>

class QCompleter;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace ostrel {

class ArchiveKeeper;
class DiagramWindow;
class NetworkChangesWindow;
class RouteWindow;

// The part of the sweep window that lists every sweep in the archive: its name, when it began, when it finished or
// how far it got, its stations read, failed and left, and who runs it now. From the sweep chosen: 继续, a train's
// route in it by number, 全网变化… against the sweep before it, and 删除扫描, which keeps the reads it stored.
class SweepsList : public QGroupBox {
    Q_OBJECT
public:
    SweepsList(ArchiveKeeper& archive, QString archive_path, QWidget* parent = nullptr);

    // Read again from the archive; `error` says why it could not be.
    const std::vector<SweepRow>& refresh(QString& error);
    const std::vector<SweepRow>& rows() const { return rows_; }
    // The last begun of the sweeps stopped before their end that nobody runs now.
    std::optional<SweepRow> interrupted() const;
    // Selects the row of the sweep named so.
    void select(const QString& name);
    std::optional<SweepRow> selected() const;
    // The row of the sweep this window runs, kept up with it between two reads of the archive.
    void show_progress(const QString& name, const SweepFigures& figures);

    RouteWindow* open_route(const QString& train_no);
    NetworkChangesWindow* open_network_changes();
    // 运行图… of a line, from the chosen sweep's reads.
    DiagramWindow* open_diagram();
    // Asks first; false when not deleted.
    bool delete_selected();

signals:
    void resume_requested(const QString& name);
    void changed(const std::vector<SweepRow>& rows);
    void problem(const QString& message);

private:
    void show_rows();
    void selection_changed();
    void load_train_numbers();

    ArchiveKeeper& archive_;
    QString archive_path_;
    std::vector<SweepRow> rows_;
    QTreeWidget* table_ = nullptr;
    QPushButton* resume_ = nullptr;
    QLineEdit* train_no_ = nullptr;
    QCompleter* train_completer_ = nullptr;
    qint64 numbers_of_ = 0; // the sweep whose train numbers the completer offers
    QPushButton* route_ = nullptr;
    QPushButton* network_ = nullptr;
    QPushButton* diagram_ = nullptr;
    QPushButton* delete_ = nullptr;
};

} // namespace ostrel
