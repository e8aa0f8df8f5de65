#pragma once

#include "TcxGridDBTableView.h"

#include <QRect>

// A table view whose columns stand in bands: a row of band captions over the
// column captions, each band as wide as its columns together. With
// fit-to-width the bands share the view's width in proportion to their widths.
class TcxGridDBBandedTableView : public TcxGridDBTableView {
    Q_OBJECT
public:
    explicit TcxGridDBBandedTableView(QWidget *parent = nullptr);

    // Bands, left to right.
    TcxGridBand *AddBand(const QString &caption = {}, int width = 0);
    int BandCount() const { return int(bands_.size()); }
    TcxGridBand *Bands(int i) const { return bands_.at(i); }

    // A column of band 0 until moved (SetBandIndex); a column whose band does
    // not exist is not shown.
    TcxGridDBBandedColumn *CreateColumn();
    TcxGridDBBandedColumn *Columns(int i) const
    {
        return static_cast<TcxGridDBBandedColumn *>(TcxGridDBTableView::Columns(i));
    }

    // The band's caption cell in the header's viewport coordinates; empty when
    // none of its columns is shown.
    QRect BandRect(int band) const;

    int BandRowCount() const override { return bands_.isEmpty() ? 0 : 1; }
    void PaintBands(QPainter *painter, const TcxGridHeader *header) const override;

protected:
    bool ColumnShown(int index) const override;
    QVector<int> ScreenOrder() const override;
    QVector<int> LayoutWidths(int available) const override;
    bool SectionsResizable() const override { return false; }

private:
    QVector<int> shownColumnsOf(int band) const;
    QVector<TcxGridBand *> bands_;
};
