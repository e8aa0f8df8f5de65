#include "C_PesquisaGlobal5.h"
#include "GradeDePesquisa.h"

#include "Exception.h"
#include "TDataSetModel.h"
#include "TScreenCursor.h"
#include "TeclasDoControle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

namespace {

TSpeedButton *botao(QWidget *parent, const QString &nome, const QString &caption)
{
    auto *b = new TSpeedButton(parent);
    b->setObjectName(nome);
    b->SetCaption(caption);
    return b;
}

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QObject *owner)
    : TForm(owner),
      Query(new TQuery(this)),
      DataSource1(new TDataSource(this)),
      Panel_ToolBar(new TPanel(this)),
      ToolBar1(new TToolBar(Panel_ToolBar)),
      B_OK(botao(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"))),
      B_Cancela(botao(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"))),
      B_Localiza(botao(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"))),
      Panel1(new TPanel(this)),
      ComboBox1(new QComboBox(Panel1)),
      ComboBox2(new QComboBox(Panel1)),
      Word_Search(new TEdit(Panel1)),
      RadioMaiuscula(new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1)),
      RadioMinuscula(new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1)),
      RadioIdentico(new QRadioButton(QStringLiteral("&Idêntico"), Panel1)),
      DBGrid1(new TDBGrid(this)),
      PopupMenu1(new TPopupMenu(this)),
      PopupMenu2(new TPopupMenu(Word_Search)),
      model_(new TDataSetModel(this))
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    Query->setObjectName(QStringLiteral("Query"));
    Query->DatabaseName = QStringLiteral("Data_Base");
    Query->AfterOpen = [this](TDataSet *ds) { QueryAfterOpen(ds); };
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Query);
    criaLayout();

    B_OK->OnClick = [this](QObject *s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](QObject *s) { B_CancelaClick(s); };
    B_Localiza->OnClick = [this](QObject *s) { B_LocalizaClick(s); };
    B_Localiza->SetHint(QStringLiteral("Localiza um registro"));
    B_Localiza->setEnabled(false);

    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->AddItem(QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"), QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    OK1 = PopupMenu1->AddItem(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancela1 = PopupMenu1->AddItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape));
    Pesquisar1->OnClick = [this](QObject *s) { Pesquisar1Click(s); };
    OK1->OnClick = [this](QObject *s) { OK1Click(s); };
    Cancela1->OnClick = [this](QObject *s) { Cancela1Click(s); };
    PopupMenu1->AttachTo(this);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, PopupMenu1,
            [this](const QPoint &pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });

    // The search box's own menu: its Enter searches, and comes before the form's.
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->AddItem(QStringLiteral("Localizar1"), QStringLiteral("Localizar"), QKeySequence(Qt::Key_Return));
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    Localizar1->OnClick = [this](QObject *s) { Localizar1Click(s); };
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, PopupMenu2,
            [this](const QPoint &pos) { PopupMenu2->popup(Word_Search->mapToGlobal(pos)); });
    new TTeclaAbaixo(Word_Search, [this](int &key) { Word_SearchKeyDown(Word_Search, key); });
    new TAtalhoEnter(Word_Search, Localizar1, [this] { Localizar1Click(Localizar1); });

    Word_Search->OnChange = [this](QObject *s) { Word_SearchChange(s); };
    // Entering the box by keyboard or by showing the dialog selects the word,
    // so that typing replaces it; a click places the cursor instead.
    auto *autoSelecao = new TObservaEventos(Word_Search, [](QObject *edit, QEvent *e) {
        if (e->type() == QEvent::FocusIn && static_cast<QFocusEvent *>(e)->reason() != Qt::MouseFocusReason)
            static_cast<QLineEdit *>(edit)->selectAll();
    });
    autoSelecao->Observa(Word_Search);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { DispatchEvent(DBGrid1, [this] { DBGrid1DblClick(DBGrid1); }); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { DispatchEvent(DBGrid1, [this, column] { DBGrid1TitleClick(column); }); });
    // A reset of the grid's model shows every column again: hide ROWID anew.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        for (int c = 0; c < model_->columnCount(); ++c)
            if (TField *f = model_->FieldOf(c))
                DBGrid1->setColumnHidden(c, !f->Visible);
    });
    OnShow = [this](QObject *s) { FormShow(s); };
}

