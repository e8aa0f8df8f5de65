/*
 * Hosts one table view in a margin-free vertical layout, and only the first level's view is shown.
 * Assigning a view to any level makes the grid check again which view that is and swap it in.
 */
#include "TcxGrid.h"

#include "TcxGridDBTableView.h"

#include <QVBoxLayout>

TcxGridLevel::TcxGridLevel(TcxGrid *grid) : QObject(grid), grid_(grid) {}

void TcxGridLevel::SetGridView(TcxGridDBTableView *view)
{
    view_ = view;
    grid_->showLevels();
}

TcxGrid::TcxGrid(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

TcxGridLevel *TcxGrid::AddLevel()
{
    levels_.append(new TcxGridLevel(this));
    return levels_.back();
}

TcxGridDBTableView *TcxGrid::ActiveView() const { return levels_.isEmpty() ? nullptr : levels_.front()->GridView(); }

void TcxGrid::showLevels()
{
    TcxGridDBTableView *view = ActiveView();
    // Returns early when the first level's view is already shown, so repeated assignments do not
    // add it to the layout again.
    if (view == shown_)
        return;
    if (shown_) {
        layout()->removeWidget(shown_);
        shown_->hide();
    }
    shown_ = view;
    if (view) {
        view->setParent(this);
        layout()->addWidget(view);
        view->show();
    }
}
