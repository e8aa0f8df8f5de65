/*
 * Runs a modal lookup dialog over a caller's SELECT and returns one column of the row the user
 * accepts. Open wraps the statement, opens Query, and in word-search style fills ComboBox1 with
 * the query's field names. The search button, the panel's Localizar1 item and Pesquisar1 all reach
 * B_PesquisaClick. That method hands the chosen column, operator, word and case radios to
 * pesquisaPorCampo. Enter moves the user from the panel to the grid and then to B_OK, and a title
 * click re-sorts through ordenaPorTitulo.
 */
#include "C_PesquisaGlobal2.h"

#include "TDataSetModel.h"
#include "TScreenCursor.h"
#include "TeclasDoControle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// Starts null; nothing in this file assigns it.
TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QObject *owner)
    : TF_PesquisaBase(owner, QStringLiteral("F_PesquisaGlobal2"), QStringLiteral("&Pesquisar")),
      ComboBox1(new QComboBox(Panel1)),
      ComboBox2(new QComboBox(Panel1)),
      Word_Search(new TEdit(Panel1)),
      B_Pesquisa(BotaoDePesquisa(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"))),
      RadioMaiuscula(new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1)),
      RadioMinuscula(new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1)),
      RadioIdentico(new QRadioButton(QStringLiteral("&Idêntico"), Panel1)),
      PopupMenu2(new TPopupMenu(Panel1))
{
    KeyPreview = true;
    criaLayout();
    B_Pesquisa->OnClick = [this](QObject *s) { B_PesquisaClick(s); };

    // The search panel's own menu: Enter inside the panel searches, before the form's Enter.
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->AddItem(QStringLiteral("Localizar1"), QStringLiteral("&Localizar"),
                                     QKeySequence(Qt::Key_Return));
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    Localizar1->OnClick = [this](QObject *s) { Localizar1Click(s); };
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, PopupMenu2,
            [this](const QPoint &pos) { PopupMenu2->popup(Panel1->mapToGlobal(pos)); });
    // Each handler receives an int key it may change: in Word_Search it searches, in DBGrid1 it
    // accepts the row.
    new TTeclaAbaixo(Word_Search, [this](int &key) { Word_SearchKeyDown(Word_Search, key); });
    new TTeclaAbaixo(DBGrid1, [this](int &key) { DBGrid1KeyDown(DBGrid1, key); });
    // Enter anywhere in Panel1 runs Localizar1Click, which searches and then moves the focus to
    // the grid, where the next Enter accepts.
    new TAtalhoEnter(Panel1, Localizar1, [this] { Localizar1Click(Localizar1); });
}

void TF_PesquisaGlobal2::criaLayout()
{
    SetClientSize(705, 440);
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
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    montaPagina();
}

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    using namespace SecoesSQL;
    // Whatever fecha does to Query at scope exit happens after the return value is built, so
    // valorDaColuna still reads the accepted row.
    FechaAoSair fecha{Query};
    Query->Close();
    // The caller's statement becomes a derived table, so the WHERE and ORDER BY markers after it
    // act on its result columns whatever clauses it has.
    Query->SQL().Assign({QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), MarcadorWhere, MarcadorOrderBy});
    esqueceValorPesquisado();
    Query->Open();

    // Only pgWordSearch shows the panel and enables Pesquisar1; any other Style hides both,
    // leaving only the grid to pick from.
    if (Style == pgWordSearch) {
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        for (int i = 0; i < Query->FieldCount(); ++i)
            ComboBox1->addItem(Query->Fields(i)->FieldName());
        // DefaultField and DefaultOperator are 1-based: DefaultField 3 selects the third field,
        // and 0 gives index -1, no column chosen.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    } else {
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
    }

    // Any result but mrOk yields a Null QVariant; on mrOk the accepted row is still current when
    // it is read.
    if (ShowModal() != mrOk)
        return QVariant();
    return valorDaColuna(ResultField);
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject *)
{
    // The texts are passed as they stand, so an empty word is searched too.
    pesquisaPorCampo(ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->Text(),
                     modoCaixa(RadioMaiuscula, RadioMinuscula));
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int Column) { ordenaPorTitulo(Column); }

void TF_PesquisaGlobal2::DBGrid1KeyDown(QObject *, int &Key)
{
    // Key 13 in the grid clicks B_OK, accepting the current row.
    if (Key == 13)
        ClicaBotao(B_OK);
}

void TF_PesquisaGlobal2::Pesquisar1Click(QObject *) { ClicaBotao(B_Pesquisa); }

void TF_PesquisaGlobal2::Localizar1Click(QObject *)
{
    ClicaBotao(B_Pesquisa);
    // The focus goes to the grid so that the user's next key 13 reaches DBGrid1KeyDown and
    // accepts.
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::Word_SearchKeyDown(QObject *, int &Key)
{
    if (Key == 13)
        ClicaBotao(B_Pesquisa);
}

void TF_PesquisaGlobal2::FormShow(QObject *)
{
    // isVisibleTo checks against this form, so it works while the form itself is being shown; with
    // the panel hidden (pgSingle) the focus is left where it is.
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled())
        Word_Search->setFocus();
}
