#include "vcl/classic_list.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace vcl {

ClassicList::ClassicList() {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SelectionChanged(); });
}

void ClassicList::ClearLines() {
    quiet_ = true;
    clear();
    quiet_ = false;
    reported_ = -1;
}

int ClassicList::SelectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void ClassicList::SelectRow(int row) {
    quiet_ = true;
    if (row < 0 || row >= count())
        Unmark();
    else
        setCurrentRow(row);
    quiet_ = false;
    reported_ = SelectedRow();
}

void ClassicList::Unmark() {
    const bool wasQuiet = quiet_;
    quiet_ = true;
    clearSelection();
    selectionModel()->clearCurrentIndex();
    quiet_ = wasQuiet;
    reported_ = -1;
}

void ClassicList::SelectionChanged() {
    const int now = SelectedRow();
    if (now == reported_)
        return;
    reported_ = now;
    if (!quiet_ && onSelectionChange)
        onSelectionChange();
}

QItemSelectionModel::SelectionFlags ClassicList::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const {
    const auto command = QListWidget::selectionCommand(index, event);
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    return command;
}

// Qt marks the first line as current when the list takes the focus by keyboard; nothing is
// selected then, and the first arrow key must choose the first line, not the second.
void ClassicList::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    if (SelectedRow() < 0 && currentIndex().isValid())
        selectionModel()->clearCurrentIndex();
}

bool ClassicList::OnALine(const QMouseEvent* event) const {
    return indexAt(event->position().toPoint()).isValid();
}

// The list still takes the focus on any click (Qt gives it before the press arrives).
void ClassicList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !OnALine(event)) {
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void ClassicList::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) && !OnALine(event)) {
        event->accept();
        return;
    }
    QListWidget::mouseMoveEvent(event);
}

void ClassicList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

void ClassicList::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !OnALine(event)) {
        event->accept();
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

} // namespace vcl
