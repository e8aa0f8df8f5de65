/*
 * A resizable list window that shows a main query with cached updates and offers toolbar buttons,
 * each mirrored by a popup-menu item, to create, change, delete, find, filter, print and close. On
 * show, the permissions are read, the list is opened and the buttons are set. Every open, post and
 * delete of the main query sets the buttons again, and the menu items copy the buttons' enabled
 * state. Filter criteria are kept in an in-memory query: they are copied into the filter dialog
 * and copied back only when the dialog ends with OK. Printing builds a report from whichever grid
 * a descendant assigned, and a click on a title re-sorts through OrdenaPorTitulo.
 */
#include "C_EntryGrid5.h"
#include "ScopeExit.h"
#include "TApplication.h"

#include "C_FiltroGlobal2.h"
#include "EnterAvanca.h"
#include "OrdenaPorTitulo.h"
#include "Permissoes.h"
#include "SecoesSQL.h"
#include "TDBGrid.h"
#include "TDataSetModel.h"
#include "TcxGridColumn.h"
#include "TcxGridDBBandedTableView.h"
#include "TcxGridDBTableView.h"
#include "U_Listagem5.h"

#include <QCoreApplication>
#include <QStyle>
#include <memory>

TF_EntryGrid5::TF_EntryGrid5(QObject *owner)
    : TF_Global_Form5(owner),
      B_Novo(new TSpeedButton(ToolBar1)),
      B_Altera(new TSpeedButton(ToolBar1)),
      B_Exclui(new TSpeedButton(ToolBar1)),
      B_Localiza(new TSpeedButton(ToolBar1)),
      B_Pesquisa_Principal(new TSpeedButton(ToolBar1)),
      B_Filtro(new TSpeedButton(ToolBar1)),
      B_Print(new TSpeedButton(ToolBar1)),
      B_Sair(new TSpeedButton(ToolBar1)),
      PopupMenu1(new TPopupMenu(this)),
      MainTable(new TQuery(this)),
      DS_MainTable(new TDataSource(this)),
      UPD_MainTable(new TUpdateSQL(this)),
      Q_Criterio_Filtro2(new TQuery(this)),
      Upd_Criterio(new TUpdateSQL(this))
{
    setObjectName(QStringLiteral("F_EntryGrid5"));
    SetCaption(QStringLiteral("EntryGrid5"));
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); // sizeable
    resize(619, 323);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);

    // Each entry names, labels and iconizes one button; dividerBefore puts a divider ahead of it,
    // which opens a group at Localiza and sets Sair apart.
    const struct {
        TSpeedButton *button;
        const char *name, *caption, *hint;
        QStyle::StandardPixmap glyph;
        bool dividerBefore;
    } buttons[] = {
        {B_Novo, "B_Novo", "&Novo", "Cria um novo registro", QStyle::SP_FileIcon, false},
        {B_Altera, "B_Altera", "&Altera", "Altera o registro corrente", QStyle::SP_FileDialogContentsView, false},
        {B_Exclui, "B_Exclui", "&Exclui", "Exclui o registro corrente", QStyle::SP_TrashIcon, false},
        {B_Localiza, "B_Localiza", "&Localiza", "Localiza um registro", QStyle::SP_FileDialogDetailedView, true},
        {B_Pesquisa_Principal, "B_Pesquisa_Principal", "&Pesquisa", "Localiza um registro",
         QStyle::SP_FileDialogListView, false},
        {B_Filtro, "B_Filtro", "&Filtro", "Filtra os dados", QStyle::SP_FileDialogInfoView, false},
        {B_Print, "B_Print", "&Imprime", "Imprime relatório de conferência", QStyle::SP_DialogApplyButton, false},
        {B_Sair, "B_Sair", "&Sair", "Fechar a janela", QStyle::SP_DialogCloseButton, true},
    };
    for (const auto &b : buttons) {
        b.button->setObjectName(QLatin1String(b.name));
        b.button->SetCaption(QString::fromUtf8(b.caption));
        b.button->SetHint(QString::fromUtf8(b.hint));
        b.button->SetGlyph(StandardIcon(this, b.glyph));
        if (b.dividerBefore)
            ToolBar1->AddDivider();
        ToolBar1->Add(b.button);
    }
    // Hints that the original does not show.
    B_Novo->setToolTip(QString());
    B_Localiza->setToolTip(QString());
    B_Pesquisa_Principal->setToolTip(QString());
    B_Pesquisa_Principal->setVisible(false);

    B_Altera->OnClick = [this](QObject *s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](QObject *s) { B_ExcluiClick(s); };
    B_Localiza->OnClick = [this](QObject *s) { B_LocalizaClick(s); };
    B_Filtro->OnClick = [this](QObject *s) { B_FiltroClick(s); };
    B_Print->OnClick = [this](QObject *s) { B_PrintClick(s); };
    B_Sair->OnClick = [this](QObject *s) { B_SairClick(s); };

    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Novo1 = PopupMenu1->AddItem(QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Altera1 = PopupMenu1->AddItem(QStringLiteral("Altera1"), QStringLiteral("&Altera"),
                                  QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = PopupMenu1->AddItem(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                                  QKeySequence(Qt::CTRL | Qt::Key_Delete));
    PopupMenu1->addSeparator();
    Filtro1 = PopupMenu1->AddItem(QStringLiteral("Filtro1"), QStringLiteral("&Filtro"),
                                  QKeySequence(Qt::CTRL | Qt::Key_F));
    Imprime1 = PopupMenu1->AddItem(QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                                   QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator();
    Sair1 = PopupMenu1->AddItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::ALT | Qt::Key_F4));
    // Each menu item clicks its button rather than calling the handler itself, so the button's
    // handler is the one place the action lives.
    const std::pair<TMenuItem *, TSpeedButton *> mirrors[] = {{Novo1, B_Novo},     {Altera1, B_Altera},
                                                              {Exclui1, B_Exclui}, {Filtro1, B_Filtro},
                                                              {Imprime1, B_Print}, {Sair1, B_Sair}};
    for (const auto &[item, button] : mirrors)
        item->OnClick = [button = button](QObject *) { button->Click(); };
    PopupMenu1->AttachTo(this);

    MainTable->setObjectName(QStringLiteral("MainTable"));
    MainTable->DatabaseName = QStringLiteral("Data_Base");
    MainTable->CachedUpdates = true;
    MainTable->UpdateObject = UPD_MainTable;
    // Open, post and delete all end in Ativa_Desativa_Botoes, so a list that becomes empty or gets
    // its first row updates Altera, Exclui and Imprime at once.
    MainTable->AfterOpen = [this](TDataSet *d) { MainTableAfterOpen(d); };
    MainTable->AfterPost = [this](TDataSet *d) { MainTableAfterPost(d); };
    MainTable->AfterDelete = [this](TDataSet *d) { MainTableAfterDelete(d); };
    DS_MainTable->setObjectName(QStringLiteral("DS_MainTable"));
    DS_MainTable->SetDataSet(MainTable);
    UPD_MainTable->setObjectName(QStringLiteral("UPD_MainTable"));
    UPD_MainTable->DataSet = MainTable;

    // The kept filter criteria: always opens empty; rows live in memory only.
    Q_Criterio_Filtro2->setObjectName(QStringLiteral("Q_Criterio_Filtro2"));
    Q_Criterio_Filtro2->DatabaseName = QStringLiteral("Data_base");
    // The select returns one row shape and no rows: five blank-padded text columns (connector,
    // field, operator and two values) that hold criteria rows while the window is open.
    Q_Criterio_Filtro2->SQL().Assign(
        {QStringLiteral("select rpad(' ', 2) conector, rpad(' ', 30) campo, "
                        "rpad(' ', 15) operador, rpad(' ', 40) valor1, rpad(' ', 40) valor2"),
         QStringLiteral("from dual where 1 = 0")});
    Q_Criterio_Filtro2->CachedUpdates = true;
    Q_Criterio_Filtro2->UpdateObject = Upd_Criterio;
    Upd_Criterio->setObjectName(QStringLiteral("Upd_Criterio"));
    Upd_Criterio->DataSet = Q_Criterio_Filtro2;
    // The update SQL texts are only comments; with cached updates they let the criteria query
    // accept inserts, edits and deletes in memory.
    Upd_Criterio->ModifySQL.Add(QStringLiteral("/* inserido para permitir alterar */"));
    Upd_Criterio->InsertSQL.Add(QStringLiteral("/* inserido para permitir inserir */"));
    Upd_Criterio->DeleteSQL.Add(QStringLiteral("/* inserido para permitir excluir */"));

    OnShow = [this](QObject *s) { FormShow(s); };
    OnClose = [this](QObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyPress = [this](QObject *s, QChar &k) { FormKeyPress(s, k); };
    FormCreate(this);
}

TF_EntryGrid5::~TF_EntryGrid5()
{
    // Closing the main query goes through FormDestroy, run by DispatchEvent.
    DispatchEvent(this, [this] { FormDestroy(this); });
}

void TF_EntryGrid5::Translate(TsiLangDispatcher *dispatcher, const QStringList &contexts)
{
    // Deleting the previous translator first means a second call replaces the first rather than
    // adding another; the caller's contexts come ahead of this form's own.
    delete siLang_F_EntryGrid5;
    siLang_F_EntryGrid5 = new TsiLang(this, dispatcher, contexts + QStringList{QStringLiteral("F_EntryGrid5")});
    siLang_F_EntryGrid5->setObjectName(QStringLiteral("siLang_F_EntryGrid5"));
    siLang_F_EntryGrid5->Attach();
}

QString TF_EntryGrid5::IDS_0() const
{
    // The trailing space is part of the lookup text, and the result is joined directly to the
    // window caption in B_PrintClick.
    const QString listagem = QStringLiteral("Listagem ");
    return siLang_F_EntryGrid5 ? siLang_F_EntryGrid5->Text(listagem) : listagem;
}

void TF_EntryGrid5::FormCreate(QObject *) {}

void TF_EntryGrid5::FormShow(QObject *)
{
    // The kept criteria open (empty) in the permission query's round trip.
    const TPermissoes p = LePermissoes(Q_Criterio_Filtro2);
    QCoreApplication::processEvents();
    NO_Insert = p.NO_Insert;
    NO_Update = p.NO_Update;
    NO_Delete = p.NO_Delete;
    AbreListaAoMostrar();
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::AbreListaAoMostrar() { MainTable->Open(); }

void TF_EntryGrid5::LeAdianteAoMostrar()
{
    Q_Criterio_Filtro2->ReadAhead();
    LePermissoesAdiante();
}

// Closing the criteria query drops the criteria kept in memory, so each showing of the window
// starts with none.
void TF_EntryGrid5::FormClose(QObject *, TCloseAction &) { Q_Criterio_Filtro2->Close(); }

void TF_EntryGrid5::FormDestroy(QObject *) { MainTable->Close(); }

void TF_EntryGrid5::FormKeyPress(QObject *, QChar &Key) { EnterAvanca(this, Key, false); }

void TF_EntryGrid5::MainTableAfterOpen(TDataSet *) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterPost(TDataSet *) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterDelete(TDataSet *) { Ativa_Desativa_Botoes(); }

// With NO_Delete set and a list with rows, Altera and Imprime end up enabled and Exclui disabled,
// and the menu items then match. An inactive or empty list disables all three. A hidden button
// keeps whatever state it had.
void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    B_Novo->setEnabled(!NO_Insert);
    const bool vazia = !MainTable->Active() || MainTable->IsEmpty();
    // isHidden: the button's own visibility, whether or not the form is shown.
    if (vazia) {
        for (TSpeedButton *b : {B_Altera, B_Exclui, B_Print})
            if (!b->isHidden())
                b->setEnabled(false);
    } else {
        if (!B_Altera->isHidden())
            B_Altera->setEnabled(true);
        if (!B_Print->isHidden())
            B_Print->setEnabled(true);
        if (!B_Exclui->isHidden())
            B_Exclui->setEnabled(!NO_Delete);
    }
    // The menu items are set from the buttons' final state, so they also follow any change that
    // hidden buttons kept.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

void TF_EntryGrid5::B_AlteraClick(QObject *) {}

void TF_EntryGrid5::B_ExcluiClick(QObject *) {}

void TF_EntryGrid5::B_LocalizaClick(QObject *)
{
    // A pending edit finishes when its control loses the focus.
    if (QWidget *focused = ActiveControl())
        focused->clearFocus();
}

void TF_EntryGrid5::B_FiltroClick(QObject *)
{
    F_FiltroGlobal2 = new TF_FiltroGlobal2(this);
    // The target is closed and reopened, and then each source row is appended and its fields are
    // copied by position, up to the smaller field count. For example, two criteria rows of five
    // fields produce two new rows in the target. The source is left positioned past its last row.
    auto copia = [](TQuery *de, TQuery *para) {
        para->Close();
        para->Open();
        for (de->First(); !de->Eof(); de->Next()) {
            para->Append();
            for (int i = 0; i < de->FieldCount() && i < para->FieldCount(); ++i)
                para->Fields(i)->SetValue(de->Fields(i)->Value());
            para->Post();
        }
    };
    // The guard deletes the dialog and clears the global even when the copy or the filter throws.
    ScopeExit libera([this] {
        delete F_FiltroGlobal2;
        F_FiltroGlobal2 = nullptr;
    });
    copia(Q_Criterio_Filtro2, F_FiltroGlobal2->Q_Criterio);
    F_FiltroGlobal2->Filtro(MainTable);
    // The criteria query's select returns no rows, so reopening it inside copia empties it and the
    // accepted criteria replace the old ones instead of being added to them. A cancelled dialog
    // leaves the kept criteria untouched.
    if (F_FiltroGlobal2->OK)
        copia(F_FiltroGlobal2->Q_Criterio, Q_Criterio_Filtro2);
}

void TF_EntryGrid5::B_PrintClick(QObject *)
{
    // Without any assigned grid there is nothing to print from, and the method returns before the
    // report form is created.
    if (!Grid && !cxGridTV && !cxGridBandTV)
        return;
    F_Listagem5 = new TF_Listagem5(Application());
    // The unique_ptr owns the report even though Application() is passed as its owner. Zera is
    // declared after it, so it is destroyed first and clears the global before the report is
    // deleted.
    std::unique_ptr<TF_Listagem5> libera(F_Listagem5);
    struct Zera {
        ~Zera() { F_Listagem5 = nullptr; }
    } zera;
    // The first assigned grid is used: a TDBGrid wins over a table view, and a table view wins
    // over a banded view.
    if (Grid)
        F_Listagem5->CriaRelatorio(Grid);
    else if (cxGridTV)
        F_Listagem5->CriaRelatorio(cxGridTV);
    else
        F_Listagem5->CriaRelatorio(cxGridBandTV);
    // The title is the translated prefix followed by the window caption; a caption of "Pneus", for
    // example, gives "Listagem Pneus".
    F_Listagem5->QRLabel1->Caption = IDS_0() + Caption();
    F_Listagem5->Preview();
}

void TF_EntryGrid5::B_SairClick(QObject *) { Close(); }

void TF_EntryGrid5::CliqueTitulo(TDBGrid *grid, int column)
{
    auto *model = qobject_cast<TDataSetModel *>(grid->model());
    TField *field = model ? model->FieldOf(column) : nullptr;
    auto *query = model ? qobject_cast<TQuery *>(model->DataSet()) : nullptr;
    // The method returns quietly when the grid's model is not a TDataSetModel, when the column has
    // no field, or when the data set is not a TQuery.
    if (!field || !query)
        return;
    OrdenaPorTitulo(query, QStringLiteral("ORDER BY ") + SecoesSQL::Identificador(field->FieldName()), false);
}

void TF_EntryGrid5::CliqueTituloCxGrid(TcxGridDBTableView *pGrid, TcxGridDBColumn *Column)
{
    // The clicked column decides the field and the direction.
    auto *query = qobject_cast<TQuery *>(pGrid->DataController().DataSet());
    if (!Column || !query)
        return;
    // Only soAscending gives ASC; any other sort order, including none, gives DESC. A column
    // sorted descending therefore yields "ORDER BY " plus Identificador's form of its field name,
    // followed by " DESC".
    const QString direcao = Column->SortOrder() == TcxDataSortOrder::soAscending ? QStringLiteral("ASC")
                                                                                 : QStringLiteral("DESC");
    OrdenaPorTitulo(query,
                    QStringLiteral("ORDER BY ") + SecoesSQL::Identificador(Column->FieldName()) + QLatin1Char(' ')
                        + direcao,
                    false);
}
