/*
 * Draws a cell's single-line text from cached static-text layouts keyed by font, width and text;
 * multi-line text goes straight to the painter uncached.
 */
#include "TcxGridTextCache.h"

#include <QPainter>
#include <QRect>

namespace {

bool singleLine(const QString &text)
{
    // Any kind of line or paragraph break makes the text multi-line.
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

} // namespace

void TcxGridTextCache::Draw(QPainter *painter, const QRect &rect, Qt::Alignment alignment, const QString &text)
{
    if (!singleLine(text)) { // laid out by the painter, line by line
        painter->drawText(rect, int(alignment | Qt::AlignVCenter),
                          painter->fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
        return;
    }
    if (lineHeight_ < 0 || painter->font() != font_) { // a font's key and metrics are costly per cell
        font_ = painter->font();
        fontKey_ = font_.key();
        lineHeight_ = painter->fontMetrics().height();
    }
    // The separator keeps the parts apart, so width 12 with text "3a" does not match width 123
    // with text "a".
    const QString key = fontKey_ + QChar(0x1f) + QString::number(rect.width()) + QChar(0x1f) + text;
    QStaticText *line = laidOut_.object(key);
    if (!line) {
        line = new QStaticText(painter->fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
        line->setTextFormat(Qt::PlainText);
        line->prepare(painter->transform(), painter->font());
        // The cache owns the entry and may drop older ones once 4096 are held.
        laidOut_.insert(key, line);
    }
    const qreal width = line->size().width();
    qreal x = rect.left();
    // Right alignment puts the text's right edge on the rect's outer edge: left 0, width 100 and
    // text 40 wide give x 60.
    if (alignment & Qt::AlignRight)
        x = rect.right() + 1 - width;
    else if (alignment & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - width) / 2;
    // Vertical centring uses the font's line height rather than the text's own size.
    const qreal y = rect.top() + (rect.height() - lineHeight_) / 2;
    painter->drawStaticText(QPointF(x, y), *line);
}
