#pragma once

#include "C_Global_Form5.h"
#include "TPopupMenu.h"
#include "TSpeedButton.h"
#include "TsiLang.h"

// A single-purpose screen: the template plus "&Sair" (Esc) and Enter moving to
// the next field.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QObject *owner = nullptr);
    ~TF_Single_Form5() override;

    TSpeedButton *B_Sair;
    TPopupMenu *PopupMenu3;
    TMenuItem *Sair1;
    TsiLang *siLang_F_Single_Form5 = nullptr;

    virtual void B_SairClick(QObject *Sender);
    virtual void Sair1Click(QObject *Sender);
    virtual void FormCreate(QObject *Sender);
    virtual void FormKeyPress(QObject *Sender, QChar &Key);
    virtual void FormShow(QObject *Sender);
    virtual void FormDestroy(QObject *Sender);

    // Puts the form's texts under the language dispatcher; descendants name their
    // own translation context first.
    void Translate(TsiLangDispatcher *dispatcher, const QStringList &contexts = {});
};
