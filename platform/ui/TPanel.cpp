/*
 * Gives panels a background colour and an optional raised bevel; new panels start flat.
 */
#include "TPanel.h"

TPanel::TPanel(QWidget *parent) : QFrame(parent) { SetBevel(false); }

void TPanel::SetColor(const QColor &color)
{
    // Without auto-fill the palette's Window colour is never painted.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void TPanel::SetBevel(bool raised)
{
    setFrameShape(raised ? QFrame::Panel : QFrame::NoFrame);
    setFrameShadow(raised ? QFrame::Raised : QFrame::Plain);
}
