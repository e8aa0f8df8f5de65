#pragma once

#include "C_Global_Form5.h"
#include "TCommitOutcome.h"
#include "TPopupMenu.h"
#include "TQuery.h"
#include "TSpeedButton.h"
#include "TsiLang.h"

#include <QPointer>

class QTimer;
class TDBGrid;
#include <functional>
#include <vector>

// The record form of the framework: the modal window in which one record of a
// list's main query is created, changed or viewed, and the code that deletes a
// record. Changes go back through the query's cached updates inside a
// transaction of the shared connection.
class TF_DetailGrid5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QObject *owner = nullptr);

    TSpeedButton *B_Novo;
    TSpeedButton *B_Grava;
    TSpeedButton *B_Sair;
    TPopupMenu *PopupMenu1;
    TMenuItem *Novo1, *Grava1, *Sair1;
    TPopupMenu *PopupMenu2;
    TMenuItem *Adiciona1, *Modifica1, *Exclui1;
    TsiLang *siLang_F_DetailGrid5 = nullptr;

    TQuery *MainTable = nullptr;
    QPointer<QWidget> FirstTabField;
    std::function<void(bool excluindo)> OnCommit;
    std::function<void()> OnCancel;
    bool NO_Insert = false, NO_Update = false, NO_Delete = false;

    // Entry methods
    void NovoRegistro(TQuery *MTable);
    void AlteraRegistro(TQuery *MTable);
    void ExcluiRegistro(TQuery *MTable, bool Pergunta, int Retorno);
    void ConsultaRegistro(TQuery *MTable);

    // Steps
    void Novo();
    void Altera();
    void Grava();
    void Cancela();
    void ExecutaOnExit();

    // Handlers
    virtual void B_NovoClick(QObject *Sender);
    virtual void B_GravaClick(QObject *Sender);
    virtual void B_SairClick(QObject *Sender);
    virtual void FormCreate(QObject *Sender);
    virtual void FormShow(QObject *Sender);
    virtual void FormActivate(QObject *Sender);
    virtual void FormClose(QObject *Sender, TCloseAction &Action);
    virtual void FormKeyPress(QObject *Sender, QChar &Key);
    // Title-click sort of a descendant's data grid.
    void CliqueTitulo(TDBGrid *grid, int column);

    // Puts the form's texts under the language dispatcher; descendants name
    // their own translation context first.
    void Translate(TsiLangDispatcher *dispatcher, const QStringList &contexts = {});
    QString IDS_0() const; // "Deseja excluir registro?"
    QString IDS_1() const; // "Dados alterados. Deseja gravar o registro?"

    int SavedObjectsCount() const { return int(savedObjects_.size()); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct TSavedObject {
        QPointer<QObject> SavedObject;
        QString SavedClass;
        bool Enabled = true;
        bool ReadOnly = false;
        TNotifyEvent OnShow;
    };
    void lePermissoes();
    void desfazSomenteLeitura();
    void passagemSomenteLeitura();
    void exibeModal();
    void cancelaEdicaoPendente();
    // Grava, with `releitura` read ahead with the COMMIT (TQuery::ReadAhead).
    void grava(TQuery *releitura);
    // `releitura`, when given, is read ahead with the COMMIT.
    void aplicaEmTransacao(const std::function<void()> &muda, bool excluindo, const std::function<void()> &desfaz,
                           TQuery *releitura = nullptr);
    // Finds out whether the save in doubt is in the database and tells the
    // user which; this form's own record is then marked saved or handed back.
    // The doubt still standing, it says so only when `avisaDuvida`.
    TCommitOutcome confereGravacao(TDatabase *db, bool avisaDuvida);
    void conferenciaTimeout();
    void avisa(const QString &portugues);
    QString texto(const QString &portugues) const;

    // Entry 0 keeps the form's show handler; the rest the components the
    // read-only pass changed. It grows as needed: no fixed limit to overrun.
    std::vector<TSavedObject> savedObjects_;
    bool SaveObjectsNow = false;
    // A save of this form whose COMMIT got no answer: asked again every
    // second until the server answers, and with the next save.
    bool duvida_ = false;
    bool excluindoDuvida_ = false;
    std::function<void()> desfazDuvida_;
    QTimer *conferencia_;
};

extern TF_DetailGrid5 *F_DetailGrid5;
