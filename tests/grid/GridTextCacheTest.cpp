#include "TcxGridTextCache.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

const QRect kCell(4, 3, 90, 22);

// Where a drawing left ink on a white image.
QRect inkOf(const QImage &image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

QImage blank()
{
    QImage image(120, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

template <class Draw>
QImage drawn(const QFont &font, Draw draw)
{
    QImage image = blank();
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    draw(p);
    return image;
}

// The way a cell's text was drawn before it was laid out once.
QImage byThePainter(const QFont &font, Qt::Alignment alignment, const QString &text)
{
    return drawn(font, [&](QPainter &p) {
        p.drawText(kCell, int(alignment | Qt::AlignVCenter),
                   p.fontMetrics().elidedText(text, Qt::ElideRight, kCell.width()));
    });
}

QImage byTheCache(TcxGridTextCache &cache, const QFont &font, Qt::Alignment alignment, const QString &text)
{
    return drawn(font, [&](QPainter &p) { cache.Draw(&p, kCell, alignment, text); });
}

} // namespace

// Laid out once, a text lands where the painter put it: same alignment, same
// cut, the vertical centre kept (within a pixel of rounding).
TEST(TcxGridTextCache, DrawsWhereThePainterDrew)
{
    const QFont font(QStringLiteral("Liberation Sans"), 9);
    const struct {
        Qt::Alignment alignment;
        const char *text;
    } cases[] = {
        {Qt::AlignLeft, "ABC-1234"},
        {Qt::AlignRight, "-12,5"},
        {Qt::AlignHCenter, "Sim"},
        {Qt::AlignLeft, "TRANSPORTADORA DE CARGAS REFRIGERADAS DO NORTE LTDA"},
        {Qt::AlignRight, "1234567890123456789012345678901234567890"},
    };
    TcxGridTextCache cache;
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QRect expected = inkOf(byThePainter(font, c.alignment, text));
        for (int time = 0; time < 2; ++time) { // laid out, then from the cache
            const QRect ink = inkOf(byTheCache(cache, font, c.alignment, text));
            ASSERT_FALSE(ink.isEmpty()) << c.text;
            EXPECT_LE(std::abs(ink.left() - expected.left()), 1) << c.text;
            EXPECT_LE(std::abs(ink.right() - expected.right()), 1) << c.text;
            EXPECT_LE(std::abs(ink.center().y() - expected.center().y()), 1) << c.text;
            EXPECT_TRUE(kCell.contains(ink)) << c.text;
        }
    }
}

// The same text in another font or another width is laid out again.
TEST(TcxGridTextCache, AnotherFontOrWidthIsLaidOutAgain)
{
    const QString text = QStringLiteral("Resfriado ok"); // fits the cell in the normal font only
    QFont normal(QStringLiteral("Liberation Sans"), 9);
    QFont large = normal;
    large.setPointSize(16);
    ASSERT_LT(QFontMetrics(normal).horizontalAdvance(text), kCell.width());
    ASSERT_GT(QFontMetrics(large).horizontalAdvance(text), kCell.width());
    TcxGridTextCache cache;
    const int normalWidth = inkOf(byTheCache(cache, normal, Qt::AlignLeft, text)).width();
    const QRect largeInk = inkOf(byTheCache(cache, large, Qt::AlignLeft, text));
    const QRect largeByThePainter = inkOf(byThePainter(large, Qt::AlignLeft, text));
    EXPECT_LE(std::abs(largeInk.width() - largeByThePainter.width()), 1); // cut for the large font
    EXPECT_LE(largeInk.right(), kCell.right());
    EXPECT_EQ(inkOf(byTheCache(cache, normal, Qt::AlignLeft, text)).width(), normalWidth);

    const QRect narrow(4, 3, 30, 22); // the same text, cut for a narrow cell
    const QImage cut = drawn(normal, [&](QPainter &p) { cache.Draw(&p, narrow, Qt::AlignLeft, text); });
    EXPECT_LE(inkOf(cut).right(), narrow.right());
    EXPECT_LT(inkOf(cut).width(), normalWidth);
}

// A text of several lines is left to the painter, which draws every line.
TEST(TcxGridTextCache, SeveralLinesAreDrawnByThePainter)
{
    const QFont font(QStringLiteral("Liberation Sans"), 7);
    const QString text = QStringLiteral("linha um\nlinha dois");
    TcxGridTextCache cache;
    EXPECT_EQ(inkOf(byTheCache(cache, font, Qt::AlignLeft, text)), inkOf(byThePainter(font, Qt::AlignLeft, text)));
}
