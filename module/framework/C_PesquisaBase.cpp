/*
 * Implements the shared part of the lookup dialogs. The constructor creates the query, its data
 * source and table model, the OK / Cancela tool bar and the grid's menu, but leaves the grid to
 * montaPagina, which a dialog calls after filling its search panel. Double click and the menu
 * items end in clicking B_OK or B_Cancela, whose handlers set the modal result. pesquisaPorCampo
 * and ordenaPorTitulo rewrite the query text through SecoesSQL and reopen through
 * abreComValorPesquisado, which binds the kept search value again.
 */
#include "C_PesquisaBase.h"

#include "Exception.h"
#include "TDataSetModel.h"
#include "TScreenCursor.h"
#include "TeclasDoControle.h"

#include <QHeaderView>
#include <QVBoxLayout>

TSpeedButton *BotaoDePesquisa(QWidget *parent, const QString &nome, const QString &caption)
{
    auto *b = new TSpeedButton(parent);
    b->setObjectName(nome);
    b->SetCaption(caption);
    return b;
}

// DBGrid1 stays null here; montaPagina creates it, so nothing in the constructor may touch the
// grid.
TF_PesquisaBase::TF_PesquisaBase(QObject *owner, const QString &nome, const QString &legendaPesquisar)
    : TForm(owner),
      Query(new TQuery(this)),
      DataSource1(new TDataSource(this)),
      Panel_ToolBar(new TPanel(this)),
      ToolBar1(new TToolBar(Panel_ToolBar)),
      B_OK(BotaoDePesquisa(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"))),
      B_Cancela(BotaoDePesquisa(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"))),
      Panel1(new TPanel(this)),
      DBGrid1(nullptr),
      PopupMenu1(new TPopupMenu(this)),
      model_(new TDataSetModel(this))
{
    setObjectName(nome);
    SetCaption(QStringLiteral("Pesquisa "));
    Query->setObjectName(QStringLiteral("Query"));
    Query->DatabaseName = QStringLiteral("Data_Base");
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Query);

    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->SetColor(Qt::white);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->Add(B_OK);
    ToolBar1->Add(B_Cancela);
    auto *barra = new QVBoxLayout(Panel_ToolBar);
    barra->setContentsMargins(5, 3, 5, 3);
    barra->addWidget(ToolBar1);
    Panel1->setObjectName(QStringLiteral("Panel1"));

    model_->SetDataSet(Query);

    B_OK->OnClick = [this](QObject *s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](QObject *s) { B_CancelaClick(s); };

    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->AddItem(QStringLiteral("Pesquisar1"), legendaPesquisar, QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    OK1 = PopupMenu1->AddItem(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancela1 = PopupMenu1->AddItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape));
    Pesquisar1->OnClick = [this](QObject *s) { Pesquisar1Click(s); };
    OK1->OnClick = [this](QObject *s) { OK1Click(s); };
    Cancela1->OnClick = [this](QObject *s) { Cancela1Click(s); };
    PopupMenu1->AttachTo(this);
    OnShow = [this](QObject *s) { FormShow(s); };
}

void TF_PesquisaBase::montaPagina()
{
    criaGrade();
    // Tool bar and search panel keep their own heights; the grid, with stretch 1, takes what
    // remains.
    auto *pagina = new QVBoxLayout(this);
    pagina->setContentsMargins(0, 0, 0, 0);
    pagina->setSpacing(0);
    pagina->addWidget(Panel_ToolBar);
    pagina->addWidget(Panel1);
    pagina->addWidget(DBGrid1, 1);
}

// The result grid: read-only, following the query's current record, bold
// clickable titles. Made after the search panel's controls, so that Tab reaches
// it after them.
void TF_PesquisaBase::criaGrade()
{
    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setModel(model_);
    model_->FollowCurrent(DBGrid1->selectionModel());
    QHeaderView *titulos = DBGrid1->horizontalHeader();
    titulos->setSectionsClickable(true);
    titulos->setHighlightSections(false);
    QFont fonte = titulos->font();
    fonte.setBold(true);
    titulos->setFont(fonte);

    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt reports a scroll area's context-menu position in viewport coordinates, hence the mapping
    // from the viewport.
    connect(DBGrid1, &QWidget::customContextMenuRequested, PopupMenu1,
            [this](const QPoint &pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { DispatchEvent(DBGrid1, [this] { DBGrid1DblClick(DBGrid1); }); });
    connect(titulos, &QHeaderView::sectionClicked, this,
            [this](int column) { DispatchEvent(DBGrid1, [this, column] { DBGrid1TitleClick(column); }); });
}

QVariant TF_PesquisaBase::valorDaColuna(int ResultField) const
{
    // Example: ResultField 1 reads Fields(0); 0 or anything above FieldCount throws instead of
    // reading.
    if (ResultField < 1 || ResultField > Query->FieldCount())
        throw Exception(QStringLiteral("Coluna %1 fora dos limites da pesquisa").arg(ResultField));
    return Query->Fields(ResultField - 1)->Value();
}

void TF_PesquisaBase::B_OKClick(QObject *) { SetModalResult(mrOk); }

void TF_PesquisaBase::B_CancelaClick(QObject *) { SetModalResult(mrCancel); }

// Double click and the menu's OK item go through B_OK, so they end in the same modal result.
void TF_PesquisaBase::DBGrid1DblClick(QObject *) { ClicaBotao(B_OK); }

void TF_PesquisaBase::OK1Click(QObject *) { ClicaBotao(B_OK); }

void TF_PesquisaBase::Cancela1Click(QObject *) { ClicaBotao(B_Cancela); }

void TF_PesquisaBase::pesquisaPorCampo(const QString &campo, const QString &operador, const QString &palavra,
                                       SecoesSQL::TModoCaixa modo)
{
    using namespace SecoesSQL;
    TScreenCursor ampulheta(TCursor::crHourGlass);
    // A closed query has no fields to inspect, so the column is then treated as not numeric.
    const TField *f = Query->Active() ? Query->FindField(campo) : nullptr;
    // Only ftFloat and ftInteger count as numeric; every other type goes to LinhaDePesquisa as not
    // numeric.
    const bool numerica = f && (f->DataType() == TFieldType::ftFloat || f->DataType() == TFieldType::ftInteger);
    const TLinhaPesquisa pesquisa = LinhaDePesquisa(campo, operador, palavra, modo, numerica);
    Query->SQL().Assign(TrocaPesquisa(Query->SQL().Lines(), pesquisa.Linha));
    // Kept so that a later reopen, such as a title sort, binds the same value again.
    valorPesquisado_ = pesquisa.Valor;
    abreComValorPesquisado();
}

SecoesSQL::TModoCaixa TF_PesquisaBase::modoCaixa(const QRadioButton *maiusculas, const QRadioButton *minusculas)
{
    using SecoesSQL::TModoCaixa;
    // Capitals win when both buttons are checked; with neither, the comparison is identical.
    return maiusculas->isChecked()   ? TModoCaixa::Maiusculas
           : minusculas->isChecked() ? TModoCaixa::Minusculas
                                     : TModoCaixa::Identico;
}

void TF_PesquisaBase::ordenaPorTitulo(int Column)
{
    TField *campo = model_->FieldOf(Column);
    // A column with no field behind it leaves the query untouched.
    if (!campo)
        return;
    const QString nome = campo->FieldName(); // the field goes when the text changes
    TScreenCursor ampulheta(TCursor::crHourGlass);
    Query->SQL().Assign(SecoesSQL::TrocaOrdem(Query->SQL().Lines(), nome));
    // Reopening through abreComValorPesquisado keeps the current search in force under the new
    // order.
    abreComValorPesquisado();
}

void TF_PesquisaBase::abreComValorPesquisado()
{
    // A query without a WordSearch parameter is opened as it stands; after esqueceValorPesquisado
    // the parameter gets an empty string.
    if (TParam *p = Query->Params().FindParam(QStringLiteral("WordSearch")))
        p->SetAsString(valorPesquisado_);
    Query->Open();
}
