/*
 * A modal dialog for building a WHERE clause over a list query from rows of criteria: connector,
 * column, operator and one or two values. The criteria live in Q_Criterio, a cached query that
 * fetches no rows, and a fixed set of row panels shows a scrolling window over it, starting at
 * topo_. Filtro fills the column lists from the list query and shows the dialog. On OK it cuts the
 * list's SQL at its last WHERE and ORDER BY markers, adds one line per criterion with values bound
 * as FILTRO_n parameters, and tests the text on QryTeste. Only after that test passes are the SQL
 * and parameters moved to the list query, which is then reopened.
 */
#include "C_FiltroGlobal2.h"

#include "Exception.h"
#include "TQuery.h"
#include "SecoesSQL.h"
#include "StrToDate.h"
#include "TeclasDoControle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Field names of Q_Criterio, read and written through FieldByName; they must match the aliases of
// its SELECT.
const QString kConector = QStringLiteral("CONECTOR");
const QString kCampo = QStringLiteral("CAMPO");
const QString kOperador = QStringLiteral("OPERADOR");
const QString kValor1 = QStringLiteral("VALOR1");
const QString kValor2 = QStringLiteral("VALOR2");

// Column positions of Q_Criterio.
enum { cConector, cCampo, cOperador, cValor1, cValor2 };

// Order of each row's operator pick list; a stored operator not in this list shows as no
// selection, because findText returns -1.
const QStringList &operadores()
{
    static const QStringList lista{QStringLiteral("CONTENDO"),    QStringLiteral("DENTRO"),
                                   QStringLiteral("DIFERENTE"),   QStringLiteral("ENTRE"),
                                   QStringLiteral("FINALIZADO"),  QStringLiteral("IGUAL"),
                                   QStringLiteral("INICIADO"),    QStringLiteral("MAIOR"),
                                   QStringLiteral("MAIOR IGUAL"), QStringLiteral("MENOR"),
                                   QStringLiteral("MENOR IGUAL"), QStringLiteral("NULO")};
    return lista;
}

// The SQL comparison of each operator that compares with one value.
QString comparacao(const QString &operador)
{
    // DENTRO, ENTRE and NULO are absent, so value() gives an empty string for them;
    // linhaDoCriterio's last test uses that to tell single-value operators from unknown ones.
    static const QHash<QString, QString> tabela{
        {QStringLiteral("CONTENDO"), QStringLiteral("LIKE")},  {QStringLiteral("FINALIZADO"), QStringLiteral("LIKE")},
        {QStringLiteral("INICIADO"), QStringLiteral("LIKE")},  {QStringLiteral("DIFERENTE"), QStringLiteral("<>")},
        {QStringLiteral("IGUAL"), QStringLiteral("=")},        {QStringLiteral("MAIOR"), QStringLiteral(">")},
        {QStringLiteral("MAIOR IGUAL"), QStringLiteral(">=")}, {QStringLiteral("MENOR"), QStringLiteral("<")},
        {QStringLiteral("MENOR IGUAL"), QStringLiteral("<=")}};
    return tabela.value(operador);
}

// The items of a "DENTRO" list: split at commas and trimmed; an item typed as a
// quoted literal ('A-1') loses its outer quotes and has doubled quotes made
// single, as a user used to SQL literals types it; empty items are left out.
QStringList itensDaLista(const QString &texto)
{
    // Example: "'A-1', B ,,'O''X'" splits into "'A-1'", " B ", "" and "'O''X'", giving A-1, B and
    // O'X. The split comes before quotes are looked at, so a comma inside quotes still splits the
    // item.
    QStringList itens;
    for (QString item : texto.split(QLatin1Char(','))) {
        item = item.trimmed();
        // The size check keeps a lone quote from being treated as an opening and closing pair.
        if (item.size() >= 2 && item.startsWith(QLatin1Char('\'')) && item.endsWith(QLatin1Char('\''))) {
            item = item.mid(1, item.size() - 2);
            item.replace(QStringLiteral("''"), QStringLiteral("'"));
        }
        if (!item.isEmpty())
            itens << item;
    }
    return itens;
}

// A typed date as the platform reads one (short forms and a missing year
// included), at midnight.
bool converteData(const QString &texto, TDateTime &data)
{
    QDate d;
    // On failure data is left as the caller set it and false tells converte to stop.
    if (!TryStrToDate(texto, d))
        return false;
    data = DateTimeUtil::fromQDateTime(QDateTime(d, QTime(0, 0)));
    return true;
}

