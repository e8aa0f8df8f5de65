#pragma once

#include <QColor>
#include <QFrame>

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// A plain container; aligned panels stack at the edge of their parent's layout.
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget *parent = nullptr);

    void SetColor(const QColor &color);
    void SetBevel(bool raised); // false: no bevel
    TAlign Align = TAlign::alNone;
};
