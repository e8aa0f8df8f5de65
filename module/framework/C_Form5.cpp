/*
 * Turns the template into a resizable single-purpose screen: an "&Sair" tool button that closes
 * the form, a popup menu whose Esc item clicks that button, and a form key handler that passes
 * every key to EnterAvanca. The constructor wires each handler before calling FormCreate, and
 * Translate may be called again to replace the language binding.
 */
#include "C_Form5.h"

#include "EnterAvanca.h"
#include "TApplication.h"

#include <QCoreApplication>
#include <QStyle>

TF_Single_Form5::TF_Single_Form5(QObject *owner)
    : TF_Global_Form5(owner), B_Sair(new TSpeedButton(ToolBar1)), PopupMenu3(new TPopupMenu(this))
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    setMinimumSize(0, 0);
    // The base pinned minimum and maximum to 398 x 210 with setFixedSize; lifting both bounds
    // makes this screen resizable.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); // sizeable
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    KeyPreview = true;

    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->SetCaption(QStringLiteral("&Sair"));
    B_Sair->SetHint(QStringLiteral("Fechar a tela"));
    B_Sair->SetGlyph(StandardIcon(this, QStyle::SP_DialogCloseButton));
    ToolBar1->Add(B_Sair);
    B_Sair->OnClick = [this](QObject *s) { B_SairClick(s); };

    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->AddItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    // Esc goes through B_Sair's click, so both ways out end in B_SairClick.
    Sair1->OnClick = [this](QObject *s) { Sair1Click(s); };
    PopupMenu3->AttachTo(this);

    OnKeyPress = [this](QObject *s, QChar &key) { FormKeyPress(s, key); };
    OnShow = [this](QObject *s) { FormShow(s); };
    // Called from the constructor, so a descendant's override of FormCreate is not the one that
    // runs here.
    FormCreate(this);
}

TF_Single_Form5::~TF_Single_Form5()
{
    DispatchEvent(this, [this] { FormDestroy(this); });
}

void TF_Single_Form5::Translate(TsiLangDispatcher *dispatcher, const QStringList &contexts)
{
    delete siLang_F_Single_Form5;
    siLang_F_Single_Form5 = new TsiLang(this, dispatcher, contexts + QStringList{QStringLiteral("F_Single_Form5")});
    siLang_F_Single_Form5->setObjectName(QStringLiteral("siLang_F_Single_Form5"));
    siLang_F_Single_Form5->Attach();
}

void TF_Single_Form5::B_SairClick(QObject *) { Close(); }

void TF_Single_Form5::Sair1Click(QObject *) { B_Sair->Click(); }

void TF_Single_Form5::FormCreate(QObject *) { QCoreApplication::processEvents(); }

void TF_Single_Form5::FormKeyPress(QObject *, QChar &Key) { EnterAvanca(this, Key, true); }

void TF_Single_Form5::FormShow(QObject *) {}

void TF_Single_Form5::FormDestroy(QObject *) {}
