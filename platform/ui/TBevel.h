#pragma once

#include <QPainter>
#include <QWidget>

// A bottom-line bevel: a grey line with a white one under it, along the bottom
// of its place (the tool bar's underline).
class TBevel : public QWidget {
    Q_OBJECT
public:
    explicit TBevel(QWidget *parent = nullptr) : QWidget(parent) { setFixedHeight(3); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QColor(128, 128, 128));
        p.drawLine(0, height() - 2, width(), height() - 2);
        p.setPen(Qt::white);
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
};