void TF_PesquisaGlobal5::criaLayout()
{
    SetCaption(QStringLiteral("Pesquisa "));
    SetClientSize(540, 438);

    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->SetColor(Qt::white);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->Add(B_OK);
    ToolBar1->Add(B_Cancela);
    ToolBar1->AddDivider();
    ToolBar1->Add(B_Localiza);
    auto *barra = new QVBoxLayout(Panel_ToolBar);
    barra->setContentsMargins(5, 3, 5, 3);
    barra->addWidget(ToolBar1);

    Panel1->setObjectName(QStringLiteral("Panel1"));
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")});
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    RadioMaiuscula->setChecked(true);
    auto *busca = new QHBoxLayout;
    busca->addWidget(ComboBox1, 2);
    busca->addWidget(ComboBox2, 1);
    busca->addWidget(Word_Search, 3);
    auto *caixa = new QHBoxLayout;
    caixa->addWidget(RadioMaiuscula);
    caixa->addWidget(RadioMinuscula);
    caixa->addWidget(RadioIdentico);
    caixa->addStretch(1);
    auto *painel = new QVBoxLayout(Panel1);
    painel->setContentsMargins(6, 4, 6, 4);
    painel->addLayout(busca);
    painel->addLayout(caixa);

    PreparaGradeDePesquisa(DBGrid1, model_, Query);

    auto *pagina = new QVBoxLayout(this);
    pagina->setContentsMargins(0, 0, 0, 0);
    pagina->setSpacing(0);
    pagina->addWidget(Panel_ToolBar);
    pagina->addWidget(Panel1);
    pagina->addWidget(DBGrid1, 1);
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    Word_Search->setFocus(); // the active control at design
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    using namespace SecoesSQL;
    // No dialog keeps a cursor open between calls, whatever happens here.
    struct FechaAoSair {
        TQuery *q;
        ~FechaAoSair() { q->Close(); }
    } fecha{Query};

    Query->Close();
    QStringList linhas{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), MarcadorWhere, MarcadorOrderBy};
    if (!OrderField.trimmed().isEmpty())
        linhas << QStringLiteral("ORDER BY ") + Identificador(OrderField.trimmed());
    Query->SQL().Assign(linhas);
    valorPesquisado_.clear();
    Query->Open();

    if (Style == pgWordSearch) {
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        int rowid = -1;
        for (int i = 0; i < Query->FieldCount(); ++i) {
            ComboBox1->addItem(Query->Fields(i)->FieldName());
            if (Query->Fields(i)->FieldName().toUpper() == QLatin1String("ROWID"))
                rowid = i;
        }
        // DefaultField counts the full list; the chosen column stays chosen when
        // ROWID goes, and nothing is chosen when ROWID itself was.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        if (rowid >= 0) {
            const int escolhida = ComboBox1->currentIndex();
            ComboBox1->removeItem(rowid);
            ComboBox1->setCurrentIndex(escolhida == rowid ? -1 : escolhida > rowid ? escolhida - 1 : escolhida);
        }
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        Tag = 1;
    } else {
        B_Localiza->setVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }

    if (ShowModal() != mrOk)
        return QVariant();
    if (ResultField < 1 || ResultField > Query->FieldCount())
        throw Exception(QStringLiteral("Coluna %1 fora dos limites da pesquisa").arg(ResultField));
    return Query->Fields(ResultField - 1)->Value();
}

void TF_PesquisaGlobal5::B_OKClick(QObject *) { SetModalResult(mrOk); }

void TF_PesquisaGlobal5::B_CancelaClick(QObject *) { SetModalResult(mrCancel); }

void TF_PesquisaGlobal5::B_LocalizaClick(QObject *)
{
    using namespace SecoesSQL;
    {
        TScreenCursor ampulheta(TCursor::crHourGlass);
        const TModoCaixa modo = RadioMaiuscula->isChecked()   ? TModoCaixa::Maiusculas
                                : RadioMinuscula->isChecked() ? TModoCaixa::Minusculas
                                                              : TModoCaixa::Identico;
        const TField *campo = Query->Active() ? Query->FindField(ComboBox1->currentText()) : nullptr;
        const bool numerica = campo && (campo->DataType() == TFieldType::ftFloat || campo->DataType() == TFieldType::ftInteger);
        const TLinhaPesquisa pesquisa
            = LinhaDePesquisa(ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->Text(), modo, numerica);
        Query->SQL().Assign(TrocaPesquisa(Query->SQL().Lines(), pesquisa.Linha));
        valorPesquisado_ = pesquisa.Valor;
        abreComValorPesquisado();
    }

    // Exactly one row is the answer: accept it. Two or more: stay on the first.
    if (Query->IsEmpty())
        return;
    Query->First();
    int passos = 0;
    while (!Query->Eof()) {
        if (++passos == 2) {
            Query->First();
            Abort();
        }
        Query->Next();
    }
    if (passos == 1)
        ClicaBotao(B_OK);
}

void TF_PesquisaGlobal5::abreComValorPesquisado()
{
    if (TParam *p = Query->Params().FindParam(QStringLiteral("WordSearch")))
        p->SetAsString(valorPesquisado_);
    Query->Open();
}

void TF_PesquisaGlobal5::DBGrid1DblClick(QObject *) { ClicaBotao(B_OK); }

void TF_PesquisaGlobal5::DBGrid1TitleClick(int Column)
{
    TField *campo = model_->FieldOf(Column);
    if (!campo)
        return;
    const QString nome = campo->FieldName(); // the field goes when the text changes
    TScreenCursor ampulheta(TCursor::crHourGlass);
    Query->SQL().Assign(SecoesSQL::TrocaOrdem(Query->SQL().Lines(), nome));
    abreComValorPesquisado();
}

void TF_PesquisaGlobal5::OK1Click(QObject *) { ClicaBotao(B_OK); }

void TF_PesquisaGlobal5::Cancela1Click(QObject *) { ClicaBotao(B_Cancela); }

void TF_PesquisaGlobal5::Pesquisar1Click(QObject *) { ClicaBotao(B_Localiza); }

void TF_PesquisaGlobal5::Localizar1Click(QObject *)
{
    ClicaBotao(B_Localiza);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(QObject *, int &Key)
{
    if (Key == 13)
        ClicaBotao(B_Localiza);
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject *) { B_Localiza->setEnabled(!Word_Search->Text().isEmpty()); }

void TF_PesquisaGlobal5::QueryAfterOpen(TDataSet *DataSet)
{
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField *f = DataSet->Fields(i);
        if (f->FieldName().toUpper() == QLatin1String("ROWID")) {
            f->Visible = false;
            DBGrid1->setColumnHidden(i, true);
        }
    }
}

void TF_PesquisaGlobal5::FormShow(QObject *)
{
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}
