/*
 * Lays out a table view whose columns belong to bands. A column is shown only when it is visible
 * and its band index names an existing band. Screen order, widths and band caption rectangles all
 * come from the per-band lists of shown columns. Widths are worked out in two stages: first the
 * bands, then each band's width split among its columns.
 */
#include "TcxGridDBBandedTableView.h"

#include "TcxGridPainters.h"
#include "cxGridUtils.h"

#include <QHeaderView>
#include <algorithm>

TcxGridDBBandedTableView::TcxGridDBBandedTableView(QWidget *parent) : TcxGridDBTableView(parent) {}

TcxGridBand *TcxGridDBBandedTableView::AddBand(const QString &caption, int width)
{
    auto *band = new TcxGridBand(this);
    bands_.append(band);
    // The band is already listed, so the lock holds the layouts of both setters until EndUpdate
    // lays out once.
    BeginUpdate();
    band->SetCaption(caption);
    band->SetWidth(width);
    EndUpdate();
    return band;
}

TcxGridDBBandedColumn *TcxGridDBBandedTableView::CreateColumn()
{
    auto *column = new TcxGridDBBandedColumn(this);
    addColumn(column);
    return column;
}

bool TcxGridDBBandedTableView::ColumnShown(int index) const
{
    const TcxGridDBBandedColumn *column = Columns(index);
    return column->Visible() && column->BandIndex() >= 0 && column->BandIndex() < bands_.size();
}

QVector<int> TcxGridDBBandedTableView::shownColumnsOf(int band) const
{
    QVector<int> out;
    for (int i = 0; i < ColumnCount(); ++i)
        if (ColumnShown(i) && Columns(i)->BandIndex() == band)
            out << i;
    return out;
}

// Band by band; within a band in column order. Columns not shown go last.
QVector<int> TcxGridDBBandedTableView::ScreenOrder() const
{
    QVector<int> order;
    for (int b = 0; b < bands_.size(); ++b)
        order += shownColumnsOf(b);
    // Hidden columns and columns of no existing band are appended in index order, so every index
    // still gets a header position.
    for (int i = 0; i < ColumnCount(); ++i)
        if (!order.contains(i))
            order << i;
    return order;
}

QVector<int> TcxGridDBBandedTableView::LayoutWidths(int available) const
{
    QVector<int> widths(ColumnCount(), 0);
    QVector<int> occupied; // bands with a column to show
    QVector<int> bandDesigned;
    for (int b = 0; b < bands_.size(); ++b) {
        const QVector<int> columns = shownColumnsOf(b);
        if (columns.isEmpty())
            continue;
        int sum = 0;
        for (int c : columns)
            sum += Columns(c)->Width();
        occupied << b;
        // A band with width 0 takes the sum of its shown columns' widths; for example, columns of
        // 60 and 40 give 100.
        bandDesigned << (bands_[b]->Width() > 0 ? bands_[b]->Width() : sum);
    }
    // Band widths are scaled to the available width only with fit-to-width; otherwise they stay as
    // designed and may be wider than the viewport.
    const QVector<int> bandActual = OptionsView.ColumnAutoWidth ? cxScaleWidths(bandDesigned, available) : bandDesigned;
    // Empty bands were skipped, so occupied and bandActual line up by k, not by band index.
    for (int k = 0; k < occupied.size(); ++k) {
        const QVector<int> columns = shownColumnsOf(occupied[k]);
        QVector<int> designed;
        for (int c : columns)
            designed << Columns(c)->Width();
        // The band's actual width is shared among its shown columns by cxScaleWidths, against
        // their designed widths.
        const QVector<int> shared = cxScaleWidths(designed, bandActual[k]);
        for (int j = 0; j < columns.size(); ++j)
            widths[columns[j]] = shared[j];
    }
    return widths;
}

QRect TcxGridDBBandedTableView::BandRect(int band) const
{
    const QVector<int> columns = shownColumnsOf(band);
    if (columns.isEmpty())
        return {};
    const QHeaderView *header = Header();
    // Sections can be moved, so the band spans from the leftmost section start to the rightmost
    // section end. These positions are viewport coordinates and follow horizontal scrolling.
    int left = INT_MAX, right = INT_MIN;
    for (int c : columns) {
        const int x = header->sectionViewportPosition(c);
        left = std::min(left, x);
        right = std::max(right, x + header->sectionSize(c));
    }
    // The band row is one header row high, starting at y 0.
    return QRect(left, 0, right - left, HeaderRowHeight());
}

void TcxGridDBBandedTableView::PaintBands(QPainter *painter, const TcxGridHeader *header) const
{
    const TcxStyle *style = Style(QStringLiteral("BandHeader"));
    for (int b = 0; b < bands_.size(); ++b) {
        const QRect r = BandRect(b);
        // A band with no shown column gives an empty rect and is not painted.
        if (!r.isEmpty())
            cxPaintHeaderCell(painter, r, bands_[b]->Caption(), Qt::AlignCenter, style, header);
    }
}
