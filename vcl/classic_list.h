// The list box behind the layer's list controls (the list box and the file list): a
// single-selection list that acts as the classic list box does. Nothing is marked until the
// user picks a line (taking the focus by keyboard marks none); once a line is selected it
// stays selected: Ctrl+click or Ctrl+Space cannot clear it, nor can a click in the empty part
// below the last line; only the left button selects or double clicks.
#pragma once

#include <QListWidget>

#include <functional>

namespace vcl {

class ClassicList : public QListWidget {
public:
    ClassicList();

    // Runs at every change of the selected line that the user makes, by mouse or keyboard.
    std::function<void()> onSelectionChange;

    // The selected line, from 0; -1 when none is.
    int SelectedRow() const;
    // Selects a line (-1: none) as the program does; onSelectionChange does not run.
    void SelectRow(int row);
    // Removes every line, as the program does; onSelectionChange does not run.
    void ClearLines();
    // After the program has filled the list: no line is selected or marked as current.
    void Unmark();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void SelectionChanged();
    bool OnALine(const QMouseEvent* event) const;
    int reported_ = -1;
    bool quiet_ = false;
};

} // namespace vcl