// Declared [[noreturn]], so after the message Abort() never comes back to converte; no parameter
// is added and the build of the filter stops there.
[[noreturn]] void dataInvalida()
{
    Application()->MessageDlg(QStringLiteral("Data Inválida!") + QLatin1Char('\n') + QLatin1Char('\r')
                                  + QStringLiteral("Formato válido : DD/MM/AAAA"),
                              MB_OK | MB_ICONERROR);
    Abort();
}

} // namespace

// Creates the criterion query with its update and data source objects, the test query and every
// widget. The observer forwards each event of a watched row control to eventoDaLinha.
TF_FiltroGlobal2::TF_FiltroGlobal2(QObject *owner)
    : TForm(owner),
      Q_Criterio(new TQuery(this)),
      Upd_Criterio(new TUpdateSQL(this)),
      DS_Criterio(new TDataSource(this)),
      QryTeste(new TQuery(this)),
      Panel_ToolBar(new TPanel(this)),
      ToolBar1(new TToolBar(Panel_ToolBar)),
      B_OK(new TSpeedButton(ToolBar1)),
      B_Cancela(new TSpeedButton(ToolBar1)),
      Label_Criterio(new TLabel(QStringLiteral("Critério de Seleção"), this)),
      Label_Campo(new TLabel(QStringLiteral("Campo"), this)),
      Label_Operador(new TLabel(QStringLiteral("Operador"), this)),
      Label_Valor(new TLabel(QStringLiteral("Valor"), this)),
      DBNavigator1(new QWidget(this)),
      nbInsert(new QToolButton(DBNavigator1)),
      nbDelete(new QToolButton(DBNavigator1)),
      DBCtrlGrid1(new QWidget(this)),
      ScrollBar_Criterios(new QScrollBar(Qt::Vertical, DBCtrlGrid1)),
      observador_(new TObservaEventos(this, [this](QObject *c, QEvent *e) { eventoDaLinha(c, e); }))
{
    setObjectName(QStringLiteral("F_FiltroGlobal2"));
    Q_Criterio->setObjectName(QStringLiteral("Q_Criterio"));
    Q_Criterio->DatabaseName = QStringLiteral("Data_Base");
    // Five blank columns of the criterion widths; never a row from the database.
    Q_Criterio->SQL().Assign(
        {QStringLiteral("SELECT RPAD(' ', 2) CONECTOR, RPAD(' ', 30) CAMPO, RPAD(' ', 15) OPERADOR,"),
         QStringLiteral("       RPAD(' ', 40) VALOR1, RPAD(' ', 40) VALOR2"), QStringLiteral("  FROM DUAL"),
         QStringLiteral(" WHERE 1 = 0")});
    // Cached updates keep inserts, edits and deletes in memory. Filtro opens Q_Criterio only when
    // it is closed, so criteria typed earlier show again on the next call.
    Q_Criterio->CachedUpdates = true;
    Upd_Criterio->setObjectName(QStringLiteral("Upd_Criterio"));
    Upd_Criterio->ModifySQL.Assign({QStringLiteral("/* inserido para permitir alterar */")});
    Upd_Criterio->InsertSQL.Assign({QStringLiteral("/* inserido para permitir inserir */")});
    Upd_Criterio->DeleteSQL.Assign({QStringLiteral("/* inserido para permitir excluir */")});
    // Q_Criterio and Upd_Criterio point at each other; the placeholder statements only let the
    // cached dataset accept changes.
    Upd_Criterio->DataSet = Q_Criterio;
    Q_Criterio->UpdateObject = Upd_Criterio;
    // Each new criterion gets its default connector, operator and column here.
    Q_Criterio->AfterInsert = [this](TDataSet *ds) { Q_CriterioAfterInsert(ds); };
    DS_Criterio->setObjectName(QStringLiteral("DS_Criterio"));
    DS_Criterio->SetDataSet(Q_Criterio);
    QryTeste->setObjectName(QStringLiteral("QryTeste"));
    QryTeste->DatabaseName = QStringLiteral("Data_Base");

    // Must run before the connects below and before mostraCriterios, which use the row widgets it
    // stores in linhas_.
    criaLayout();
    B_OK->OnClick = [this](QObject *s) { B_OK1Click(s); };
    B_Cancela->OnClick = [this](QObject *s) { B_Cancela1Click(s); };
    connect(nbInsert, &QToolButton::clicked, this, [this] { DispatchEvent(nbInsert, [this] { insereCriterio(); }); });
    connect(nbDelete, &QToolButton::clicked, this, [this] { DispatchEvent(nbDelete, [this] { excluiCriterio(); }); });
    // Redraws only when the top actually moves. mostraCriterios sets the value under a
    // QSignalBlocker, so its own moves of the bar never come back here.
    connect(ScrollBar_Criterios, &QScrollBar::valueChanged, this, [this](int topo) {
        if (topo != topo_) {
            topo_ = topo;
            mostraCriterios();
        }
    });
    // Any change to the set, to the current record's data or to the dataset state redraws every
    // visible row.
    connect(Q_Criterio, &TDataSet::RecordsChange, this, &TF_FiltroGlobal2::mostraCriterios);
    connect(Q_Criterio, &TDataSet::DataChange, this, &TF_FiltroGlobal2::mostraCriterios);
    connect(Q_Criterio, &TDataSet::StateChange, this, &TF_FiltroGlobal2::mostraCriterios);
    // With Q_Criterio still closed, total is 0, so only row 0 is visible; it and nbInsert stay
    // disabled until Filtro opens the query.
    mostraCriterios();
}

