/*
 * Shows a generated report in a maximized, modal preview window and drives the viewer from a tool
 * bar, a page box and a popup menu. The constructor stacks the tool bar, the viewer and a status
 * line, then wires every button, menu item and viewer event to a handler. The viewer takes no
 * focus, so the page box (NumEdit1) is the window's keyboard centre. Its first focus on each show
 * prints the report to the viewer's devices. Its key handler scrolls or turns pages in the viewer,
 * and its value follows the viewer's current page. The Executed_ flag, reset in FormShow, limits
 * that print to one per showing.
 */
#include "U_Preview.h"
#include "TApplication.h"

#include "Exception.h"
#include "FormatSettings.h"
#include "NumEdit.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TPopupMenu.h"
#include "TRpReport.h"
#include "TRpViewer.h"
#include "TSpeedButton.h"
#include "TToolBar.h"

#include <QComboBox>
#include <QFrame>
#include <QStyle>
#include <QVBoxLayout>

TF_Preview *F_Preview = nullptr;

namespace {

// A text that is not a whole number where one is needed.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The platform's default float formatting: up to 15 significant digits.
QString FloatToStr(long double value)
{
    // Formats with up to 15 significant digits and then swaps the dot for the locale's decimal
    // separator, so 3 becomes "3" and 2.5 becomes "2,5" under a comma locale.
    QString text = QString::number(double(value), 'g', 15);
    return text.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
}

int StrToInt(const QString &text)
{
    bool ok = false;
    // Blanks around the text are ignored, so " 12 " gives 12; "2,5", an empty text or anything
    // beyond the int range fails and raises EConvertError with the text quoted.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    return value;
}

QFont msSansSerif(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Navy, centred caption used as the title of each lowered tool-bar panel.
TLabel *navyCaption(const QString &text, QWidget *parent)
{
    auto *label = new TLabel(text, parent);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(p);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Fixed-size sunken panel framing one group of tool-bar controls.
TPanel *loweredPanel(const QString &name, int width, int height, QWidget *parent)
{
    auto *panel = new TPanel(parent);
    panel->setObjectName(name);
    panel->setFixedSize(width, height);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    return panel;
}

// The zoom list, in order, and what each item sets on the viewer.
struct ZoomChoice {
    const char *text;
    TRpZoomSetting setting;
    int percentage;
};
// The combo box lists these texts in this order, and AdrockComboBox1Change finds the chosen entry
// again by comparing texts, so two entries must not share a text. Index 0 is page width, the
// viewer's starting zoom.
constexpr ZoomChoice kZoomChoices[] = {
    {"Largura da Página", TRpZoomSetting::zsPageWidth, 0},
    {"Página Inteira", TRpZoomSetting::zsWholePage, 0},
    {"Tamanho Normal", TRpZoomSetting::zsPercentage, 100},
    {"10%", TRpZoomSetting::zsPercentage, 10},
    {"25%", TRpZoomSetting::zsPercentage, 25},
    {"50%", TRpZoomSetting::zsPercentage, 50},
    {"75%", TRpZoomSetting::zsPercentage, 75},
    {"100%", TRpZoomSetting::zsPercentage, 100},
    {"150%", TRpZoomSetting::zsPercentage, 150},
};

} // namespace

TF_Preview::TF_Preview(QObject *owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_Preview"));
    SetCaption(QStringLiteral("Visualização"));
    SetClientSize(979, 692);
    setFont(msSansSerif(11));

    // Vertical stack without margins: tool bar, its edge line, the viewer, the status line.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    buildToolBar();
    column->addWidget(ToolBar1);
    auto *edge = new QFrame(this); // the tool bar's bottom edge
    edge->setFrameShape(QFrame::HLine);
    edge->setFrameShadow(QFrame::Sunken);
    column->addWidget(edge);

    ppViewer1 = new TRpViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setFocusPolicy(Qt::NoFocus); // keys go to the page box
    ppViewer1->DeadSpace = 30;
    ppViewer1->PageColor = palette().color(QPalette::Base);
    ppViewer1->SetZoomSetting(TRpZoomSetting::zsPageWidth);
    // The viewer reports page and status changes back so the page box and status label stay in
    // step.
    ppViewer1->OnPageChange = [this](QObject *s) { ppViewer1PageChange(s); };
    ppViewer1->OnStatusChange = [this](QObject *s) { ppViewer1StatusChange(s); };
    // Stretch factor 1 gives the viewer all height left over by the fixed-height tool bar and
    // status panel.
    column->addWidget(ppViewer1, 1);

    Panel1 = new TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    auto *statusRow = new QHBoxLayout(Panel1);
    statusRow->setContentsMargins(4, 0, 4, 0);
    L_Status = new TLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setFont(msSansSerif(11, true));
    QPalette black = L_Status->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(black);
    statusRow->addWidget(L_Status);
    column->addWidget(Panel1);

    buildMenu();
    // FormShow resets the print flag and focuses the page box, which is what starts the report.
    OnShow = [this](QObject *s) { FormShow(s); };
}

void TF_Preview::buildToolBar()
{
    ToolBar1 = new TToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);

    // Builds one captioned 65 by 50 tool-bar button with a standard style icon and appends it to
    // ToolBar1 in call order.
    const auto toolButton = [this](const QString &name, const QString &caption, const QString &hint,
                                   QStyle::StandardPixmap icon) {
        auto *b = new TSpeedButton(ToolBar1);
        b->setObjectName(name);
        b->SetCaption(caption);
        b->SetHint(hint);
        b->SetGlyph(StandardIcon(this, icon));
        b->setIconSize(QSize(29, 20));
        b->setFixedSize(65, 50);
        ToolBar1->Add(b);
        return b;
    };
    B_Sair = toolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                        QStyle::SP_DialogCloseButton);
    B_Imprime = toolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                           QStringLiteral("Imprimir o relatório"), QStyle::SP_FileDialogContentsView);
    B_Sair->OnClick = [this](QObject *s) { B_SairClick(s); };
    B_Imprime->OnClick = [this](QObject *s) { B_ImprimeClick(s); };

    // An 8 pixel gap between the buttons and the navigation and zoom panels.
    ToolButton7 = new QWidget(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFixedWidth(8);
    ToolBar1->Add(ToolButton7);

    Panel4 = new TPanel(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedSize(543, 50);
    auto *panels = new QHBoxLayout(Panel4);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(2);
    ToolBar1->Add(Panel4);

    // Page navigation: first, prior, the page box, next, last.
    Panel2 = loweredPanel(QStringLiteral("Panel2"), 155, 49, Panel4);
    panels->addWidget(Panel2);
    auto *navigation = new QVBoxLayout(Panel2);
    navigation->setContentsMargins(2, 1, 2, 1);
    navigation->setSpacing(1);
    Label2 = navyCaption(QStringLiteral("Paginação"), Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    navigation->addWidget(Label2);
    auto *pageRow = new QHBoxLayout;
    pageRow->setSpacing(0);
    navigation->addLayout(pageRow);
    // Icon-only 25 by 25 navigation buttons; they are added to the row later so the page box can
    // sit between prior and next.
    const auto pageButton = [this](const QString &name, const QString &hint, QStyle::StandardPixmap icon) {
        auto *b = new TSpeedButton(Panel2);
        b->setObjectName(name);
        b->SetHint(hint);
        b->SetGlyph(StandardIcon(this, icon));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIconSize(QSize(16, 15));
        b->setFixedSize(25, 25);
        return b;
    };
    SpeedButton3 = pageButton(QStringLiteral("SpeedButton3"), QStringLiteral("Primeira página"),
                              QStyle::SP_MediaSkipBackward);
    SpeedButton4 = pageButton(QStringLiteral("SpeedButton4"), QStringLiteral("Página anterior"),
                              QStyle::SP_MediaSeekBackward);
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setFixedSize(34, 24);
    NumEdit1->SetAlignment(TNumEdit::taCenter);
    NumEdit1->SetDecimals(0);
    NumEdit1->SetShowSeparator(true);
    NumEdit1->setFont(msSansSerif(13, true));
    NumEdit1->SetValue(1);
    // Entering the page box prints the report once per showing, leaving it jumps to the typed
    // page, and its keys steer the viewer.
    NumEdit1->OnEnter = [this](QObject *s) { NumEdit1Enter(s); };
    NumEdit1->OnExit = [this](QObject *s) { NumEdit1Exit(s); };
    NumEdit1->OnKeyDown = [this](QObject *s, int &key, Qt::KeyboardModifiers shift) { NumEdit1KeyDown(s, key, shift); };
    SpeedButton5 = pageButton(QStringLiteral("SpeedButton5"), QStringLiteral("Próxima página"),
                              QStyle::SP_MediaSeekForward);
    SpeedButton6 = pageButton(QStringLiteral("SpeedButton6"), QStringLiteral("Última página"),
                              QStyle::SP_MediaSkipForward);
    for (QWidget *w :
         {static_cast<QWidget *>(SpeedButton3), static_cast<QWidget *>(SpeedButton4), static_cast<QWidget *>(NumEdit1),
          static_cast<QWidget *>(SpeedButton5), static_cast<QWidget *>(SpeedButton6)})
        pageRow->addWidget(w);
    SpeedButton3->OnClick = [this](QObject *s) { SpeedButton3Click(s); };
    SpeedButton4->OnClick = [this](QObject *s) { SpeedButton4Click(s); };
    SpeedButton5->OnClick = [this](QObject *s) { SpeedButton5Click(s); };
    SpeedButton6->OnClick = [this](QObject *s) { SpeedButton6Click(s); };

    // Zoom.
    Panel3 = loweredPanel(QStringLiteral("Panel3"), 138, 49, Panel4);
    panels->addWidget(Panel3);
    // The stretch after the zoom panel keeps both panels packed to the left of the 543 pixel
    // container.
    panels->addStretch(1);
    auto *zoom = new QVBoxLayout(Panel3);
    zoom->setContentsMargins(6, 1, 6, 1);
    zoom->setSpacing(1);
    Label3 = navyCaption(QStringLiteral("Zoom"), Panel3);
    Label3->setObjectName(QStringLiteral("Label3"));
    zoom->addWidget(Label3);
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    AdrockComboBox1->setFixedWidth(124);
    for (const ZoomChoice &choice : kZoomChoices)
        AdrockComboBox1->addItem(QString::fromUtf8(choice.text));
    // Any index change, from the user or from code, routes through DispatchEvent to
    // AdrockComboBox1Change, except while FormShow blocks the signals.
    connect(AdrockComboBox1, &QComboBox::currentIndexChanged, this,
            [this] { DispatchEvent(AdrockComboBox1, [this] { AdrockComboBox1Change(AdrockComboBox1); }); });
    zoom->addWidget(AdrockComboBox1);

    QWidget::setTabOrder(NumEdit1, AdrockComboBox1); // the page box comes first
}

void TF_Preview::buildMenu()
{
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = PopupMenu1->AddItem(QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                                   QKeySequence(Qt::CTRL | Qt::Key_P));
    N1 = PopupMenu1->AddItem(QStringLiteral("N1"), QStringLiteral("-"));
    N1->setSeparator(true);
    Irparapgina1 = PopupMenu1->AddItem(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                                       QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = PopupMenu1->AddItem(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    N3 = PopupMenu1->AddItem(QStringLiteral("N3"), QStringLiteral("-"));
    N3->setSeparator(true);
    Sair1 = PopupMenu1->AddItem(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    Imprime1->OnClick = [this](QObject *s) { Imprime1Click(s); };
    Irparapgina1->OnClick = [this](QObject *s) { Irparapgina1Click(s); };
    Zoom1->OnClick = [this](QObject *s) { Zoom1Click(s); };
    Sair1->OnClick = [this](QObject *s) { Sair1Click(s); };
    // The menu's shortcuts (Ctrl+P, Ctrl+G, Ctrl+Z, Esc) act through this window.
    PopupMenu1->AttachTo(this);
}

// The report must be set before ShowModal, since the page box's first focus prints whatever report
// the viewer holds.
void TF_Preview::Execute(TRpReport *Report)
{
    ppViewer1->SetReport(Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    ShowModal();
}

void TF_Preview::FormShow(QObject *)
{
    // Cleared on each show so the next focus of the page box prints the report again.
    Executed_ = false;
    // The viewer already starts at page width: select the item without applying it.
    const QSignalBlocker quiet(AdrockComboBox1);
    AdrockComboBox1->setCurrentIndex(0);
    // This focus fires NumEdit1Enter, which is what prints the report into the viewer.
    NumEdit1->setFocus(Qt::OtherFocusReason); // the first control of the window
}

// Focus comes back to the page box after every zoom change and menu jump; the flag makes only the
// first entry of a showing print.
void TF_Preview::NumEdit1Enter(QObject *)
{
    if (Executed_)
        return;
    Executed_ = true;
    // With no report on the viewer, nothing is printed but the flag stays set.
    if (TRpReport *report = ppViewer1->Report())
        report->PrintToDevices();
}

// The box value goes through text and back to a whole page number; a value that is not a whole
// number in int range raises EConvertError.
void TF_Preview::NumEdit1Exit(QObject *) { ppViewer1->GotoPage(StrToInt(FloatToStr(NumEdit1->Value()))); }

void TF_Preview::NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    // The keypad flag is masked off, so Ctrl with keypad Home or End still counts as Ctrl alone.
    const bool onlyCtrl = (Shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    TRpScrollBar vertical = ppViewer1->VertScrollBar();
    TRpScrollBar horizontal = ppViewer1->HorzScrollBar();
    // Read again at each call, so after a page turn it uses the new page's range; with a range of
    // 1200 and a client height of 700 the bottom is 500.
    const auto bottom = [this] { return ppViewer1->VertScrollBar().Range() - ppViewer1->ClientHeight(); };
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter jumps to the typed page and returns without clearing Key, so the page box still
        // gets the key.
        NumEdit1Exit(Sender);
        return;
    case Qt::Key_PageUp:
        // At the top of a page, PageUp goes to the previous page and shows its bottom; otherwise
        // it scrolls up ten line steps.
        if (vertical.Position() == 0) {
            ppViewer1->PriorPage();
            ppViewer1->VertScrollBar().SetPosition(bottom());
        } else {
            vertical.SetPosition(vertical.Position() - 10 * vertical.Increment());
        }
        break;
    case Qt::Key_PageDown:
        // At or past the bottom, PageDown goes to the next page and shows its top; otherwise it
        // scrolls down ten line steps.
        if (vertical.Position() >= bottom()) {
            ppViewer1->NextPage();
            ppViewer1->VertScrollBar().SetPosition(0);
        } else {
            vertical.SetPosition(vertical.Position() + 10 * vertical.Increment());
        }
        break;
    case Qt::Key_Home:
        // Ctrl alone with Home or End changes page; without it, or with other modifiers, they
        // scroll to the top or bottom of the current page.
        if (onlyCtrl)
            ppViewer1->FirstPage();
        else
            vertical.SetPosition(0);
        break;
    case Qt::Key_End:
        if (onlyCtrl)
            ppViewer1->LastPage();
        else
            vertical.SetPosition(bottom());
        break;
    case Qt::Key_Up:
        vertical.SetPosition(vertical.Position() - vertical.Increment());
        break;
    case Qt::Key_Down:
        vertical.SetPosition(vertical.Position() + vertical.Increment());
        break;
    case Qt::Key_Left:
        horizontal.SetPosition(horizontal.Position() - horizontal.Increment());
        break;
    case Qt::Key_Right:
        horizontal.SetPosition(horizontal.Position() + horizontal.Increment());
        break;
    default:
        return; // the page box's own keys
    }
    Key = 0; // taken by the viewer
}

// Keeps the page box showing the viewer's page, whether it changed by button, key or jump.
void TF_Preview::ppViewer1PageChange(QObject *) { NumEdit1->SetValue(ppViewer1->AbsolutePageNo()); }

void TF_Preview::ppViewer1StatusChange(QObject *) { L_Status->SetCaption(ppViewer1->Status()); }

// An entry whose text matches no choice changes nothing; either way focus returns to the page box,
// which does not print again this showing.
void TF_Preview::AdrockComboBox1Change(QObject *)
{
    const QString text = AdrockComboBox1->currentText();
    for (const ZoomChoice &choice : kZoomChoices) {
        if (text != QString::fromUtf8(choice.text))
            continue;
        if (choice.setting == TRpZoomSetting::zsPercentage)
            ppViewer1->SetZoomPercentage(choice.percentage);
        else
            ppViewer1->SetZoomSetting(choice.setting);
        break;
    }
    SetActiveControl(NumEdit1);
}

void TF_Preview::SpeedButton3Click(QObject *) { ppViewer1->FirstPage(); }
void TF_Preview::SpeedButton4Click(QObject *) { ppViewer1->PriorPage(); }
void TF_Preview::SpeedButton5Click(QObject *) { ppViewer1->NextPage(); }
void TF_Preview::SpeedButton6Click(QObject *) { ppViewer1->LastPage(); }
void TF_Preview::B_ImprimeClick(QObject *) { ppViewer1->Print(); }
void TF_Preview::B_SairClick(QObject *) { Close(); }
// Menu items click their tool-bar buttons, so both paths run the same handler.
void TF_Preview::Imprime1Click(QObject *) { B_Imprime->Click(); }
void TF_Preview::Irparapgina1Click(QObject *) { SetActiveControl(NumEdit1); }
void TF_Preview::Zoom1Click(QObject *) { SetActiveControl(AdrockComboBox1); }
void TF_Preview::Sair1Click(QObject *) { B_Sair->Click(); }
