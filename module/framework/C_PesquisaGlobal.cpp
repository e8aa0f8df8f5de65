#include "C_PesquisaGlobal.h"
#include "GradeDePesquisa.h"

#include "Exception.h"
#include "SecoesSQL.h"
#include "TDataSetModel.h"
#include "TScreenCursor.h"
#include "TeclasDoControle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <vector>

TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;

namespace {

TSpeedButton *botao(QWidget *parent, const QString &nome, const QString &caption)
{
    auto *b = new TSpeedButton(parent);
    b->setObjectName(nome);
    b->SetCaption(caption);
    return b;
}

// The characters of texto from inicio up to fim (exclusive); empty when the
// range is empty or reversed.
QString trecho(const QString &texto, int inicio, int fim)
{
    return fim > inicio ? texto.mid(inicio, fim - inicio) : QString();
}

struct ParametroSalvo {
    QString nome;
    TFieldType tipo;
    QVariant valor;
};

std::vector<ParametroSalvo> salvaParametros(TQuery *query)
{
    std::vector<ParametroSalvo> salvos;
    for (int i = 0; i < query->Params().Count(); ++i) {
        const TParam &p = query->Params()[i];
        salvos.push_back({p.Name(), p.DataType(), p.Value()});
    }
    return salvos;
}

void devolveParametros(TQuery *query, const std::vector<ParametroSalvo> &salvos)
{
    for (const ParametroSalvo &s : salvos)
        if (TParam *p = query->Params().FindParam(s.nome)) {
            p->SetDataType(s.tipo);
            p->SetValue(s.valor);
        }
}

} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QObject *owner)
    : TForm(owner),
      Query(new TQuery(this)),
      DataSource1(new TDataSource(this)),
      Panel_ToolBar(new TPanel(this)),
      ToolBar1(new TToolBar(Panel_ToolBar)),
      B_OK(botao(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"))),
      B_Cancela(botao(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"))),
      Panel1(new TPanel(this)),
      Label1(new TLabel(QStringLiteral("Modo de Pesquisa:"), Panel1)),
      RadioButton1(new QRadioButton(QStringLiteral("Conteúdo"), Panel1)),
      RadioButton2(new QRadioButton(QStringLiteral("Iniciado por"), Panel1)),
      RadioButton3(new QRadioButton(QStringLiteral("Finalizado por"), Panel1)),
      Word_Search(new TEdit(Panel1)),
      B_Pesquisa(botao(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"))),
      DBGrid1(new TDBGrid(this)),
      PopupMenu1(new TPopupMenu(this)),
      PopupMenu2(new TPopupMenu(Panel1))
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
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
    Pesquisar2 = PopupMenu2->AddItem(QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"), QKeySequence(Qt::Key_Return));
    Pesquisar2->setShortcutContext(Qt::WidgetShortcut);
    Pesquisar2->OnClick = [this](QObject *s) { Pesquisar2Click(s); };
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, PopupMenu2,
            [this](const QPoint &pos) { PopupMenu2->popup(Panel1->mapToGlobal(pos)); });
    new TAtalhoEnter(Panel1, Pesquisar2, [this] { Pesquisar2Click(Pesquisar2); });

    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { DispatchEvent(DBGrid1, [this] { DBGrid1DblClick(DBGrid1); }); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { DispatchEvent(DBGrid1, [this, column] { DBGrid1TitleClick(column); }); });
    OnShow = [this](QObject *s) { FormShow(s); };
}

void TF_PesquisaGlobal::criaLayout()
{
    SetCaption(QStringLiteral("Pesquisa "));
    SetClientSize(426, 336);

    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->SetColor(Qt::white);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->Add(B_OK);
    ToolBar1->Add(B_Cancela);
    auto *barra = new QVBoxLayout(Panel_ToolBar);
    barra->setContentsMargins(5, 3, 5, 3);
    barra->addWidget(ToolBar1);

    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton1->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton2->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    RadioButton1->setChecked(true);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->SetText(QStringLiteral("%"));
    auto *modo = new QHBoxLayout;
    modo->addWidget(Label1);
    modo->addWidget(RadioButton1);
    modo->addWidget(RadioButton2);
    modo->addWidget(RadioButton3);
    modo->addStretch(1);
    auto *busca = new QHBoxLayout;
    busca->addWidget(Word_Search, 1);
    busca->addWidget(B_Pesquisa);
    auto *painel = new QVBoxLayout(Panel1);
    painel->setContentsMargins(6, 4, 6, 4);
    painel->addLayout(modo);
    painel->addLayout(busca);

    PreparaGradeDePesquisa(DBGrid1, new TDataSetModel(DBGrid1), Query);

    auto *pagina = new QVBoxLayout(this);
    pagina->setContentsMargins(0, 0, 0, 0);
    pagina->setSpacing(0);
    pagina->addWidget(Panel_ToolBar);
    pagina->addWidget(Panel1);
    pagina->addWidget(DBGrid1, 1);
}

QVariant TF_PesquisaGlobal::Open()
{
    // No dialog keeps a cursor open between calls, whatever happens here.
    struct FechaAoSair {
        TQuery *q;
        ~FechaAoSair() { q->Close(); }
    } fecha{Query};

    if (ShowModal() != mrOk)
        return QVariant();
    if (ResultField < 1 || ResultField > Query->FieldCount())
        throw Exception(QStringLiteral("Coluna %1 fora dos limites da pesquisa").arg(ResultField));
    const QVariant resultado = Query->Fields(ResultField - 1)->Value();
    Results.resize(Query->FieldCount());
    for (int i = 0; i < Query->FieldCount(); ++i)
        Results[i] = Query->Fields(i)->Value();
    return resultado;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    if (index < 1 || index > Results.size())
        throw Exception(QStringLiteral("Coluna %1 fora dos limites da pesquisa").arg(index));
    return Results[index - 1];
}

void TF_PesquisaGlobal::B_OKClick(QObject *) { SetModalResult(mrOk); }

void TF_PesquisaGlobal::B_CancelaClick(QObject *) { SetModalResult(mrCancel); }

// The search pattern from the typed word (letters A-Z in capitals) and the mode.
void TF_PesquisaGlobal::preencheWordSearch()
{
    const QString palavra = SecoesSQL::MaiusculasAZ(Word_Search->Text().trimmed());
    const QString porCento = QStringLiteral("%");
    QString valor;
    if (RadioButton2->isChecked())
        valor = palavra + porCento;
    else if (RadioButton3->isChecked())
        valor = porCento + palavra;
    else
        valor = porCento + palavra + porCento;
    Query->ParamByName(QStringLiteral("WordSearch")).SetAsString(valor);
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject *)
{
    preencheWordSearch();
    Query->Close();
    Query->Open();
}

void TF_PesquisaGlobal::DBGrid1DblClick(QObject *) { ClicaBotao(B_OK); }

void TF_PesquisaGlobal::DBGrid1TitleClick(int Column) { OrdenaGrid(DBGrid1, Column); }

void TF_PesquisaGlobal::OK1Click(QObject *) { ClicaBotao(B_OK); }

void TF_PesquisaGlobal::Cancela1Click(QObject *) { ClicaBotao(B_Cancela); }

void TF_PesquisaGlobal::Pesquisar1Click(QObject *) { ClicaBotao(B_Pesquisa); }

void TF_PesquisaGlobal::Pesquisar2Click(QObject *)
{
    ClicaBotao(B_Pesquisa);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal::FormShow(QObject *)
{
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->SetText(QString());
    if (WordSearch) {
        Panel1->setVisible(true);
        Word_Search->setFocus();
        preencheWordSearch();
    } else {
        Panel1->setVisible(false);
    }
    Query->Close();
    Query->Open();
}

void OrdenaGrid(TDBGrid *Grid, int Column)
{
    TScreenCursor ampulheta(TCursor::crHourGlass);
    auto *model = qobject_cast<TDataSetModel *>(Grid->model());
    auto *query = model ? qobject_cast<TQuery *>(model->DataSet()) : nullptr;
    TField *campo = query ? model->FieldOf(Column) : nullptr;
    if (!campo)
        return;
    const QString coluna = SecoesSQL::Identificador(campo->FieldName());

    const QStringList linhasAntigas = query->SQL().Lines();
    const std::vector<ParametroSalvo> parametros = salvaParametros(query);
    const QString texto = query->SQL().Text();
    const QString minusculo = texto.toLower();
    const int where = int(minusculo.indexOf(QLatin1String("where")));
    const int orderBy = int(minusculo.indexOf(QLatin1String("order by")));
    const int fim = int(texto.size()) - 2; // without the final line break

    QString cabeca = texto;
    QString textoWhere;
    QString textoOrder;
    if (where >= 0 && orderBy < 0) {
        textoWhere = trecho(texto, where + 6, fim);
        cabeca = texto.left(where);
    } else if (orderBy >= 0 && where < 0) {
        textoOrder = trecho(texto, orderBy + 9, fim);
        cabeca = texto.left(orderBy);
    } else if (where >= 0 && orderBy >= 0) {
        textoWhere = trecho(texto, where + 6, orderBy);
        textoOrder = trecho(texto, orderBy + 9, fim);
        cabeca = texto.left(where);
    }

    QString novo = cabeca;
    if (!textoWhere.isEmpty())
        novo += QStringLiteral(" where ") + textoWhere.trimmed();
    const QString sufixo = texto.contains(QStringLiteral(" order by ") + coluna + QStringLiteral(" ASC /* ORDER ASC */"))
        ? QStringLiteral(" DESC /* ORDER DESC */")
        : QStringLiteral(" ASC /* ORDER ASC */");
    if (textoOrder != coluna)
        novo += QStringLiteral(" order by ") + coluna + sufixo;

    query->SQL().Assign({novo});
    devolveParametros(query, parametros);
    try {
        query->Close();
        query->Open();
    } catch (const std::exception &) {
        Application()->MessageDlg(QStringLiteral("Erro no filtro!"), MB_OK | MB_ICONERROR);
        query->SQL().Assign(linhasAntigas);
        devolveParametros(query, parametros);
        query->Close();
        query->Open();
        Abort();
    }
}
