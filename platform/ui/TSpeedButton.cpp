/*
 * Sets up the tool-bar button's fixed look and routes a user click to OnClick through
 * DispatchEvent; Click() calls OnClick directly, and only while enabled.
 */
#include "TSpeedButton.h"

TSpeedButton::TSpeedButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Clicking it leaves keyboard focus on the control being edited.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // 38 pixels high: room for the caption below the 16-pixel icon.
    setFixedSize(65, 26 + 12);
    setIconSize(QSize(16, 16));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    f.setBold(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128)); // navy
    setPalette(p);
    connect(this, &QToolButton::clicked, this, [this] {
        if (OnClick)
            DispatchEvent(this, [this] { OnClick(this); });
    });
}

void TSpeedButton::Click()
{
    if (isEnabled() && OnClick)
        OnClick(this);
}
