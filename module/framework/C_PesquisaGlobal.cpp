/*
 * Implements the general lookup dialog and the title-click sort shared by data grids.
 * preencheWordSearch turns the typed word and the chosen mode into the WordSearch pattern, and
 * FormShow and B_PesquisaClick reopen the query with it. Open shows the dialog modally, copies
 * every column of the accepted row into Results for GetResults, and closes the query on any exit.
 * OrdenaGrid rewrites a grid's query around its WHERE and ORDER BY sections, keeping the
 * parameters, and restores the old text when the database rejects the new one.
 */
#include "C_PesquisaGlobal.h"

#include "Exception.h"
#include "ParametrosSalvos.h"
#include "SecoesSQL.h"
#include "TDataSetModel.h"
#include "TScreenCursor.h"
#include "TeclasDoControle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;

namespace {

// The characters of texto from inicio up to fim (exclusive); empty when the
// range is empty or reversed.
QString trecho(const QString &texto, int inicio, int fim)
{
    // Example: trecho("abcdef", 2, 4) is "cd"; OrdenaGrid relies on the empty result when a
    // keyword's offset runs past the end.
    return fim > inicio ? texto.mid(inicio, fim - inicio) : QString();
}

} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QObject *owner)
    : TF_PesquisaBase(owner, QStringLiteral("F_PesquisaGlobal"), QStringLiteral("&Pesquisar")),
      Label1(new TLabel(QStringLiteral("Modo de Pesquisa:"), Panel1)),
      RadioButton1(new QRadioButton(QStringLiteral("Conteúdo"), Panel1)),
      RadioButton2(new QRadioButton(QStringLiteral("Iniciado por"), Panel1)),
      RadioButton3(new QRadioButton(QStringLiteral("Finalizado por"), Panel1)),
      Word_Search(new TEdit(Panel1)),
      B_Pesquisa(BotaoDePesquisa(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"))),
      PopupMenu2(new TPopupMenu(Panel1))
{
    criaLayout();
    B_Pesquisa->OnClick = [this](QObject *s) { B_PesquisaClick(s); };

    // The search panel's own menu: Enter inside the panel searches, before the form's Enter.
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Pesquisar2 = PopupMenu2->AddItem(QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"),
                                     QKeySequence(Qt::Key_Return));
    // Limited to its widget, this Return shortcut does not compete with OK1's Return across the
    // form.
    Pesquisar2->setShortcutContext(Qt::WidgetShortcut);
    Pesquisar2->OnClick = [this](QObject *s) { Pesquisar2Click(s); };
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, PopupMenu2,
            [this](const QPoint &pos) { PopupMenu2->popup(Panel1->mapToGlobal(pos)); });
    new TAtalhoEnter(Panel1, Pesquisar2, [this] { Pesquisar2Click(Pesquisar2); });
}

void TF_PesquisaGlobal::criaLayout()
{
    SetClientSize(426, 336);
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
    montaPagina();
}

QVariant TF_PesquisaGlobal::Open()
{
    // Closes Query on every way out, including cancel and an exception from valorDaColuna.
    FechaAoSair fecha{Query};
    if (ShowModal() != mrOk)
        return QVariant();
    // Read first: an out-of-range ResultField throws before Results is touched.
    const QVariant resultado = valorDaColuna(ResultField);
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

// The search pattern from the typed word (letters A-Z in capitals) and the mode.
void TF_PesquisaGlobal::preencheWordSearch()
{
    const QString palavra = SecoesSQL::MaiusculasAZ(Word_Search->Text().trimmed());
    const QString porCento = QStringLiteral("%");
    QString valor;
    // Example with the word "AB": Iniciado por binds "AB%", Finalizado por "%AB" and Conteúdo
    // "%AB%".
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

// Uses OrdenaGrid, not the base's ordenaPorTitulo: the WHERE text is kept as written and the sort
// alternates direction.
void TF_PesquisaGlobal::DBGrid1TitleClick(int Column) { OrdenaGrid(DBGrid1, Column); }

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
        // Without the panel, WordSearch is not filled here; the query opens with whatever the
        // caller bound.
        Panel1->setVisible(false);
    }
    Query->Close();
    // Reopened on every show, so each showing runs the query afresh.
    Query->Open();
}

void OrdenaGrid(TDBGrid *Grid, int Column)
{
    TScreenCursor ampulheta(TCursor::crHourGlass);
    auto *model = qobject_cast<TDataSetModel *>(Grid->model());
    auto *query = model ? qobject_cast<TQuery *>(model->DataSet()) : nullptr;
    TField *campo = query ? model->FieldOf(Column) : nullptr;
    // Nothing happens unless the grid's model is a TDataSetModel over a TQuery and the column has
    // a field.
    if (!campo)
        return;
    const QString coluna = SecoesSQL::Identificador(campo->FieldName());

    const QStringList linhasAntigas = query->SQL().Lines();
    // Parameters are saved before the text is replaced and handed back after each assignment, on
    // the undo path too.
    const ParametrosSalvos parametros = SalvaParametros(query);
    const QString texto = query->SQL().Text();
    const QString minusculo = texto.toLower();
    const int where = int(minusculo.indexOf(QLatin1String("where")));
    const int orderBy = int(minusculo.indexOf(QLatin1String("order by")));
    const int fim = int(texto.size()) - 2; // without the final line break

    QString cabeca = texto;
    QString textoWhere;
    QString textoOrder;
    if (where >= 0 && orderBy < 0) {
        // +6 skips "where" and the character after it; +9 skips "order by" and one more. Example:
        // in "select * from t where a = 1" the head is "select * from t " and the WHERE text
        // starts at "a".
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

    // Without either keyword the whole text stays as the head and only an ORDER BY is added.
    QString novo = cabeca;
    if (!textoWhere.isEmpty())
        novo += QStringLiteral(" where ") + textoWhere.trimmed();
    const QString sufixo = texto.contains(QStringLiteral(" order by ") + coluna
                                          + QStringLiteral(" ASC /* ORDER ASC */"))
                               ? QStringLiteral(" DESC /* ORDER DESC */")
                               : QStringLiteral(" ASC /* ORDER ASC */");
    if (textoOrder != coluna)
        novo += QStringLiteral(" order by ") + coluna + sufixo;

    query->SQL().Assign({novo});
    DevolveParametros(query, parametros);
    try {
        query->Close();
        query->Open();
    } catch (const std::exception &) {
        // The message comes first, then the old text and parameters are restored and the query
        // reopened before Abort ends the caller's action silently.
        Application()->MessageDlg(QStringLiteral("Erro no filtro!"), MB_OK | MB_ICONERROR);
        query->SQL().Assign(linhasAntigas);
        DevolveParametros(query, parametros);
        query->Close();
        query->Open();
        Abort();
    }
}
