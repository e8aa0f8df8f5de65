/*
 * Runs a modal lookup dialog over a caller's SELECT, with an optional fixed order, and returns one
 * column of the accepted row. QueryAfterOpen clears the Visible flag of every ROWID field, and
 * that flag hides the column both on opening and after each model reset. Open also drops ROWID
 * from the column list and sets Tag, which FormShow reads to choose between the word box and the
 * grid for the first focus. B_Localiza stays disabled while Word_Search is empty. A search through
 * it that leaves exactly one row clicks B_OK at once.
 */
#include "C_PesquisaGlobal5.h"

#include "Exception.h"
#include "TDataSetModel.h"
#include "TScreenCursor.h"
#include "TeclasDoControle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// Starts null; nothing in this file assigns it.
TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QObject *owner)
    : TF_PesquisaBase(owner, QStringLiteral("F_PesquisaGlobal5"), QStringLiteral("&Localizar")),
      B_Localiza(BotaoDePesquisa(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"))),
      ComboBox1(new QComboBox(Panel1)),
      ComboBox2(new QComboBox(Panel1)),
      Word_Search(new TEdit(Panel1)),
      RadioMaiuscula(new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1)),
      RadioMinuscula(new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1)),
      RadioIdentico(new QRadioButton(QStringLiteral("&Idêntico"), Panel1)),
      PopupMenu2(new TPopupMenu(Word_Search))
{
    // Hooked here, before Open first opens Query, so ROWID is hidden on that opening as well.
    Query->AfterOpen = [this](TDataSet *ds) { QueryAfterOpen(ds); };
    criaLayout();
    B_Localiza->OnClick = [this](QObject *s) { B_LocalizaClick(s); };
    B_Localiza->SetHint(QStringLiteral("Localiza um registro"));
    // Stays disabled until Word_Search holds text; Word_SearchChange keeps it in step.
    B_Localiza->setEnabled(false);

    // The search box's own menu: its Enter searches, and comes before the form's.
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->AddItem(QStringLiteral("Localizar1"), QStringLiteral("Localizar"),
                                     QKeySequence(Qt::Key_Return));
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    Localizar1->OnClick = [this](QObject *s) { Localizar1Click(s); };
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, PopupMenu2,
            [this](const QPoint &pos) { PopupMenu2->popup(Word_Search->mapToGlobal(pos)); });
    new TTeclaAbaixo(Word_Search, [this](int &key) { Word_SearchKeyDown(Word_Search, key); });
    // Enter in the word box runs Localizar1Click: search, then the focus moves to the grid.
    new TAtalhoEnter(Word_Search, Localizar1, [this] { Localizar1Click(Localizar1); });

    Word_Search->OnChange = [this](QObject *s) { Word_SearchChange(s); };
    // Entering the box by keyboard or by showing the dialog selects the word,
    // so that typing replaces it; a click places the cursor instead.
    auto *autoSelecao = new TObservaEventos(Word_Search, [](QObject *edit, QEvent *e) {
        if (e->type() == QEvent::FocusIn && static_cast<QFocusEvent *>(e)->reason() != Qt::MouseFocusReason)
            static_cast<QLineEdit *>(edit)->selectAll();
    });
    autoSelecao->Observa(Word_Search);
    // A reset of the grid's model shows every column again: hide ROWID anew.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // Columns follow each field's Visible flag, which QueryAfterOpen clears for ROWID; columns
        // with no field are left as they are.
        for (int c = 0; c < model_->columnCount(); ++c)
            if (TField *f = model_->FieldOf(c))
                DBGrid1->setColumnHidden(c, !f->Visible);
    });
}

void TF_PesquisaGlobal5::criaLayout()
{
    SetClientSize(540, 438);
    ToolBar1->AddDivider();
    ToolBar1->Add(B_Localiza);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The order differs from F_PesquisaGlobal2: here DefaultOperator 1 picks Iniciado and 3 picks
    // Contendo.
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
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    montaPagina();
    Word_Search->setFocus(); // the active control at design
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    using namespace SecoesSQL;
    // Whatever fecha does to Query at scope exit happens after valorDaColuna has read the accepted
    // row.
    FechaAoSair fecha{Query};
    Query->Close();
    QStringList linhas{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), MarcadorWhere, MarcadorOrderBy};
    // A blank or all-space OrderField adds nothing; otherwise the trimmed name goes through
    // Identificador into an ORDER BY line after the order-by marker.
    if (!OrderField.trimmed().isEmpty())
        linhas << QStringLiteral("ORDER BY ") + Identificador(OrderField.trimmed());
    Query->SQL().Assign(linhas);
    esqueceValorPesquisado();
    Query->Open();

    if (Style == pgWordSearch) {
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        // Stays -1 when no field is named ROWID in any case; with several matches the last one
        // wins.
        int rowid = -1;
        for (int i = 0; i < Query->FieldCount(); ++i) {
            ComboBox1->addItem(Query->Fields(i)->FieldName());
            if (Query->Fields(i)->FieldName().toUpper() == QLatin1String("ROWID"))
                rowid = i;
        }
        // DefaultField counts the full list; the chosen column stays chosen when
        // ROWID goes, and nothing is chosen when ROWID itself was.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        // Fields ID, ROWID, NOME with DefaultField 3: escolhida 2, rowid 1, so NOME is chosen at
        // its new index 1. With DefaultField 2, ROWID itself was chosen and the index becomes -1.
        if (rowid >= 0) {
            const int escolhida = ComboBox1->currentIndex();
            ComboBox1->removeItem(rowid);
            ComboBox1->setCurrentIndex(escolhida == rowid ? -1 : escolhida > rowid ? escolhida - 1 : escolhida);
        }
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        // FormShow reads this to put the focus in Word_Search instead of the grid.
        Tag = 1;
    } else {
        B_Localiza->setVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }

    // Any result but mrOk yields a Null QVariant.
    if (ShowModal() != mrOk)
        return QVariant();
    return valorDaColuna(ResultField);
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject *)
{
    pesquisaPorCampo(ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->Text(),
                     modoCaixa(RadioMaiuscula, RadioMinuscula));

    // Exactly one row is the answer: accept it. Two or more: stay on the first.
    if (Query->IsEmpty())
        return;
    Query->First();
    int passos = 0;
    while (!Query->Eof()) {
        // Counting stops at the second row: the cursor goes back to the first and Abort is called,
        // so a result of two or more rows is never accepted here.
        if (++passos == 2) {
            Query->First();
            Abort();
        }
        Query->Next();
    }
    // Exactly one row: for example, a single match for a typed code closes the dialog with that
    // row as the answer.
    if (passos == 1)
        ClicaBotao(B_OK);
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int Column) { ordenaPorTitulo(Column); }

// Pesquisar1 goes through the same button, so it gets the single-row accept too.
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

// Only an empty text disables; a single space still enables the search.
void TF_PesquisaGlobal5::Word_SearchChange(QObject *) { B_Localiza->setEnabled(!Word_Search->Text().isEmpty()); }

void TF_PesquisaGlobal5::QueryAfterOpen(TDataSet *DataSet)
{
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField *f = DataSet->Fields(i);
        // The compare is case-insensitive, so rowid or RowId is hidden too.
        if (f->FieldName().toUpper() == QLatin1String("ROWID")) {
            f->Visible = false;
            DBGrid1->setColumnHidden(i, true);
        }
    }
}

void TF_PesquisaGlobal5::FormShow(QObject *)
{
    // Tag 1 means Open ran in word-search style. Otherwise the grid takes the focus, since the
    // search panel is hidden.
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}
