/*
 * Maps the grid's selected index onto the view's current index: reading gives its column, and
 * setting moves to that column within the current row.
 */
#pragma once

#include <QTableView>

// The platform's plain data grid. Its selected column is the current cell's column.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget *parent = nullptr) : QTableView(parent)
    {
        setSelectionBehavior(QAbstractItemView::SelectItems);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }

    int ColumnCount() const { return model() ? model()->columnCount() : 0; }
    // With no current cell, the selected index reads as 0.
    int SelectedIndex() const { return currentIndex().isValid() ? currentIndex().column() : 0; }
    void SetSelectedIndex(int column)
    {
        if (!model())
            return;
        // With no current cell, the move goes to row 0.
        const int row = currentIndex().isValid() ? currentIndex().row() : 0;
        setCurrentIndex(model()->index(row, column));
    }
};
