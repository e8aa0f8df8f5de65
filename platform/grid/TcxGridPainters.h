#pragma once

#include "TcxGridTextCache.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QWidget>

struct TcxStyle;
class TcxGridDBTableView;

// A raised header cell (column or band caption) in a style's colours and font.
void cxPaintHeaderCell(QPainter *painter, const QRect &rect, const QString &text, Qt::Alignment alignment,
                       const TcxStyle *style, const QWidget *widget);

// The column captions; a banded view's band captions ride in a row above them.
class TcxGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TcxGridHeader(TcxGridDBTableView *view);
    int BandRowsHeight() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool inBandRow(const QPoint &pos) const { return pos.y() < BandRowsHeight(); }
    TcxGridDBTableView *view_;
};

// One cell: the style sheet's content, alternate-row and selection colours,
// then the column's text or picture.
class TcxGridCellPainter : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TcxGridCellPainter(TcxGridDBTableView *view);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TcxGridDBTableView *view_;
    mutable TcxGridTextCache texts_;
};

// The strip under the rows with the footer totals, each under its column.
class TcxGridFooter : public QWidget {
    Q_OBJECT
public:
    explicit TcxGridFooter(TcxGridDBTableView *view);
    QSize sizeHint() const override;
    // Where an item's cell is drawn, in this widget's coordinates.
    QRect ItemRect(int item) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TcxGridDBTableView *view_;
};
