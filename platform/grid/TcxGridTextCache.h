#pragma once

#include <QCache>
#include <QFont>
#include <QStaticText>
#include <QString>

class QPainter;
class QRect;

// The texts of a grid's cells, laid out once: a list repainted after every
// save draws the same few hundred texts again, and shaping them each time is
// most of what painting a cell costs.
class TcxGridTextCache {
public:
    // Draws one line of `text` in `rect` with the painter's font, cut with "…"
    // where it does not fit, placed by `alignment` (vertically centred).
    void Draw(QPainter *painter, const QRect &rect, Qt::Alignment alignment, const QString &text);

private:
    QCache<QString, QStaticText> laidOut_{4096};
    QFont font_;
    QString fontKey_;
    int lineHeight_ = -1; // none yet
};
