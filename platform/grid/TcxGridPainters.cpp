/*
 * Paints the parts of a grid view: raised header cells, each row's cells, and a footer strip of
 * totals. The header draws each column caption below any band rows the view reports and ignores
 * mouse input over those rows. After the normal sections are drawn, it asks the view to paint the
 * bands on top. The cell painter takes colours from the view's content style for the row and
 * selection state, draws a picture and/or display text from the column's properties, and hands the
 * text to a layout cache. The footer places each summary item under its column, using the header's
 * section geometry mapped from the table's viewport into the footer.
 */
#include "TcxGridPainters.h"

#include "TDataSetModel.h"
#include "TField.h"
#include "TcxGridDBTableView.h"
#include "TcxStyleRepository.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// These helpers fall back to the caller's palette colour or font when there is no style or the
// style leaves that part unset.
QFont styleFont(const TcxStyle *style, const QFont &fallback)
{
    return style && style->AssignsFont ? style->Font : fallback;
}

QColor styleBackground(const TcxStyle *style, const QColor &fallback)
{
    return style && style->Color.isValid() ? style->Color : fallback;
}

QColor styleText(const TcxStyle *style, const QColor &fallback)
{
    return style && style->TextColor.isValid() ? style->TextColor : fallback;
}

} // namespace

void cxPaintHeaderCell(QPainter *painter, const QRect &rect, const QString &text, Qt::Alignment alignment,
                       const TcxStyle *style, const QWidget *widget)
{
    const QPalette &pal = widget->palette();
    // save and restore keep this cell's pen and font from leaking into the rest of the header's
    // painting.
    painter->save();
    painter->fillRect(rect, styleBackground(style, pal.button().color()));
    // Raised edge: light top and left, dark bottom and right.
    painter->setPen(pal.light().color());
    painter->drawLine(rect.topLeft(), rect.topRight());
    painter->drawLine(rect.topLeft(), rect.bottomLeft());
    painter->setPen(pal.dark().color());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->setFont(styleFont(style, widget->font()));
    painter->setPen(styleText(style, pal.windowText().color()));
    // The text is inset 3 pixels at the sides and 1 at top and bottom so it stays clear of the
    // edge lines; a caption that is too long ends in an ellipsis.
    const QRect textRect = rect.adjusted(3, 1, -3, -1);
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
    // Only the horizontal alignment comes from the caller; vertical centring is always added.
    painter->drawText(textRect, int(alignment | Qt::AlignVCenter), shown);
    painter->restore();
}

TcxGridHeader::TcxGridHeader(TcxGridDBTableView *view) : QHeaderView(Qt::Horizontal), view_(view)
{
    // Clickable sections pass header clicks on to the view. Moving is off, so the logical index
    // that paintSection uses as a column index stays in column order.
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionsMovable(false);
    setDefaultAlignment(Qt::AlignCenter);
    setMinimumSectionSize(0); // fit-to-width may make a narrow column narrower still
}

// With one band row and 20-pixel rows this is 20; a view with no band rows reports 0.
int TcxGridHeader::BandRowsHeight() const { return view_->BandRowCount() * view_->HeaderRowHeight(); }

QSize TcxGridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // One row for the captions plus one per band row: with 20-pixel rows and one band row the
    // header is 40 high.
    s.setHeight(view_->HeaderRowHeight() * (1 + view_->BandRowCount()));
    return s;
}

void TcxGridHeader::paintEvent(QPaintEvent *event)
{
    // paintSection leaves the band-row strip empty, and PaintBands fills it afterwards on the
    // viewport, so each band caption spans several sections.
    QHeaderView::paintEvent(event);
    if (view_->BandRowCount() > 0) {
        QPainter painter(viewport());
        view_->PaintBands(&painter, this);
    }
}

void TcxGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // Sections beyond the view's columns are left blank.
    if (logicalIndex < 0 || logicalIndex >= view_->ColumnCount())
        return;
    const TcxGridDBColumn *column = view_->Columns(logicalIndex);
    // The column caption takes only the part of the section below the band rows.
    const QRect cell = rect.adjusted(0, BandRowsHeight(), 0, 0);
    cxPaintHeaderCell(painter, cell, column->HeaderText(), column->HeaderAlignmentHorz(),
                      view_->Style(QStringLiteral("Header")), this);
}

// The band row is not part of any column: no clicks, no resizing from there.
void TcxGridHeader::mousePressEvent(QMouseEvent *event)
{
    if (inBandRow(event->position().toPoint()))
        event->accept();
    else
        QHeaderView::mousePressEvent(event);
}

void TcxGridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (inBandRow(event->position().toPoint()))
        event->accept();
    else
        QHeaderView::mouseReleaseEvent(event);
}

void TcxGridHeader::mouseMoveEvent(QMouseEvent *event)
{
    // Only with no button held: a drag that started on a section, such as a resize, still reaches
    // the base class when it crosses into the band row. Resetting the cursor keeps a resize cursor
    // from staying over the bands.
    if (inBandRow(event->position().toPoint()) && event->buttons() == Qt::NoButton) {
        unsetCursor();
        event->accept();
    } else {
        QHeaderView::mouseMoveEvent(event);
    }
}

void TcxGridHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (inBandRow(event->position().toPoint()))
        event->accept();
    else
        QHeaderView::mouseDoubleClickEvent(event);
}

TcxGridCellPainter::TcxGridCellPainter(TcxGridDBTableView *view) : QStyledItemDelegate(view), view_(view) {}