void TF_FiltroGlobal2::criaLayout()
{
    SetCaption(QStringLiteral("Filtro"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(602, 309);
    // primaryScreen can be null; the form then keeps its default position.
    if (QScreen *tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->SetColor(Qt::white);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_OK->SetCaption(QStringLiteral("&OK"));
    B_Cancela->setObjectName(QStringLiteral("B_Cancela"));
    B_Cancela->SetCaption(QStringLiteral("&Cancela"));
    ToolBar1->Add(B_OK);
    ToolBar1->Add(B_Cancela);
    auto *barra = new QVBoxLayout(Panel_ToolBar);
    barra->setContentsMargins(5, 3, 5, 3);
    barra->addWidget(ToolBar1);

    Label_Criterio->setObjectName(QStringLiteral("Label_Criterio"));
    QFont negrito = Label_Criterio->font();
    negrito.setBold(true);
    Label_Criterio->setFont(negrito);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    nbInsert->setObjectName(QStringLiteral("nbInsert"));
    nbInsert->setText(QStringLiteral("+"));
    nbInsert->setToolTip(QStringLiteral("Inserir critério"));
    nbDelete->setObjectName(QStringLiteral("nbDelete"));
    nbDelete->setText(QStringLiteral("-"));
    nbDelete->setToolTip(QStringLiteral("Excluir critério"));
    for (QToolButton *b : {nbInsert, nbDelete}) {
        b->setAutoRaise(true); // flat
        b->setFocusPolicy(Qt::NoFocus);
    }
    auto *navegador = new QHBoxLayout(DBNavigator1);
    navegador->setContentsMargins(0, 0, 0, 0);
    navegador->addWidget(nbInsert);
    navegador->addWidget(nbDelete);

    auto *cabecalho = new QHBoxLayout;
    cabecalho->addWidget(Label_Criterio);
    cabecalho->addStretch(1);
    cabecalho->addWidget(DBNavigator1);
    auto *titulos = new QHBoxLayout;
    // Spacing over the untitled connector column. The stretches 3, 2 and 5 follow the row layout:
    // column 3, operator 2, and the value edits 3 + 2 = 5.
    titulos->addSpacing(52);
    titulos->addWidget(Label_Campo, 3);
    titulos->addWidget(Label_Operador, 2);
    titulos->addWidget(Label_Valor, 5);

    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    ScrollBar_Criterios->setObjectName(QStringLiteral("ScrollBar_Criterios"));
    auto *grade = new QHBoxLayout(DBCtrlGrid1);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setSpacing(0);
    auto *coluna = new QVBoxLayout;
    coluna->setSpacing(0);
    // The panel count is fixed whatever the number of criteria; scrolling changes which criterion
    // each panel shows.
    for (int i = 0; i < kLinhasVisiveis; ++i) {
        linhas_[size_t(i)] = criaLinha(i);
        coluna->addWidget(linhas_[size_t(i)].Panel);
    }
    // The stretch keeps the rows at the top when some are hidden.
    coluna->addStretch(1);
    grade->addLayout(coluna, 1);
    grade->addWidget(ScrollBar_Criterios);

    auto *corpo = new QVBoxLayout;
    corpo->setContentsMargins(6, 4, 6, 4);
    corpo->addLayout(cabecalho);
    corpo->addLayout(titulos);
    corpo->addWidget(DBCtrlGrid1, 1);
    auto *pagina = new QVBoxLayout(this);
    pagina->setContentsMargins(0, 0, 0, 0);
    pagina->setSpacing(0);
    pagina->addWidget(Panel_ToolBar);
    pagina->addLayout(corpo, 1);
}

// Builds one row panel. i is its fixed slot; the criterion it writes is topo_ + i, read when the
// event comes.
TLinhaCriterio TF_FiltroGlobal2::criaLinha(int i)
{
    TLinhaCriterio l;
    l.Panel = new TPanel(DBCtrlGrid1);
    // Controls inside every row share the same names; eventoDaLinha tells the value edits apart by
    // name, and linhaDoControle tells rows apart by parent panel.
    l.Panel->setObjectName(QStringLiteral("Linha%1").arg(i));
    l.DBComboBox3 = new QComboBox(l.Panel);
    l.DBComboBox3->setObjectName(QStringLiteral("DBComboBox3"));
    // The OU connector becomes OR in the built SQL; anything else becomes AND.
    l.DBComboBox3->addItems({QStringLiteral("E"), QStringLiteral("OU")});
    l.DBComboBox1 = new QComboBox(l.Panel);
    l.DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    // The column list starts empty; Filtro fills it with the list query's field names on each
    // call.
    l.DBComboBox2 = new QComboBox(l.Panel);
    l.DBComboBox2->setObjectName(QStringLiteral("DBComboBox2"));
    l.DBComboBox2->addItems(operadores());
    l.DBEdit1 = new TEdit(l.Panel);
    l.DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    // 40 matches the width of VALOR1 and VALOR2 in Q_Criterio's SELECT.
    l.DBEdit1->setMaxLength(40);
    l.DBEdit2 = new TEdit(l.Panel);
    l.DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    l.DBEdit2->setMaxLength(40);

    auto *linha = new QHBoxLayout(l.Panel);
    linha->setContentsMargins(2, 1, 2, 1);
    linha->addWidget(l.DBComboBox3, 0);
    linha->addWidget(l.DBComboBox1, 3);
    linha->addWidget(l.DBComboBox2, 2);
    linha->addWidget(l.DBEdit1, 3);
    linha->addWidget(l.DBEdit2, 2);

    // Watched so that focus and clicks reach eventoDaLinha, which selects the row and sets the
    // value edits' read-only state.
    for (QWidget *w :
         {static_cast<QWidget *>(l.DBComboBox3), static_cast<QWidget *>(l.DBComboBox1),
          static_cast<QWidget *>(l.DBComboBox2), static_cast<QWidget *>(l.DBEdit1), static_cast<QWidget *>(l.DBEdit2)})
        observador_->Observa(w);

    // The pick lists and edits write to the criterion their row shows.
    const auto escolhe = [this, i](QComboBox *combo, const QString &campo) {
        // activated fires only on a user's pick, not on setCurrentIndex, so redrawing a row never
        // writes back to the dataset.
        connect(combo, &QComboBox::activated, this, [this, i, combo, campo] {
            DispatchEvent(combo, [&] {
                escreve(topo_ + i, campo, combo->currentText());
                // After the operator is stored, the values it does not use are cleared.
                if (campo == kOperador)
                    DBComboBox2Change(combo);
            });
        });
    };
    escolhe(l.DBComboBox3, kConector);
    escolhe(l.DBComboBox1, kCampo);
    escolhe(l.DBComboBox2, kOperador);
    for (auto [edit, campo] : {std::pair{l.DBEdit1, kValor1}, std::pair{l.DBEdit2, kValor2}}) {
        // Plain copies so the lambda can capture them; structured bindings cannot be captured
        // before C++20.
        TEdit *e = edit;
        const QString c = campo;
        // textEdited fires only on typing, not on setText from mostraCriterios.
        connect(e, &QLineEdit::textEdited, this,
                [this, i, e, c](const QString &texto) { DispatchEvent(e, [&] { escreve(topo_ + i, c, texto); }); });
    }
    return l;
}

// ---------------------------------------------------------------- control grid

int TF_FiltroGlobal2::totalLinhas() const
{
    // A closed query has no rows. During an insert the unposted record counts as one more row.
    if (!Q_Criterio->Active())
        return 0;
    return Q_Criterio->FetchedCount() + (Q_Criterio->State() == TDataSetState::dsInsert ? 1 : 0);
}

int TF_FiltroGlobal2::linhaAtual() const
{
    // During an insert, the row comes from linhaInserida_, set by editaCriterio or insereCriterio
    // before Insert().
    if (Q_Criterio->State() == TDataSetState::dsInsert)
        return linhaInserida_;
    return Q_Criterio->RecNo() - 1;
}

QVariant TF_FiltroGlobal2::valorNaLinha(int linha, int campo) const
{
    // The current row reads CurrentValue, so unposted edits show.
    if (linha == linhaAtual())
        return Q_Criterio->CurrentValue(campo);
    const bool inserindo = Q_Criterio->State() == TDataSetState::dsInsert;
    // Rows below an inserted record sit one place lower on screen. Example: records 0 to 2 with an
    // insert at row 1; screen row 2 reads record 1 and screen row 3 reads record 2.
    return Q_Criterio->RecordValue(inserindo && linha > linhaInserida_ ? linha - 1 : linha, campo);
}

void TF_FiltroGlobal2::mostraCriterios()
{
    // First the window scrolls so the current row is visible, then the rows are filled.
    const int total = totalLinhas();
    const int atual = linhaAtual();
    if (atual >= 0 && atual < topo_)
        topo_ = atual;
    // Example: with K rows shown, topo_ 0 and the current row at K + 2, topo_ becomes 3, so the
    // current row is the last one shown.
    if (atual >= topo_ + kLinhasVisiveis)
        topo_ = atual - kLinhasVisiveis + 1;
    // The clamp keeps the last page full when there are at least K rows, and pins topo_ to 0 when
    // there are fewer.
    topo_ = qBound(0, topo_, qMax(0, total - kLinhasVisiveis));
    {
        // Blocked so setting the bar does not call back through valueChanged.
        const QSignalBlocker bloqueio(ScrollBar_Criterios);
        ScrollBar_Criterios->setRange(0, qMax(0, total - kLinhasVisiveis));
        ScrollBar_Criterios->setPageStep(kLinhasVisiveis);
        ScrollBar_Criterios->setValue(topo_);
    }
    nbInsert->setEnabled(Q_Criterio->Active());
    // Delete is enabled while any row exists, an unposted insert included.
    nbDelete->setEnabled(total > 0);

    const auto texto = [](const QVariant &v) { return v.toString().trimmed(); };
    for (int i = 0; i < kLinhasVisiveis; ++i) {
        TLinhaCriterio &l = linhas_[size_t(i)];
        const int linha = topo_ + i;
        // An empty set still shows one row: typing into it adds the first criterion.
        l.Panel->setVisible(linha < qMax(total, 1));
        l.Panel->setEnabled(Q_Criterio->Active());
        // Marks the current criterion with a light blue background.
        l.Panel->SetColor(linha == atual ? QColor(0xE8, 0xF0, 0xFF) : palette().color(QPalette::Window));
        const bool temDados = linha < total;
        const auto mostra = [&](QComboBox *combo, int campo) {
            const QSignalBlocker bloqueio(combo);
            // Values are trimmed before the lookup; a column not in the current list, such as one
            // from another list query, shows blank.
            combo->setCurrentIndex(temDados ? combo->findText(texto(valorNaLinha(linha, campo))) : -1);
        };
        mostra(l.DBComboBox3, cConector);
        mostra(l.DBComboBox1, cCampo);
        mostra(l.DBComboBox2, cOperador);
        for (auto [edit, campo] : {std::pair{l.DBEdit1, int(cValor1)}, std::pair{l.DBEdit2, int(cValor2)}}) {
            const QString valor = temDados ? valorNaLinha(linha, campo).toString() : QString();
            if (edit->text() != valor) // the edit being typed in keeps its cursor
                edit->setText(valor);
        }
    }
}

int TF_FiltroGlobal2::linhaDoControle(QObject *control) const
{
    // Only direct children of a row panel match, which all five row controls are; any other object
    // gives -1.
    for (int i = 0; i < kLinhasVisiveis; ++i)
        if (control->parent() == linhas_[size_t(i)].Panel)
            return topo_ + i;
    return -1;
}

// Entering a row's control makes its criterion the current one; leaving a
// criterion posts it.
void TF_FiltroGlobal2::selecionaLinha(int linha)
{
    // No move when the row is already current or lies past the last row, as on the blank row of an
    // empty set.
    if (linha == linhaAtual() || linha >= totalLinhas())
        return;
    Q_Criterio->CheckBrowseMode();
    // RecNo is 1-based, while rows are counted from 0.
    Q_Criterio->SetRecNo(linha + 1);
}

void TF_FiltroGlobal2::editaCriterio()
{
    // Leaves an edit or insert already under way as it is.
    if (!Q_Criterio->Active())
        Q_Criterio->Open();
    if (Q_Criterio->State() != TDataSetState::dsBrowse)
        return;
    // Typing into the blank row of an empty set starts the first criterion at row 0.
    if (Q_Criterio->IsEmpty()) {
        linhaInserida_ = 0;
        Q_Criterio->Insert();
    } else {
        Q_Criterio->Edit();
    }
}

void TF_FiltroGlobal2::escreve(int linha, const QString &campo, const QString &texto)
{
    // The order matters: move to the row first (posting any other criterion), then enter edit
    // mode, then write.
    selecionaLinha(linha);
    editaCriterio();
    Q_Criterio->FieldByName(campo)->SetAsString(texto);
}

void TF_FiltroGlobal2::insereCriterio()
{
    if (!Q_Criterio->Active())
        Q_Criterio->Open();
    Q_Criterio->CheckBrowseMode();
    // On an empty set RecNo() - 1 may be below 0; it is clamped so the new row shows at the top.
    linhaInserida_ = qMax(0, Q_Criterio->RecNo() - 1); // before the current one, as Insert does
    Q_Criterio->Insert();
}

void TF_FiltroGlobal2::excluiCriterio()
{
    // Also allowed with nothing posted, as long as an inserted row is being edited.
    if (Q_Criterio->Active() && (!Q_Criterio->IsEmpty() || Q_Criterio->State() == TDataSetState::dsInsert))
        Q_Criterio->Delete(); // no confirmation
}

// Entering a row's control selects its criterion; clicking or entering the
// value edits applies the operator's edit rules.
void TF_FiltroGlobal2::eventoDaLinha(QObject *watched, QEvent *event)
{
    const QEvent::Type tipo = event->type();
    // The observer sees every event of the watched controls; only these three matter.
    if (tipo != QEvent::FocusIn && tipo != QEvent::MouseButtonRelease && tipo != QEvent::MouseButtonDblClick)
        return;
    const int linha = linhaDoControle(watched);
    if (linha < 0)
        return;
    DispatchEvent(watched, [&] {
        if (tipo == QEvent::FocusIn)
            selecionaLinha(linha);
        const bool edit1 = watched->objectName() == QLatin1String("DBEdit1");
        const bool edit2 = watched->objectName() == QLatin1String("DBEdit2");
        // DBEdit1's rule runs on a click release only; DBEdit2's runs on focus, release and
        // double-click.
        if (edit1 && tipo == QEvent::MouseButtonRelease)
            DBEdit1Click(watched);
        if (edit2)
            DBEdit2Click(watched);
    });
}

// ---------------------------------------------------------------- handlers

void TF_FiltroGlobal2::B_OK1Click(QObject *) { SetModalResult(mrOk); }

void TF_FiltroGlobal2::B_Cancela1Click(QObject *) { SetModalResult(mrCancel); }

void TF_FiltroGlobal2::Q_CriterioAfterInsert(TDataSet *DataSet)
{
    // Runs after every Insert(), from the navigator or from typing into an empty set.
    DataSet->FieldByName(kConector)->SetAsString(QStringLiteral("E"));
    DataSet->FieldByName(kOperador)->SetAsString(QStringLiteral("IGUAL"));
    // A new criterion shows no column yet: it starts on the list's first one.
    if (DataSet->FieldByName(kCampo)->AsString().trimmed().isEmpty())
        DataSet->FieldByName(kCampo)->SetAsString(CampoDefault);
}

void TF_FiltroGlobal2::DBEdit1Click(QObject *Sender)
{
    auto *edit = qobject_cast<TEdit *>(Sender);
    if (!edit || !Q_Criterio->Active())
        return;
    // Reads the current criterion, which a FocusIn on this row has already selected.
    const bool nulo = Q_Criterio->FieldByName(kOperador)->AsString().trimmed() == QLatin1String("NULO");
    edit->setReadOnly(nulo);
    edit->setCursor(nulo ? Qt::ForbiddenCursor : Qt::IBeamCursor);
}

void TF_FiltroGlobal2::DBEdit2Click(QObject *Sender)
{
    auto *edit = qobject_cast<TEdit *>(Sender);
    if (!edit || !Q_Criterio->Active())
        return;
    // The second value is typed only for ENTRE; any other operator makes the edit read-only.
    const bool entre = Q_Criterio->FieldByName(kOperador)->AsString().trimmed() == QLatin1String("ENTRE");
    edit->setReadOnly(!entre);
    edit->setCursor(entre ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

void TF_FiltroGlobal2::DBComboBox2Change(QObject *)
{
    // ENTRE keeps both values, NULO clears both, and any other operator keeps the first value and
    // clears the second.
    const QString operador = Q_Criterio->FieldByName(kOperador)->AsString().trimmed();
    if (operador == QLatin1String("ENTRE"))
        return;
    // Usually a no-op, because escreve has already put the record in edit mode; Clear needs edit
    // mode.
    editaCriterio();
    if (operador == QLatin1String("NULO"))
        Q_Criterio->FieldByName(kValor1)->Clear();
    Q_Criterio->FieldByName(kValor2)->Clear();
}

// ---------------------------------------------------------------- building the filter

QString TF_FiltroGlobal2::novoParametro(TFieldType tipo, const QVariant &valor, const QStringList &nomesEmUso)
{
    // Numbering goes on from the values already collected and skips names the list query uses,
    // ignoring case. Example: two values collected and :FILTRO_3 in use gives FILTRO_4.
    QString nome;
    int n = int(valoresCriterios_.size());
    do
        nome = QStringLiteral("FILTRO_%1").arg(++n);
    while (nomesEmUso.contains(nome, Qt::CaseInsensitive));
    // The name, type and value are kept for aplicaParametros; the returned text is the marker
    // placed in the SQL.
    valoresCriterios_.push_back({nome, tipo, valor});
    return QLatin1Char(':') + nome;
}

QString TF_FiltroGlobal2::linhaDoCriterio(TQuery *MTable, bool primeiro, const QStringList &nomesEmUso)
{
    // Reads the criterion Q_Criterio is on; Filtro moves it record by record.
    const QString campo = Q_Criterio->FieldByName(kCampo)->AsString().trimmed();
    const QString operador = Q_Criterio->FieldByName(kOperador)->AsString().trimmed();
    const QString valor1 = Q_Criterio->FieldByName(kValor1)->AsString().trimmed();
    const QString valor2 = Q_Criterio->FieldByName(kValor2)->AsString().trimmed();

    // A value as the column's class takes it: text and other columns get the
    // trimmed text, for the database to convert; date columns the parsed day.
    const auto converte = [&](const QString &texto) {
        // campo comes from a pick list filled with this query's own field names.
        if (MTable->FieldByName(campo)->DataType() == TFieldType::ftDateTime) {
            TDateTime data = 0;
            if (!converteData(texto, data))
                dataInvalida();
            return novoParametro(TFieldType::ftDateTime, data, nomesEmUso);
        }
        return novoParametro(TFieldType::ftString, texto, nomesEmUso);
    };

    QString sqlComparacao;
    QString parteValor;
    // NULO ignores both values.
    if (operador == QLatin1String("NULO")) {
        sqlComparacao = QStringLiteral("IS NULL");
    } else if (operador == QLatin1String("DENTRO")) {
        // Each item becomes its own string parameter, even on date columns. With no items the text
        // is "IN ()", and the test open judges it.
        QStringList marcadores;
        for (const QString &item : itensDaLista(valor1))
            marcadores << novoParametro(TFieldType::ftString, item, nomesEmUso);
        sqlComparacao = QStringLiteral("IN");
        parteValor = QLatin1Char('(') + marcadores.join(QStringLiteral(", ")) + QLatin1Char(')');
    } else if (operador == QLatin1String("ENTRE")) {
        sqlComparacao = QStringLiteral("BETWEEN");
        // Kept as a separate statement so the first value gets the lower FILTRO number; the order
        // in which the operands of + are evaluated is unspecified.
        const QString de = converte(valor1);
        parteValor = de + QStringLiteral(" AND ") + converte(valor2);
    } else if (operador == QLatin1String("CONTENDO")) {
        sqlComparacao = comparacao(operador);
        // The wildcards are added before conversion. Example: "ABC" becomes a parameter whose
        // value is %ABC%. On a date column the text no longer reads as a date, so the invalid-date
        // message is shown.
        parteValor = converte(QLatin1Char('%') + valor1 + QLatin1Char('%'));
    } else if (operador == QLatin1String("INICIADO")) {
        sqlComparacao = comparacao(operador);
        parteValor = converte(valor1 + QLatin1Char('%'));
    } else if (operador == QLatin1String("FINALIZADO")) {
        sqlComparacao = comparacao(operador);
        parteValor = converte(QLatin1Char('%') + valor1);
    } else if (!comparacao(operador).isEmpty()) {
        sqlComparacao = comparacao(operador);
        parteValor = converte(valor1);
    } else {
        // A blank or unlisted operator stops the build with an error.
        throw Exception(QStringLiteral("Operador de filtro desconhecido: %1").arg(operador));
    }

    // The first criterion gets no connector, so its own E/OU choice is ignored.
    const QString conector = primeiro ? QString()
                             : Q_Criterio->FieldByName(kConector)->AsString().trimmed() == QLatin1String("OU")
                                 ? QStringLiteral("OR")
                                 : QStringLiteral("AND");
    // A number column compared with LIKE is written as TO_CHAR(column), which
    // Oracle does by itself and PostgreSQL must be told.
    QString coluna = SecoesSQL::Identificador(campo);
    const TFieldType tipo = MTable->FieldByName(campo)->DataType();
    if (sqlComparacao == QLatin1String("LIKE") && (tipo == TFieldType::ftFloat || tipo == TFieldType::ftInteger))
        coluna = QStringLiteral("TO_CHAR(") + coluna + QLatin1Char(')');
    // Example: "OR  <column> LIKE :FILTRO_3", a connector, two spaces, the column, the comparison
    // and the value part.
    return conector + QStringLiteral("  ") + coluna + QLatin1Char(' ') + sqlComparacao + QLatin1Char(' ') + parteValor;
}

// The list query's own parameters by name, then the criterion values.
void TF_FiltroGlobal2::aplicaParametros(TQuery *query) const
{
    // The list's own values go first, then the values of the criteria.
    DevolveParametros(query, ParametersValues);
    DevolveParametros(query, valoresCriterios_);
}

bool TF_FiltroGlobal2::TestaFiltro(TQuery *Query)
{
    // With criteria, the text already has a WHERE, so the condition is added with AND; the test
    // returns no rows, but the database still has to parse and bind the text.
    Query->SQL().Add(Q_Criterio->Active() && !Q_Criterio->IsEmpty() ? QStringLiteral("AND 1 = 0")
                                                                    : QStringLiteral("WHERE 1 = 0"));
    aplicaParametros(Query);
    try {
        Query->Open();
    } catch (const std::exception &) {
        // the database refused the text: the answer is no
    }
    // The answer is whether the open succeeded; the query is closed either way.
    const bool abriu = Query->Active();
    Query->Close();
    return abriu;
}

void TF_FiltroGlobal2::Filtro(TQuery *MTable)
{
    using namespace SecoesSQL;
    // The destructor clears both parameter lists on every way out: cancel, a failed test, the
    // Abort of an invalid date, or a thrown error.
    struct Limpa {
        TF_FiltroGlobal2 *f;
        ~Limpa()
        {
            f->ParametersValues.clear();
            f->valoresCriterios_.clear();
        }
    } limpa{this};

    QStringList campos;
    for (int i = 0; i < MTable->FieldCount(); ++i)
        campos << MTable->Fields(i)->FieldName();
    for (TLinhaCriterio &l : linhas_) {
        const QSignalBlocker bloqueio(l.DBComboBox1);
        l.DBComboBox1->clear();
        l.DBComboBox1->addItems(campos);
    }
    // An empty string when the list query has no fields.
    CampoDefault = campos.value(0);
    // The list's parameter values are saved before its SQL is replaced, so they can be bound
    // again.
    ParametersValues = SalvaParametros(MTable);
    QStringList trabalho = MTable->SQL().Lines();
    QStringList ordem;

    if (!Q_Criterio->Active())
        Q_Criterio->Open();
    // The dialog opens on the first criterion.
    Q_Criterio->First();
    mostraCriterios();
    // OK stays false unless the filter is applied at the end.
    OK = false;
    if (ShowModal() != mrOk)
        return;

    Q_Criterio->First();
    const int where = UltimaLinhaCom(trabalho, MarcadorWhere);
    const int orderBy = UltimaLinhaCom(trabalho, MarcadorOrderBy);
    if (orderBy > 0) {
        ordem = trabalho.mid(orderBy);
        trabalho = trabalho.mid(0, orderBy);
    }
    if (where > 0)
        trabalho = trabalho.mid(0, where);

    // Parameter names of the criteria stay clear of those the list keeps.
    const QStringList nomesEmUso = TQuery::ParamNamesOf((trabalho + ordem).join(QStringLiteral("\r\n")));
    valoresCriterios_.clear();
    // Only the first criterion brings the marker and WHERE lines, so the next call finds and cuts
    // this clause.
    for (bool primeiro = true; !Q_Criterio->Eof(); primeiro = false) {
        const QString linha = linhaDoCriterio(MTable, primeiro, nomesEmUso);
        if (primeiro)
            trabalho << MarcadorWhere << QStringLiteral("WHERE ");
        trabalho << linha;
        Q_Criterio->Next();
    }

    // The test runs on QryTeste; if it fails, the list query's SQL and parameters are left
    // untouched.
    QryTeste->Close();
    QryTeste->SQL().Assign(trabalho);
    if (!TestaFiltro(QryTeste)) {
        Application()->MessageDlg(QStringLiteral("Erro no Critério de Seleção!"), MB_OK | MB_ICONERROR);
        return;
    }
    // The ORDER BY part cut off earlier goes back after the criteria.
    MTable->SQL().Assign(trabalho + ordem);
    aplicaParametros(MTable);
    MTable->Open();
    // Set only once the filtered list has opened.
    OK = true;
}
