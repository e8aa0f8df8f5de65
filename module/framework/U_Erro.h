#pragma once

#include "TForm.h"
#include "TPopupMenu.h"
#include "TSpeedButton.h"
#include "TsiLang.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <exception>

// The module's error dialog: every exception that escapes an event handler ends
// here. It asks the database for the user-facing text of the message and keeps
// the raw message as technical information one menu item away. Errors of the
// online accounting check show their inconsistency list instead.
class TF_Erro : public TForm {
    Q_OBJECT
public:
    explicit TF_Erro(QObject *owner = nullptr);

    QLabel *Image1;
    QLabel *Image2;
    QPlainTextEdit *Memo1;
    TSpeedButton *SpeedButton1;
    TPopupMenu *PopupMenu1;
    TMenuItem *Copiarinformaestcnicas1;
    TMenuItem *Fechar1;
    TsiLang *siLang_F_Erro = nullptr;

    // Puts the dialog's own texts under the language dispatcher. The dialog is
    // made before the data module that holds the dispatcher, so start-up calls
    // this once both exist.
    void TranslateTexts(TsiLangDispatcher *dispatcher);

    void Translate(QObject *Sender, const std::exception &E);
    void SpeedButton1Click(QObject *Sender);
    void Copiarinformaestcnicas1Click(QObject *Sender);

    const QString &MensagemTecnica() const { return sMensagemTecnica; }

    // The line shown under the raw message when the database could not
    // translate it.
    static QString FalhaNaTraducao();

private:
    void caminhoContabil();
    void caminhoComum(const QString &mensagem);
    QString traduz(const QString &mensagem); // the database's words for a raw message
    void executaBloco(const QString &bloco);

    QString sMensagemTecnica;
};

extern TF_Erro *F_Erro;
