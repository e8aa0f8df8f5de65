#include "C_DetailGrid5.h"
#include "ScopeExit.h"
#include "TApplication.h"

#include "EnterAvanca.h"
#include "OrdenaPorTitulo.h"
#include "SecoesSQL.h"
#include "TDataSetModel.h"
#include "Permissoes.h"
#include "Rotinas.h"
#include "TDBEdit.h"
#include "TDBGrid.h"
#include "CommitInDoubt.h"
#include "TDatabase.h"

#include <QShowEvent>
#include <QStyle>
#include <QTimer>

TF_DetailGrid5 *F_DetailGrid5 = nullptr;

TF_DetailGrid5::TF_DetailGrid5(QObject *owner)
    : TF_Global_Form5(owner),
      B_Novo(new TSpeedButton(ToolBar1)),
      B_Grava(new TSpeedButton(ToolBar1)),
      B_Sair(new TSpeedButton(ToolBar1)),
      PopupMenu1(new TPopupMenu(this)),
      PopupMenu2(new TPopupMenu(this))
{
    setObjectName(QStringLiteral("F_DetailGrid5"));
    SetCaption(QStringLiteral("F_DetailGrid5"));
    setFixedSize(525, 347);
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    KeyPreview = true;

    const struct {
        TSpeedButton *button;
        const char *name, *caption, *hint;
    } buttons[] = {
        {B_Novo, "B_Novo", "&Novo", "Gravar e inserir um registro"},
        {B_Grava, "B_Grava", "&Grava", "Gravar e fechar a tela"},
        {B_Sair, "B_Sair", "&Sair", "Fechar a janela"},
    };
    for (const auto &b : buttons) {
        b.button->setObjectName(QLatin1String(b.name));
        b.button->SetCaption(QString::fromUtf8(b.caption));
        b.button->SetHint(QString::fromUtf8(b.hint));
        if (b.button == B_Sair)
            ToolBar1->AddDivider();
        ToolBar1->Add(b.button);
    }
    B_Novo->SetGlyph(StandardIcon(this, QStyle::SP_FileIcon));
    B_Grava->SetGlyph(StandardIcon(this, QStyle::SP_DialogSaveButton));
    B_Sair->SetGlyph(StandardIcon(this, QStyle::SP_DialogCloseButton));
    B_Novo->OnClick = [this](QObject *s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](QObject *s) { B_GravaClick(s); };
    B_Sair->OnClick = [this](QObject *s) { B_SairClick(s); };

    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Novo1 = PopupMenu1->AddItem(QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Grava1 = PopupMenu1->AddItem(QStringLiteral("Grava1"), QStringLiteral("&Grava"),
                                 QKeySequence(Qt::CTRL | Qt::Key_S));
    PopupMenu1->addSeparator();
    Sair1 = PopupMenu1->AddItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    Novo1->OnClick = [this](QObject *) { B_Novo->Click(); };
    Grava1->OnClick = [this](QObject *) { B_Grava->Click(); };
    Sair1->OnClick = [this](QObject *) { B_Sair->Click(); };
    PopupMenu1->AttachTo(this);

    // Attached to nothing here; a descendant may attach it and bind its items.
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Adiciona1 = PopupMenu2->AddItem(QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"),
                                    QKeySequence(Qt::Key_Insert));
    Modifica1 = PopupMenu2->AddItem(QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                                    QKeySequence(Qt::Key_Return));
    Exclui1 = PopupMenu2->AddItem(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                                  QKeySequence(Qt::CTRL | Qt::Key_Delete));

    OnShow = [this](QObject *s) { FormShow(s); };
    OnActivate = [this](QObject *s) { FormActivate(s); };
    OnClose = [this](QObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyPress = [this](QObject *s, QChar &k) { FormKeyPress(s, k); };
    conferencia_ = new QTimer(this);
    conferencia_->setInterval(1000);
    connect(conferencia_, &QTimer::timeout, this, &TF_DetailGrid5::conferenciaTimeout);
    FormCreate(this);
}

void TF_DetailGrid5::Translate(TsiLangDispatcher *dispatcher, const QStringList &contexts)
{
    delete siLang_F_DetailGrid5;
    siLang_F_DetailGrid5 = new TsiLang(this, dispatcher, contexts + QStringList{QStringLiteral("F_DetailGrid5")});
    siLang_F_DetailGrid5->setObjectName(QStringLiteral("siLang_F_DetailGrid5"));
    siLang_F_DetailGrid5->Attach();
}

QString TF_DetailGrid5::texto(const QString &portugues) const
{
    return siLang_F_DetailGrid5 ? siLang_F_DetailGrid5->Text(portugues) : portugues;
}

QString TF_DetailGrid5::IDS_0() const { return texto(QStringLiteral("Deseja excluir registro?")); }

QString TF_DetailGrid5::IDS_1() const { return texto(QStringLiteral("Dados alterados. Deseja gravar o registro?")); }

namespace {
void semTrabalhoNoCommit(bool) {}
} // namespace

void TF_DetailGrid5::FormCreate(QObject *)
{
    OnCommit = semTrabalhoNoCommit;
    OnCancel = [] {};
    FirstTabField = ActiveControl();
}

void TF_DetailGrid5::FormShow(QObject *)
{
    if (FirstTabField && FirstTabField->isEnabled() && FirstTabField->focusPolicy() != Qt::NoFocus)
        FirstTabField->setFocus();
}

void TF_DetailGrid5::FormKeyPress(QObject *, QChar &Key) { EnterAvanca(this, Key, true); }

void TF_DetailGrid5::CliqueTitulo(TDBGrid *grid, int column)
{
    auto *model = qobject_cast<TDataSetModel *>(grid->model());
    TField *field = model ? model->FieldOf(column) : nullptr;
    auto *query = model ? qobject_cast<TQuery *>(model->DataSet()) : nullptr;
    if (field && query)
        OrdenaPorTitulo(query, QStringLiteral("ORDER BY ") + SecoesSQL::Identificador(field->FieldName()), true);
}

void TF_DetailGrid5::lePermissoes()
{
    const TPermissoes p = LePermissoes();
    NO_Insert = p.NO_Insert;
    NO_Update = p.NO_Update;
    NO_Delete = p.NO_Delete;
}

void TF_DetailGrid5::desfazSomenteLeitura()
{
    for (size_t i = 0; i < savedObjects_.size(); ++i) {
        const TSavedObject &s = savedObjects_[i];
        if (i == 0) {
            OnShow = s.OnShow;
            continue;
        }
        if (!s.SavedObject)
            continue;
        if (s.SavedClass == QLatin1String("TSpeedButton") || s.SavedClass == QLatin1String("TMenuItem")) {
            if (auto *w = qobject_cast<QWidget *>(s.SavedObject))
                w->setEnabled(s.Enabled);
            else if (auto *a = qobject_cast<QAction *>(s.SavedObject))
                a->setEnabled(s.Enabled);
        } else if (s.SavedClass == QLatin1String("TDBGrid")) {
            if (auto *g = qobject_cast<TDBGrid *>(s.SavedObject))
                g->setEditTriggers(s.ReadOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
        }
    }
    savedObjects_.clear();
    SaveObjectsNow = false;
}

void TF_DetailGrid5::passagemSomenteLeitura()
{
    Show();
    savedObjects_.clear();
    TSavedObject entrada0;
    entrada0.OnShow = OnShow;
    savedObjects_.push_back(entrada0);
    OnShow = nullptr;
    for (QObject *c : findChildren<QObject *>()) {
        const QString classe = QLatin1String(c->metaObject()->className());
        TSavedObject s;
        s.SavedObject = c;
        s.SavedClass = classe;
        if (classe == QLatin1String("TSpeedButton") && c != B_Sair) {
            auto *b = static_cast<TSpeedButton *>(c);
            s.Enabled = b->isEnabled();
            b->setEnabled(false);
        } else if (classe == QLatin1String("TMenuItem") && c != Sair1) {
            auto *m = static_cast<TMenuItem *>(c);
            s.Enabled = m->isEnabled();
            m->setEnabled(false);
        } else if (classe == QLatin1String("TDBGrid")) {
            auto *g = static_cast<TDBGrid *>(c);
            s.ReadOnly = g->editTriggers() == QAbstractItemView::NoEditTriggers;
            g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        } else {
            continue;
        }
        savedObjects_.push_back(s);
    }
    SaveObjectsNow = false;
}

void TF_DetailGrid5::FormActivate(QObject *)
{
    if (SaveObjectsNow)
        passagemSomenteLeitura();
}

void TF_DetailGrid5::showEvent(QShowEvent *event)
{
    TF_Global_Form5::showEvent(event);
    // The read-only pass belongs to the activation; a platform that activates
    // no window (offscreen) still gets it once the window is up.
    if (SaveObjectsNow)
        QMetaObject::invokeMethod(
            this, [this] { FormActivate(this); }, Qt::QueuedConnection);
}

void TF_DetailGrid5::exibeModal() { ShowModal(); }

void TF_DetailGrid5::cancelaEdicaoPendente()
{
    if (MainTable && (MainTable->State() == TDataSetState::dsEdit || MainTable->State() == TDataSetState::dsInsert))
        MainTable->Cancel();
}

void TF_DetailGrid5::NovoRegistro(TQuery *MTable)
{
    MainTable = MTable;
    // The permissions come in the round trip the new record makes (its key,
    // the server's time), read when it is in: nothing of the insert depends
    // on them, and a failing read still stops the entry before it shows.
    LePermissoesAdiante();
    desfazSomenteLeitura();
    Novo();
    ScopeExit semPermissoes([this] { cancelaEdicaoPendente(); });
    lePermissoes();
    semPermissoes.Dismiss();
    B_Novo->setEnabled(!NO_Insert);
    Novo1->setEnabled(!NO_Insert);
    exibeModal();
    cancelaEdicaoPendente();
}

void TF_DetailGrid5::AlteraRegistro(TQuery *MTable)
{
    MainTable = MTable;
    lePermissoes();
    if (!OnShow && !savedObjects_.empty())
        OnShow = savedObjects_[0].OnShow;
    if (NO_Insert) {
        B_Novo->setEnabled(false);
        Novo1->setEnabled(false);
    }
    SaveObjectsNow = NO_Update;
    Altera();
    exibeModal();
    cancelaEdicaoPendente();
}

void TF_DetailGrid5::ExcluiRegistro(TQuery *MTable, bool Pergunta, int Retorno)
{
    if (Pergunta)
        Retorno = Application()->MessageDlg(IDS_0(), MB_YESNO | MB_ICONQUESTION);
    if (Retorno != mrYes)
        return;
    MainTable = MTable;
    aplicaEmTransacao([this] { MainTable->Delete(); }, true, [this] { Cancela(); });
}

void TF_DetailGrid5::ConsultaRegistro(TQuery *MTable)
{
    MainTable = MTable;
    // Save and new are off while viewing; each gets its own state back afterwards.
    struct Estado {
        QObject *alvo;
        bool ligado;
    };
    const Estado estados[] = {{B_Grava, B_Grava->isEnabled()},
                              {B_Novo, B_Novo->isEnabled()},
                              {Grava1, Grava1->isEnabled()},
                              {Novo1, Novo1->isEnabled()}};
    auto liga = [](QObject *alvo, bool ligado) {
        if (auto *w = qobject_cast<QWidget *>(alvo))
            w->setEnabled(ligado);
        else if (auto *a = qobject_cast<QAction *>(alvo))
            a->setEnabled(ligado);
    };
    for (const Estado &e : estados)
        liga(e.alvo, false);
    auto devolve = [&] {
        for (const Estado &e : estados)
            liga(e.alvo, e.ligado);
    };
    ScopeExit devolveAoSair(devolve);
    exibeModal();
}

void TF_DetailGrid5::Novo() { MainTable->Insert(); }

void TF_DetailGrid5::Altera() { MainTable->Edit(); }

void TF_DetailGrid5::Cancela()
{
    MainTable->CancelUpdates();
    duvida_ = false; // a change in doubt discarded is this form's no more; the database still settles it
}

void TF_DetailGrid5::Grava() { grava(nullptr); }

void TF_DetailGrid5::grava(TQuery *releitura)
{
    aplicaEmTransacao([this] { MainTable->Post(); }, false, [this] { Altera(); }, releitura);
}

namespace {

// What the user is told of a change whose connection was lost on the way.
struct Avisos {
    const char *feita, *naoFeita, *emDuvida;
};
const Avisos kGravacao{
    "A conexão com o banco de dados caiu durante a gravação, mas o registro foi gravado: "
    "não é preciso digitá-lo de novo.",
    "A conexão com o banco de dados caiu durante a gravação e o registro não foi gravado. "
    "Os valores digitados continuam no formulário: grave novamente.",
    "A conexão com o banco de dados caiu durante a gravação e ainda não é possível saber se o registro foi "
    "gravado. Não o digite de novo: os valores continuam no formulário, e a gravação será conferida assim que "
    "o banco de dados responder."};
const Avisos kExclusao{
    "A conexão com o banco de dados caiu durante a exclusão, mas o registro foi excluído.",
    "A conexão com o banco de dados caiu durante a exclusão e o registro não foi excluído: exclua novamente.",
    "A conexão com o banco de dados caiu durante a exclusão e ainda não é possível saber se o registro foi "
    "excluído. A exclusão será conferida assim que o banco de dados responder."};

} // namespace

// The change, its cached updates and the form's own commit work go in one
// transaction, begun here unless one is open; on failure all of it is rolled
// back and `desfaz` hands the record back to the user. A save whose COMMIT
// got no answer is first looked up in the database: the user hears whether
// it was saved, and never a failure for a record that was.
void TF_DetailGrid5::aplicaEmTransacao(const std::function<void()> &muda, bool excluindo,
                                       const std::function<void()> &desfaz, TQuery *releitura)
{
    TDatabase *db = MainTable->Database();
    if (db->SaveInDoubt()) {
        const bool propria = duvida_;
        const TCommitOutcome conferida = confereGravacao(db, true);
        if (conferida == TCommitOutcome::Unknown || (propria && conferida == TCommitOutcome::NotSaved))
            Abort();
        if (propria)
            return; // this record's save was that one, and it is in
    }
    const bool comecaAqui = !db->InTransaction();
    if (comecaAqui)
        db->StartTransaction();
    try {
        muda();
        // One change in a transaction of its own, and no commit work of the
        // form's: the change may take the COMMIT along, and the record read
        // back after it, in its one round trip.
        const auto *trabalho = OnCommit.target<void (*)(bool)>();
        const bool umaViagem = comecaAqui && MainTable->UpdatesPendingCount() == 1 && trabalho
                               && *trabalho == &semTrabalhoNoCommit;
        if (umaViagem) {
            db->AllowCommitWithChange();
            if (releitura)
                releitura->ReadAhead();
        }
        MainTable->ApplyUpdates();
        OnCommit(excluindo);
        if (releitura && !umaViagem)
            releitura->ReadAhead();
        if (db->InTransaction())
            db->Commit();
    } catch (const ECommitInDoubt &) {
        duvida_ = true;
        excluindoDuvida_ = excluindo;
        desfazDuvida_ = desfaz;
        const TCommitOutcome conferida = confereGravacao(db, true);
        if (conferida == TCommitOutcome::Unknown)
            conferencia_->start();
        if (conferida != TCommitOutcome::Saved)
            Abort();
    } catch (...) { // not a scope guard: the rollback may throw itself, and Abort() must follow it
        if (db->InTransaction())
            db->Rollback();
        desfaz();
        // Lost before the COMMIT (the rollback may be what found out): the
        // server ends the transaction, nothing of it is saved.
        if (db->ConnectionLost()) {
            avisa(QString::fromUtf8((excluindo ? kExclusao : kGravacao).naoFeita));
            Abort();
        }
        throw;
    }
    MainTable->CommitUpdates();
}

TCommitOutcome TF_DetailGrid5::confereGravacao(TDatabase *db, bool avisaDuvida)
{
    const TCommitOutcome conferida = db->SettleSave();
    const Avisos &avisos = duvida_ && excluindoDuvida_ ? kExclusao : kGravacao;
    if (conferida == TCommitOutcome::Unknown) {
        if (avisaDuvida)
            avisa(QString::fromUtf8(avisos.emDuvida));
        return conferida;
    }
    conferencia_->stop();
    // The record is this form's only while its change is still in the cache
    // (the user may have discarded it, a new hand-over closed the list).
    if (std::exchange(duvida_, false) && MainTable && MainTable->Active() && MainTable->UpdatesPending()) {
        // What was typed since, the user was asked not to type.
        if (MainTable->State() != TDataSetState::dsBrowse)
            MainTable->Cancel();
        if (conferida == TCommitOutcome::Saved)
            MainTable->CommitUpdates();
        else if (desfazDuvida_)
            desfazDuvida_();
    }
    avisa(QString::fromUtf8(conferida == TCommitOutcome::Saved ? avisos.feita : avisos.naoFeita));
    return conferida;
}

void TF_DetailGrid5::conferenciaTimeout()
{
    // Asked on even when the user discarded the record: they still hear what became of it.
    if (!MainTable || !MainTable->Database()->SaveInDoubt()) {
        conferencia_->stop();
        return;
    }
    Application()->Dispatch(this, [this] { confereGravacao(MainTable->Database(), false); });
}

void TF_DetailGrid5::avisa(const QString &portugues)
{
    Application()->MessageDlg(texto(portugues), MB_OK | MB_ICONWARNING);
}

void TF_DetailGrid5::ExecutaOnExit()
{
    QWidget *c = ActiveControl();
    auto *edit = qobject_cast<TDBEdit *>(c);
    TNotifyEvent saida;
    if (edit) {
        saida = edit->OnExit;
        edit->OnExit = nullptr;
    }
    auto restaura = [&] {
        if (edit)
            edit->OnExit = saida;
        if (c && c->isEnabled() && c->isVisible() && c->focusPolicy() != Qt::NoFocus)
            c->setFocus();
    };
    ScopeExit restauraAoSair(restaura);
    // A text its field refuses stops here with the field's message: losing
    // the focus would only report it from inside the focus change.
    if (edit)
        edit->DataLink()->Flush();
    if (c)
        c->clearFocus(); // the control writes its text to its field
    if (edit && saida)
        saida(edit);
}

void TF_DetailGrid5::B_GravaClick(QObject *)
{
    ExecutaOnExit();
    // Closed, the form hands the list back to its caller, which reads its rows
    // again: they come with the save's COMMIT.
    grava(MainTable);
    Close();
}

void TF_DetailGrid5::B_NovoClick(QObject *)
{
    ExecutaOnExit();
    Grava();
    Novo();
    if (OnShow)
        OnShow(B_Novo);
}

void TF_DetailGrid5::B_SairClick(QObject *) { Close(); }

void TF_DetailGrid5::FormClose(QObject *, TCloseAction &Action)
{
    if (!MainTable || NO_Update)
        return;
    bool textoRecusado = false;
    if (MainTable->State() == TDataSetState::dsEdit || MainTable->State() == TDataSetState::dsInsert) {
        try {
            ExecutaOnExit();
        } catch (...) { // a filter, not a restore: all but a refused text goes on
            // A text its field refuses does not hold the user in the form: the
            // question decides (yes: the save says why it cannot; no: discards it).
            auto *edit = qobject_cast<TDBEdit *>(ActiveControl());
            if (!edit || !edit->DataLink()->IsRefused())
                throw;
            textoRecusado = true;
        }
    }
    if (!MainTable->CachedUpdates || (!textoRecusado && !MainTable->UpdatesPending() && !RegistroAlterado(MainTable)))
        return;
    switch (Application()->MessageDlg(IDS_1(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case mrYes:
        Grava(); // a failure keeps the form open
        break;
    case mrNo:
        Cancela();
        break;
    default:
        Action = TCloseAction::caNone;
        break;
    }
}
