/*
 * Builds the framework's template form at a fixed 398 x 210: a white tool-bar panel stacking a
 * 5-pixel strip, ToolBar1 and a bevel, above a client widget that takes the rest.
 */
#include "C_Global_Form5.h"

TF_Global_Form5::TF_Global_Form5(QObject *owner)
    : TForm(owner),
      Panel_ToolBar(new TPanel(this)),
      Panel_TopToolBar(new TPanel(Panel_ToolBar)),
      ToolBar1(new TToolBar(Panel_ToolBar)),
      Panel_Separator_1(new TPanel(ToolBar1)),
      Bevel_Panel(new TBevel(Panel_ToolBar)),
      client_(new QWidget(this))
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    SetCaption(QStringLiteral("<Inserir um Título>"));
    // Sets minimum and maximum alike; a resizable descendant has to lift both.
    setFixedSize(398, 210); // single border: not resizable
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);

    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->Align = TAlign::alTop;
    Panel_ToolBar->setFixedHeight(37 + 12); // room for the caption under the picture
    Panel_ToolBar->SetColor(Qt::white);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(5);
    Panel_TopToolBar->SetColor(Qt::white);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedWidth(1);
    Panel_Separator_1->SetColor(Qt::white);
    // A 1-pixel white panel as the tool bar's first item, ahead of any button a descendant adds.
    ToolBar1->Add(Panel_Separator_1);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));

    auto *bar = new QVBoxLayout(Panel_ToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(Panel_TopToolBar);
    // Stretch 1: the tool bar gets the panel's 49 pixels left over by the strip and the bevel.
    bar->addWidget(ToolBar1, 1);
    bar->addWidget(Bevel_Panel);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(Panel_ToolBar);
    // Stretch 1 gives the client area all height below the tool-bar panel.
    page->addWidget(client_, 1);
    client_->setObjectName(QStringLiteral("ClientArea"));
}
