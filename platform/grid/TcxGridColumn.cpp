/*
 * Stores each column's and band's settings and asks the owning view for what depends on layout.
 * Every setter stores its value and then calls the view's LayoutChanged. Positions are not stored;
 * they are found by searching the view's lists, so they follow any insertion.
 */
#include "TcxGridColumn.h"

#include "TcxGridDBBandedTableView.h"
#include "TcxGridDBTableView.h"
#include "TDataSet.h"
#include "TField.h"

#include <QHeaderView>
#include <QTableView>

TcxGridDBColumn::TcxGridDBColumn(TcxGridDBTableView *view) : QObject(view), view_(view) {}

TcxGridDBColumn::~TcxGridDBColumn() = default;

int TcxGridDBColumn::Index() const { return view_->indexOfColumn(this); }

int TcxGridDBColumn::VisibleIndex() const
{
    // VisibleColumns walks the view's screen order, so this is the position on screen, not in
    // creation order; each step walks it again.
    for (int i = 0; i < view_->VisibleColumnCount(); ++i)
        if (view_->VisibleColumns(i) == this)
            return i;
    return -1;
}

void TcxGridDBColumn::SetFieldName(const QString &name)
{
    fieldName_ = name;
    Changed();
}

TField *TcxGridDBColumn::Field() const
{
    TDataSet *ds = view_->DataController().DataSet();
    // Gives no field while the dataset is missing or closed, or when no field name is set;
    // FindField may still find none.
    return ds && ds->Active() && !fieldName_.isEmpty() ? ds->FindField(fieldName_) : nullptr;
}

void TcxGridDBColumn::SetCaption(const QString &caption)
{
    caption_ = caption;
    Changed();
}

QString TcxGridDBColumn::HeaderText() const
{
    // The caption comes first, then the field's display label, then the bare field name, so a
    // closed dataset still shows the name.
    if (!caption_.isEmpty())
        return caption_;
    if (TField *f = Field())
        return f->DisplayLabel;
    return fieldName_;
}

void TcxGridDBColumn::SetWidth(int width)
{
    // Negative widths are clamped to 0.
    width_ = qMax(0, width);
    Changed();
}

int TcxGridDBColumn::ActualWidth() const
{
    // A column not shown reports 0. Otherwise this is the header section's current size, which
    // differs from Width once fit-to-width scales it.
    return VisibleIndex() >= 0 ? view_->Site()->horizontalHeader()->sectionSize(Index()) : 0;
}

void TcxGridDBColumn::SetVisible(bool visible)
{
    visible_ = visible;
    Changed();
}

void TcxGridDBColumn::SetHeaderAlignmentHorz(Qt::Alignment alignment)
{
    headerAlignment_ = alignment;
    Changed();
}

void TcxGridDBColumn::setProperties(std::unique_ptr<TcxCustomEditProperties> p)
{
    properties_ = std::move(p);
    Changed();
}

void TcxGridDBColumn::Changed() { view_->LayoutChanged(); }

void TcxGridDBBandedColumn::SetBandIndex(int band)
{
    // Takes effect at the next layout, where a band index outside the view's bands hides the
    // column.
    bandIndex_ = band;
    Changed();
}

TcxGridBand::TcxGridBand(TcxGridDBBandedTableView *view) : QObject(view), view_(view) {}

int TcxGridBand::Index() const
{
    for (int i = 0; i < view_->BandCount(); ++i)
        if (view_->Bands(i) == this)
            return i;
    return -1;
}

void TcxGridBand::SetCaption(const QString &caption)
{
    caption_ = caption;
    changed();
}

void TcxGridBand::SetWidth(int width)
{
    width_ = qMax(0, width);
    changed();
}

void TcxGridBand::changed() { view_->LayoutChanged(); }