void TcxGridCellPainter::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    // The row number and the selection state choose the content style; without one, the palette's
    // highlight or base colour fills the cell.
    const TcxStyle *style = view_->ContentStyle(index.row(), selected);
    const QPalette &pal = option.palette;
    painter->save();
    painter->fillRect(option.rect, styleBackground(style, selected ? pal.highlight().color() : pal.base().color()));

    // A column index past the view's columns gets no properties, and its text falls back to the
    // model's display role.
    const TcxGridDBColumn *column = index.column() < view_->ColumnCount() ? view_->Columns(index.column()) : nullptr;
    const TcxCustomEditProperties *props = column ? column->Properties() : nullptr;
    const QVariant value = index.data(TDataSetModel::ValueRole);
    const TField *field = view_->DataController().Model()->FieldOf(index.column());
    QRect textRect = option.rect.adjusted(2, 0, -2, 0);
    // The model's alignment holds unless image-showing properties replace it below.
    Qt::Alignment alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    QString text;
    if (props && props->ShowsImages()) {
        const QImage image = props->ImageFor(value);
        text = props->DisplayText(value, field);
        if (!image.isNull()) {
            // The picture is shrunk to fit the cell. With no text it is centred; otherwise it sits
            // 2 pixels from the left edge, centred vertically, and the text starts 4 pixels after
            // it.
            QRect target(QPoint(), image.size().boundedTo(option.rect.size()));
            if (text.isEmpty())
                target.moveCenter(option.rect.center());
            else
                target.moveTopLeft(QPoint(option.rect.left() + 2, option.rect.center().y() - target.height() / 2));
            painter->drawImage(target, image);
            textRect.setLeft(target.right() + 4);
        }
        // Text shown beside a picture is always left-aligned, whatever the model says.
        alignment = Qt::AlignLeft | Qt::AlignVCenter;
    } else {
        text = props ? props->DisplayText(value, field) : index.data(Qt::DisplayRole).toString();
    }
    // Empty text skips the cache, so no entry is made for it.
    if (!text.isEmpty()) {
        painter->setFont(styleFont(style, option.font));
        painter->setPen(styleText(style, selected ? pal.highlightedText().color() : pal.text().color()));
        texts_.Draw(painter, textRect, alignment, text);
    }
    // The focused cell gets a dotted frame drawn just inside its rectangle, in the style's text
    // colour.
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(styleText(style, pal.text().color()), 1, Qt::DotLine));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

TcxGridFooter::TcxGridFooter(TcxGridDBTableView *view) : QWidget(view), view_(view) {}

QSize TcxGridFooter::sizeHint() const
{
    // One data row's height plus 8 pixels of room, which ItemRect insets by 3 at the top and the
    // bottom.
    return {QWidget::sizeHint().width(), view_->Site()->verticalHeader()->defaultSectionSize() + 8};
}

QRect TcxGridFooter::ItemRect(int item) const
{
    const TcxDataSummary &summary = view_->DataController().Summary();
    const TcxGridDBColumn *column = summary.FooterSummaryItems(item)->Column;
    // An item with no column, or whose column is hidden, gets an empty rectangle, which paintEvent
    // skips.
    if (!column || column->VisibleIndex() < 0)
        return {};
    const QHeaderView *header = view_->Header();
    const int logical = column->Index();
    // Columns are placed by the header, inside the table's viewport.
    const QPoint origin = view_->Site()->viewport()->mapTo(view_, QPoint(0, 0)) - pos();
    // sectionViewportPosition already accounts for horizontal scrolling, so the cells follow a
    // scrolled table. For example, with the viewport at x 2 and a section at 100 that is 80 wide,
    // the cell starts at 103 and is 78 wide.
    const int left = origin.x() + header->sectionViewportPosition(logical);
    return QRect(left + 1, 3, header->sectionSize(logical) - 2, height() - 6);
}

void TcxGridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const TcxStyle *style = view_->Style(QStringLiteral("Footer"));
    painter.fillRect(rect(), styleBackground(style, palette().button().color()));
    painter.setPen(palette().dark().color());
    painter.drawLine(rect().topLeft(), rect().topRight());
    // Only the part of the footer under the table's viewport is painted into, so cells of columns
    // scrolled partly out of view are cut at the viewport's edges.
    const QRect clip = view_->Site()->viewport()->geometry().translated(view_->Site()->mapTo(view_, QPoint(0, 0))
                                                                        - pos());
    painter.setClipRect(QRect(clip.left(), 0, clip.width(), height()));
    painter.setFont(styleFont(style, font()));
    const TcxDataSummary &summary = view_->DataController().Summary();
    for (int i = 0; i < summary.FooterItemCount(); ++i) {
        const QRect cell = ItemRect(i);
        if (cell.isEmpty())
            continue;
        // Sunken cell: dark top and left, light bottom and right.
        painter.setPen(palette().dark().color());
        painter.drawLine(cell.topLeft(), cell.topRight());
        painter.drawLine(cell.topLeft(), cell.bottomLeft());
        painter.setPen(palette().light().color());
        painter.drawLine(cell.bottomLeft(), cell.bottomRight());
        painter.drawLine(cell.topRight(), cell.bottomRight());
        painter.setPen(styleText(style, palette().windowText().color()));
        const QRect textRect = cell.adjusted(3, 0, -3, 0);
        // Totals are right-aligned and end in an ellipsis when the column is too narrow for them.
        painter.drawText(textRect, int(Qt::AlignRight | Qt::AlignVCenter),
                         painter.fontMetrics().elidedText(summary.FooterSummaryText(i), Qt::ElideRight,
                                                          textRect.width()));
    }
}
