#include "C_PesquisaGlobal2.h"
#include "GradeDePesquisa.h"

#include "Exception.h"
#include "TDataSetModel.h"
#include "TScreenCursor.h"
#include "TeclasDoControle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

namespace {

TSpeedButton *botao(QWidget *parent, const QString &nome, const QString &caption)
{
    auto *b = new TSpeedButton(parent);
    b->setObjectName(nome);
    b->SetCaption(caption);
    return b;
}

} // namespace

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QObject *owner)
    : TForm(owner),
      Query(new TQuery(this)),
      DataSource1(new TDataSource(this)),
      Panel_ToolBar(new TPanel(this)),
      ToolBar1(new TToolBar(Panel_ToolBar)),
      B_OK(botao(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"))),
      B_Cancela(botao(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"))),
      Panel1(new TPanel(this)),
      ComboBox1(new QComboBox(Panel1)),
      ComboBox2(new QComboBox(Panel1)),
      Word_Search(new TEdit(Panel1)),
      B_Pesquisa(botao(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"))),
      RadioMaiuscula(new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1)),
      RadioMinuscula(new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1)),
      RadioIdentico(new QRadioButton(QStringLiteral("&Idêntico"), Panel1)),
      DBGrid1(new TDBGrid(this)),
      PopupMenu1(new TPopupMenu(this)),
      PopupMenu2(new TPopupMenu(Panel1)),
      model_(new TDataSetModel(this))
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    KeyPreview = true;
    Query->setObjectName(QStringLiteral("Query"));
    Query->DatabaseName = QStringLiteral("Data_Base");
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Query);
    criaLayout();

    B_OK->OnClick = [this](QObject *s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](QObject *s) { B_CancelaClick(s); };
    B_Pesquisa->OnClick = [this](QObject *s) { B_PesquisaClick(s); };

    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->AddItem(QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"), QKeySequence(Qt::Key_F3));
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

    // The search panel's own menu: Enter inside the panel searches, before the form's Enter.
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->AddItem(QStringLiteral("Localizar1"), QStringLiteral("&Localizar"), QKeySequence(Qt::Key_Return));
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    Localizar1->OnClick = [this](QObject *s) { Localizar1Click(s); };
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, PopupMenu2,
            [this](const QPoint &pos) { PopupMenu2->popup(Panel1->mapToGlobal(pos)); });
    new TTeclaAbaixo(Word_Search, [this](int &key) { Word_SearchKeyDown(Word_Search, key); });
    new TTeclaAbaixo(DBGrid1, [this](int &key) { DBGrid1KeyDown(DBGrid1, key); });
    new TAtalhoEnter(Panel1, Localizar1, [this] { Localizar1Click(Localizar1); });

    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { DispatchEvent(DBGrid1, [this] { DBGrid1DblClick(DBGrid1); }); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { DispatchEvent(DBGrid1, [this, column] { DBGrid1TitleClick(column); }); });
    OnShow = [this](QObject *s) { FormShow(s); };
}

void TF_PesquisaGlobal2::criaLayout()
{
    SetCaption(QStringLiteral("Pesquisa "));
    SetClientSize(705, 440);

    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->SetColor(Qt::white);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->Add(B_OK);
    ToolBar1->Add(B_Cancela);
    auto *barra = new QVBoxLayout(Panel_ToolBar);
    barra->setContentsMargins(5, 3, 5, 3);
    barra->addWidget(ToolBar1);

    Panel1->setObjectName(QStringLiteral("Panel1"));
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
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
    busca->addWidget(B_Pesquisa);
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
}

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    using namespace SecoesSQL;
    // No dialog keeps a cursor open between calls, whatever happens here.
    struct FechaAoSair {
        TQuery *q;
        ~FechaAoSair() { q->Close(); }
    } fecha{Query};

    Query->Close();
    Query->SQL().Assign({QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), MarcadorWhere, MarcadorOrderBy});
    valorPesquisado_.clear();
    Query->Open();

    if (Style == pgWordSearch) {
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        for (int i = 0; i < Query->FieldCount(); ++i)
            ComboBox1->addItem(Query->Fields(i)->FieldName());
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    } else {
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
    }

    if (ShowModal() != mrOk)
        return QVariant();
    if (ResultField < 1 || ResultField > Query->FieldCount())
        throw Exception(QStringLiteral("Coluna %1 fora dos limites da pesquisa").arg(ResultField));
    return Query->Fields(ResultField - 1)->Value();
}

void TF_PesquisaGlobal2::B_OKClick(QObject *) { SetModalResult(mrOk); }

void TF_PesquisaGlobal2::B_CancelaClick(QObject *) { SetModalResult(mrCancel); }

void TF_PesquisaGlobal2::B_PesquisaClick(QObject *)
{
    using namespace SecoesSQL;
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

void TF_PesquisaGlobal2::abreComValorPesquisado()
{
    if (TParam *p = Query->Params().FindParam(QStringLiteral("WordSearch")))
        p->SetAsString(valorPesquisado_);
    Query->Open();
}

void TF_PesquisaGlobal2::DBGrid1DblClick(QObject *) { ClicaBotao(B_OK); }

void TF_PesquisaGlobal2::DBGrid1TitleClick(int Column)
{
    TField *campo = model_->FieldOf(Column);
    if (!campo)
        return;
    const QString nome = campo->FieldName(); // the field goes when the text changes
    TScreenCursor ampulheta(TCursor::crHourGlass);
    Query->SQL().Assign(SecoesSQL::TrocaOrdem(Query->SQL().Lines(), nome));
    abreComValorPesquisado();
}

void TF_PesquisaGlobal2::DBGrid1KeyDown(QObject *, int &Key)
{
    if (Key == 13)
        ClicaBotao(B_OK);
}

void TF_PesquisaGlobal2::OK1Click(QObject *) { ClicaBotao(B_OK); }

void TF_PesquisaGlobal2::Cancela1Click(QObject *) { ClicaBotao(B_Cancela); }

void TF_PesquisaGlobal2::Pesquisar1Click(QObject *) { ClicaBotao(B_Pesquisa); }

void TF_PesquisaGlobal2::Localizar1Click(QObject *)
{
    ClicaBotao(B_Pesquisa);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::Word_SearchKeyDown(QObject *, int &Key)
{
    if (Key == 13)
        ClicaBotao(B_Pesquisa);
}

void TF_PesquisaGlobal2::FormShow(QObject *)
{
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled())
        Word_Search->setFocus();
}
