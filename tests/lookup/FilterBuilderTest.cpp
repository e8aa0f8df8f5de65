// The filter builder over a list query on a real database, called the way a
// list form calls it: a fresh dialog with the kept criteria, Filtro, and the
// criteria kept again when the filter was applied.
#include "C_FiltroGlobal2.h"
#include "Exception.h"
#include "TDatabase.h"
#include "ModuleFixture.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// The filter writes its WHERE section after kMarcadorWhere and, as filtrada shows, keeps
// kMarcadorOrderBy and every line after it.
const QString kMarcadorWhere = QStringLiteral("/* Clausula WHERE */");
const QString kMarcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// A list query in the section layout, sorted by a title click.
const QStringList kLista{
    QStringLiteral("SELECT * FROM (SELECT codigo \"Código\", nome \"Nome\", data_registro \"Data\", valor \"Valor\""),
    QStringLiteral("                 FROM registro) r"),
    kMarcadorWhere,
    kMarcadorOrderBy,
    QStringLiteral("ORDER BY \"Código\" DESC"),
};

// One criterion as Q_Criterio holds it, in the order CONECTOR, CAMPO, OPERADOR, VALOR1, VALOR2;
// filtra reads the fields back by position 0 to 4 in that same order.
struct Criterio {
    QString conector, campo, operador, valor1, valor2;
};

// What one filtra call saw: ok is the dialog's OK flag and abortou that Filtro raised EAbort.
struct Resultado {
    bool ok = false;
    bool abortou = false;
    QStringList teste; // the trial text
};

class FilterTest : public ModuleFixture {
protected:
    // The base fixture is handed the suite's database, which SetUpTestSuite has created before any
    // fixture is constructed.
    FilterTest() : ModuleFixture(db) {}
    static void SetUpTestSuite()
    {
        db = new TestDatabase(QStringLiteral("filtro"));
        // Six rows chosen for the operators: 1 and 2 fall on 10 March at midnight and at 14:30, 3
        // and 4 hold a quote, semicolon, comment, percent sign and underscore, 5 has a null date
        // and value, and 6 contains both Alfa and Beta.
        db->Exec(QStringLiteral(
            "create table registro(codigo numeric primary key, nome varchar(60), data_registro timestamp(0),"
            " valor numeric(10,2));"
            "insert into registro values"
            " (1, 'Alfa', '2024-03-10 00:00', 10), (2, 'Beta', '2024-03-10 14:30', 20),"
            " (3, 'O''Brien; -- x', '2024-03-11 00:00', 30), (4, '50% off_x', '2024-03-12 00:00', 40),"
            " (5, 'Gama', NULL, NULL), (6, 'Alfa Beta', '2024-04-01 00:00', 60)"));
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        // A fresh list query per test, opened on the unfiltered kLista, so no test sees a filter
        // another one wrote.
        lista = std::make_unique<TQuery>();
        lista->DatabaseName = QStringLiteral("Data_Base");
        abreLista(kLista);
    }
    void TearDown() override { lista.reset(); }

    void abreLista(const QStringList &sql)
    {
        // Closed, given the new text and reopened; each case calls this to undo the filter an
        // earlier case wrote into the SQL.
        lista->Close();
        lista->SQL().Assign(sql);
        lista->Open();
    }

    // One click of the list's "Filtro" button: the kept criteria go into a fresh
    // dialog, the steps run while it is shown (then OK, unless they closed it),
    // and an applied filter's criteria are kept for the next click.
    Resultado filtra(std::function<void(TF_FiltroGlobal2 &)> passos = {})
    {
        Resultado r;
        TF_FiltroGlobal2 dialog(app.get());
        // Q_Criterio is reopened before the kept criteria are appended, so the dialog shows them
        // in the order they were kept.
        dialog.Q_Criterio->Close();
        dialog.Q_Criterio->Open();
        for (const Criterio &c : mantidos) {
            dialog.Q_Criterio->Append();
            dialog.Q_Criterio->FieldByName(QStringLiteral("CONECTOR"))->SetAsString(c.conector);
            dialog.Q_Criterio->FieldByName(QStringLiteral("CAMPO"))->SetAsString(c.campo);
            dialog.Q_Criterio->FieldByName(QStringLiteral("OPERADOR"))->SetAsString(c.operador);
            dialog.Q_Criterio->FieldByName(QStringLiteral("VALOR1"))->SetAsString(c.valor1);
            dialog.Q_Criterio->FieldByName(QStringLiteral("VALOR2"))->SetAsString(c.valor2);
            dialog.Q_Criterio->Post();
        }
        // The steps are queued on a zero timer so they run once Filtro has shown the dialog and
        // its event loop is turning; afterwards, if the dialog is still modal with no result, OK
        // is clicked for them.
        QTimer::singleShot(0, &dialog, [&] {
            QApplication::setActiveWindow(&dialog);
            if (passos)
                passos(dialog);
            if (dialog.Modal() && dialog.ModalResult() == mrNone)
                QTest::mouseClick(dialog.B_OK, Qt::LeftButton);
        });
        // EAbort is how Filtro gives up after telling the user of a bad date; it is caught so the
        // result can still be read.
        try {
            dialog.Filtro(lista.get());
        } catch (const EAbort &) {
            r.abortou = true;
        }
        r.ok = dialog.OK;
        r.teste = dialog.QryTeste->SQL().Lines();
        // Only an accepted dialog replaces the kept criteria, so Cancel or a failed trial leaves
        // them as they were for the next click.
        if (r.ok) {
            mantidos.clear();
            TQuery *q = dialog.Q_Criterio;
            for (q->First(); !q->Eof(); q->Next())
                mantidos.append({q->Fields(0)->AsString(), q->Fields(1)->AsString(), q->Fields(2)->AsString(),
                                 q->Fields(3)->AsString(), q->Fields(4)->AsString()});
        }
        return r;
    }

    QList<int> codigos()
    {
        // Codes in the order the query returned them; an inactive list gives an empty list instead
        // of failing.
        QList<int> r;
        if (!lista->Active())
            return r;
        const int n = lista->RecordCount();
        for (int i = 0; i < n; ++i)
            r << lista->RecordValue(i, 0).toInt();
        return r;
    }
    static void escolhe(QComboBox *combo, const QString &item)
    {
        const int i = combo->findText(item);
        ASSERT_GE(i, 0) << item.toStdString();
        combo->setCurrentIndex(i);
        // setCurrentIndex alone emits no activated signal; emitting it makes the dialog react as
        // it would to a pick by the user.
        emit combo->activated(i); // as a pick of the user
    }

    static TestDatabase *db;
    std::unique_ptr<TQuery> lista;
    QList<Criterio> mantidos;
};

TestDatabase *FilterTest::db = nullptr;

QStringList filtrada(const QStringList &linhasDosCriterios)
{
    // The expected SQL of a filtered kLista: its first two lines, the WHERE marker, a bare "WHERE
    // " line, the criterion lines, then the ORDER BY marker and clause unchanged, e.g. seven lines
    // for one criterion.
    return kLista.mid(0, 2) + QStringList{kMarcadorWhere, QStringLiteral("WHERE ")} + linhasDosCriterios
           + kLista.mid(3);
}

TEST_F(FilterTest, EveryOperatorByFieldClassBindsItsValues)
{
    const struct {
        Criterio criterio;
        QString linha;
        QList<int> codigos;
    } casos[] = {
        {{"E", "Nome", "IGUAL", "Alfa", ""}, "  \"Nome\" = :FILTRO_1", {1}},
        {{"E", "Nome", "DIFERENTE", " Alfa ", ""}, "  \"Nome\" <> :FILTRO_1", {6, 5, 4, 3, 2}},
        {{"E", "Nome", "CONTENDO", "Beta", ""}, "  \"Nome\" LIKE :FILTRO_1", {6, 2}},
        {{"E", "Nome", "INICIADO", "Alfa", ""}, "  \"Nome\" LIKE :FILTRO_1", {6, 1}},
        {{"E", "Nome", "FINALIZADO", "Beta", ""}, "  \"Nome\" LIKE :FILTRO_1", {6, 2}},
        {{"E", "Nome", "DENTRO", " Alfa ,'Gama',, ", ""}, "  \"Nome\" IN (:FILTRO_1, :FILTRO_2)", {5, 1}},
        {{"E", "Código", "CONTENDO", "5", ""}, "  TO_CHAR(\"Código\") LIKE :FILTRO_1", {5}},
        {{"E", "Código", "DENTRO", "1, 3", ""}, "  \"Código\" IN (:FILTRO_1, :FILTRO_2)", {3, 1}},
        {{"E", "Código", "ENTRE", "2", "4"}, "  \"Código\" BETWEEN :FILTRO_1 AND :FILTRO_2", {4, 3, 2}},
        {{"E", "Código", "MAIOR", "4", ""}, "  \"Código\" > :FILTRO_1", {6, 5}},
        {{"E", "Código", "MAIOR IGUAL", "4", ""}, "  \"Código\" >= :FILTRO_1", {6, 5, 4}},
        {{"E", "Valor", "MENOR", "20", ""}, "  \"Valor\" < :FILTRO_1", {1}},
        {{"E", "Valor", "MENOR IGUAL", "20", ""}, "  \"Valor\" <= :FILTRO_1", {2, 1}},
        {{"E", "Valor", "NULO", "lixo", "lixo"}, "  \"Valor\" IS NULL ", {5}},
        // Dates compare with midnight of the typed day.
        {{"E", "Data", "IGUAL", "10/03/2024", ""}, "  \"Data\" = :FILTRO_1", {1}},
        {{"E", "Data", "ENTRE", "10/03/2024", "11/03/2024"}, "  \"Data\" BETWEEN :FILTRO_1 AND :FILTRO_2", {3, 2, 1}},
        {{"E", "Data", "MAIOR", "11/03/2024", ""}, "  \"Data\" > :FILTRO_1", {6, 4}},
        {{"E", "Data", "MENOR", "1/4/2024", ""}, "  \"Data\" < :FILTRO_1", {4, 3, 2, 1}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE((c.criterio.campo + QLatin1Char(' ') + c.criterio.operador).toStdString());
        // Each case reopens the list and replaces the kept criteria, so it starts from the
        // unfiltered query.
        abreLista(kLista);
        mantidos = {c.criterio};
        const Resultado r = filtra();
        EXPECT_TRUE(r.ok);
        // Values never enter the SQL, only :FILTRO_n parameters. DIFERENTE with " Alfa " still
        // drops row 1, so blanks are trimmed; DENTRO " Alfa ,'Gama',, " yields two parameters once
        // quotes, blanks and empty items go.
        EXPECT_EQ(lista->SQL().Lines(), filtrada({c.linha}));
        // Codes come in descending order from the list's ORDER BY; Valor MENOR 20 gives only row 1
        // because row 5's null value satisfies no comparison.
        EXPECT_EQ(codigos(), c.codigos);
        // Dates are bound as ftDateTime at midnight of the typed day, so IGUAL 10/03/2024 matches
        // row 1 at 00:00 but not row 2 at 14:30.
        if (c.criterio.campo == QLatin1String("Data")) {
            const TParam &p = lista->ParamByName(QStringLiteral("FILTRO_1"));
            EXPECT_EQ(p.DataType(), TFieldType::ftDateTime);
            EXPECT_DOUBLE_EQ(p.AsFloat(),
                             DateTimeUtil::fromQDateTime(
                                 QDateTime(QDate::fromString(c.criterio.valor1, QStringLiteral("d/M/yyyy")),
                                           QTime(0, 0))));
        }
        // The trial query ends in AND 1 = 0, which no row satisfies, so the database checks the
        // criteria without returning rows.
        EXPECT_EQ(r.teste.last(), QStringLiteral("AND 1 = 0"));
    }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(FilterTest, ConnectorsJoinTheCriteriaInOrder)
{
    mantidos = {{"OU", "Nome", "IGUAL", "Alfa", ""}, // the first one's connector is ignored
                {"OU", "Nome", "IGUAL", "Beta", ""},
                {"E", "Valor", "MAIOR", "15", ""}};
    ASSERT_TRUE(filtra().ok);
    EXPECT_EQ(lista->SQL().Lines(),
              filtrada({QStringLiteral("  \"Nome\" = :FILTRO_1"), QStringLiteral("OR  \"Nome\" = :FILTRO_2"),
                        QStringLiteral("AND  \"Valor\" > :FILTRO_3")}));
    // AND binds tighter than OR, so this reads Nome = Alfa OR (Nome = Beta AND Valor > 15): row 1
    // passes by its name alone though its value is 10, and row 2 by both.
    EXPECT_EQ(codigos(), (QList<int>{2, 1}));
}

TEST_F(FilterTest, TheListsOwnParametersKeepValueAndTypeAcrossRefinements)
{
    QStringList sql = kLista;
    // The list query gets a parameter of its own, :desde, inside the subquery, beside the ones the
    // filter adds.
    sql[1] = QStringLiteral("                 FROM registro WHERE data_registro >= :desde) r");
    abreLista(sql);
    lista->ParamByName(QStringLiteral("desde"))
        .SetAsDateTime(DateTimeUtil::fromQDateTime(QDateTime(QDate(2024, 3, 11), QTime(0, 0))));
    lista->Close();
    lista->Open();
    // From 11 March on: rows 3, 4 and 6, since row 5's null date fails the comparison.
    ASSERT_EQ(codigos(), (QList<int>{6, 4, 3}));

    mantidos = {{"E", "Nome", "CONTENDO", "a", ""}};
    ASSERT_TRUE(filtra().ok);
    // LIKE is case-sensitive on this database, so of rows 3, 4 and 6 only "Alfa Beta" contains a
    // lower-case a.
    EXPECT_EQ(codigos(), (QList<int>{6}));

    // Refined: the kept criterion comes back and a second one joins it.
    const Resultado r = filtra([](TF_FiltroGlobal2 &d) {
        d.Q_Criterio->Append();
        d.Q_Criterio->FieldByName(QStringLiteral("CONECTOR"))->SetAsString(QStringLiteral("OU"));
        d.Q_Criterio->FieldByName(QStringLiteral("CAMPO"))->SetAsString(QStringLiteral("Valor"));
        d.Q_Criterio->FieldByName(QStringLiteral("OPERADOR"))->SetAsString(QStringLiteral("IGUAL"));
        d.Q_Criterio->FieldByName(QStringLiteral("VALOR1"))->SetAsString(QStringLiteral("30"));
    });
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(lista->SQL().Lines(), QStringList(sql.mid(0, 2)
                                                + QStringList{kMarcadorWhere, QStringLiteral("WHERE "),
                                                              QStringLiteral("  \"Nome\" LIKE :FILTRO_1"),
                                                              QStringLiteral("OR  \"Valor\" = :FILTRO_2")}
                                                + sql.mid(3)));
    // :desde keeps its type through two rewrites of the SQL and still limits the rows: 6 matches
    // by its name and 3 by its value 30.
    EXPECT_EQ(lista->ParamByName(QStringLiteral("desde")).DataType(), TFieldType::ftDateTime);
    EXPECT_EQ(codigos(), (QList<int>{6, 3}));
    // The refined dialog was accepted, so both criteria are now kept.
    EXPECT_EQ(mantidos.size(), 2);
}

TEST_F(FilterTest, WithEveryCriterionDeletedTheWhereSectionGoesAndTheOrderByStays)
{
    mantidos = {{"E", "Nome", "IGUAL", "Alfa", ""}};
    ASSERT_TRUE(filtra().ok);
    ASSERT_EQ(codigos(), (QList<int>{1}));

    const Resultado r = filtra([](TF_FiltroGlobal2 &d) {
        EXPECT_TRUE(d.Linha(0).Panel->isVisible());
        EXPECT_EQ(d.Linha(0).DBComboBox1->currentText(), QStringLiteral("Nome"));
        EXPECT_EQ(d.Linha(0).DBEdit1->text(), QStringLiteral("Alfa"));
        QTest::mouseClick(d.nbDelete, Qt::LeftButton); // no confirmation
        EXPECT_TRUE(d.Q_Criterio->IsEmpty());
    });
    ASSERT_TRUE(r.ok);
    // With no criteria the WHERE marker and its section are removed while the ORDER BY marker and
    // clause stay, so the list has four lines and returns all six rows.
    EXPECT_EQ(lista->SQL().Lines(), (QStringList{kLista[0], kLista[1], kMarcadorOrderBy, kLista[4]}));
    EXPECT_EQ(codigos(), (QList<int>{6, 5, 4, 3, 2, 1}));
    // The trial still runs; with no criterion before it the false condition starts the clause with
    // WHERE instead of AND.
    EXPECT_EQ(r.teste.last(), QStringLiteral("WHERE 1 = 0"));
    EXPECT_TRUE(mantidos.isEmpty());
}

TEST_F(FilterTest, AnUnparsableDateTellsTheUserAndAbortsSilently)
{
    const Criterio casos[] = {
        {"E", "Data", "IGUAL", "32/13/2024", ""},
        {"E", "Data", "INICIADO", "10/03/2024", ""}, // the percent sign makes it no date
        {"E", "Data", "ENTRE", "10/03/2024", "amanha"},
    };
    for (const Criterio &c : casos) {
        SCOPED_TRACE((c.operador + QLatin1Char(' ') + c.valor1 + QLatin1Char(' ') + c.valor2).toStdString());
        boxes.clear();
        mantidos = {c};
        const Resultado r = filtra();
        // Each bad date shows one error box and ends in EAbort, leaving the list's SQL, its open
        // state and the kept criteria as they were.
        EXPECT_TRUE(r.abortou);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA"));
        EXPECT_EQ(boxes[0].flags, unsigned(MB_OK | MB_ICONERROR));
        EXPECT_EQ(boxes[0].caption, QStringLiteral("Erro"));
        EXPECT_EQ(lista->SQL().Lines(), kLista); // untouched
        EXPECT_TRUE(lista->Active());
        EXPECT_EQ(codigos().size(), 6);
        EXPECT_EQ(mantidos.size(), 1); // the list keeps its criteria
    }
}

// A date is typed as the platform's date conversion reads it: one-digit day or
// month, a two-digit year, or no year at all (the current one).
TEST_F(FilterTest, ShortDatesAreReadAsThePlatformReadsThem)
{
    // A date typed without a year, like 12/03, takes the current one.
    const int ano = QDate::currentDate().year();
    // Each case gives the typed text and the day FILTRO_1 must hold at midnight, e.g. 1/4/24 read
    // as 1 April 2024, which matches only row 6.
    const struct {
        Criterio criterio;
        QDate data; // of FILTRO_1
        QList<int> codigos;
    } casos[] = {
        {{"E", "Data", "IGUAL", "1/4/24", ""}, QDate(2024, 4, 1), {6}},
        {{"E", "Data", "ENTRE", "10/3/24", "11/03/2024"}, QDate(2024, 3, 10), {3, 2, 1}},
        {{"E", "Data", "MENOR", "12/03", ""}, QDate(ano, 3, 12), {6, 4, 3, 2, 1}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE((c.criterio.operador + QLatin1Char(' ') + c.criterio.valor1).toStdString());
        abreLista(kLista);
        mantidos = {c.criterio};
        const Resultado r = filtra();
        EXPECT_TRUE(r.ok);
        EXPECT_FALSE(r.abortou);
        EXPECT_EQ(codigos(), c.codigos);
        EXPECT_DOUBLE_EQ(lista->ParamByName(QStringLiteral("FILTRO_1")).AsFloat(),
                         DateTimeUtil::fromQDateTime(QDateTime(c.data, QTime(0, 0))));
    }
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();

    // What the conversion refuses is refused here too.
    for (const char *typed : {"1/2/3/4", "10-03-2024", "10/3/024", "29/2/23", "/3/24"}) {
        // Refused forms: too many parts, dashes, a three-digit year, 29 February of 2023, which
        // was no leap year, and an empty day.
        SCOPED_TRACE(typed);
        boxes.clear();
        abreLista(kLista);
        mantidos = {{"E", "Data", "IGUAL", QString::fromLatin1(typed), ""}};
        const Resultado r = filtra();
        EXPECT_TRUE(r.abortou);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA"));
        EXPECT_EQ(lista->SQL().Lines(), kLista);
    }
}

TEST_F(FilterTest, ATrialTheDatabaseRejectsAppliesNothing)
{
    // Both criteria get past the dialog's own checks but make the trial query fail: text compared
    // with a numeric column, and a DENTRO whose items are all blank.
    const Criterio casos[] = {
        {"E", "Código", "IGUAL", "abc", ""},
        {"E", "Nome", "DENTRO", " , ,", ""}, // a list without items is no criterion
    };
    for (const Criterio &c : casos) {
        SCOPED_TRACE((c.campo + QLatin1Char(' ') + c.operador).toStdString());
        boxes.clear();
        mantidos = {c};
        const Resultado r = filtra();
        // Unlike a bad date this raises no EAbort: Filtro returns with OK false after one error
        // box, and the list keeps its SQL and its six rows.
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.abortou);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, QStringLiteral("Erro no Critério de Seleção!"));
        EXPECT_EQ(boxes[0].flags, unsigned(MB_OK | MB_ICONERROR));
        EXPECT_EQ(boxes[0].caption, QStringLiteral("Erro"));
        EXPECT_EQ(r.teste.last(), QStringLiteral("AND 1 = 0"));
        EXPECT_EQ(lista->SQL().Lines(), kLista);
        EXPECT_TRUE(lista->Active());
        EXPECT_EQ(codigos().size(), 6);
    }
}

TEST_F(FilterTest, CancelChangesNothing)
{
    mantidos = {{"E", "Nome", "IGUAL", "Alfa", ""}};
    // Cancel leaves the dialog with a result, so filtra does not go on to press OK.
    const Resultado r = filtra([](TF_FiltroGlobal2 &d) { QTest::mouseClick(d.B_Cancela, Qt::LeftButton); });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(lista->SQL().Lines(), kLista);
    EXPECT_EQ(codigos().size(), 6);
}

TEST_F(FilterTest, HostileValuesAreOnlyData)
{
    const struct {
        Criterio criterio;
        QList<int> codigos;
    } casos[] = {
        {{"E", "Nome", "IGUAL", "O'Brien; -- x", ""}, {3}},
        {{"E", "Nome", "CONTENDO", "50%", ""}, {4}},
        {{"E", "Nome", "DENTRO", "'O''Brien; -- x', x'); DELETE FROM registro; --", ""}, {3}},
        {{"E", "Nome", "ENTRE", "'", "z'; DELETE FROM registro"}, {6, 5, 4, 3, 2, 1}},
    };
    // ENTRE from a lone quote to a text starting with z is compared as plain text, which here
    // spans every name, so all six rows come back.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.criterio.valor1.toStdString());
        abreLista(kLista);
        mantidos = {c.criterio};
        ASSERT_TRUE(filtra().ok);
        EXPECT_EQ(codigos(), c.codigos);
        // No value, and no quote character, may appear in the SQL text; each value travels only as
        // a bound parameter.
        for (const QString &linha : lista->SQL().Lines())
            EXPECT_FALSE(linha.contains(QStringLiteral("Brien")) || linha.contains(QStringLiteral("DELETE"))
                         || linha.contains(QStringLiteral("50%")) || linha.contains(QLatin1Char('\'')))
                << linha.toStdString();
    }
    // The table still has six rows, so none of the DELETE texts ran.
    EXPECT_EQ(db->Scalar(QStringLiteral("select count(*) from registro")), QStringLiteral("6"));
}

TEST_F(FilterTest, ACriterionTypedIntoTheEmptyGridStartsWithTheDefaults)
{
    const Resultado r = filtra([](TF_FiltroGlobal2 &d) {
        TLinhaCriterio &l = d.Linha(0);
        ASSERT_TRUE(l.Panel->isVisible());
        EXPECT_FALSE(d.Linha(1).Panel->isVisible());
        l.DBEdit1->setFocus();
        QTest::keyClicks(l.DBEdit1, QStringLiteral("Alfa"));
        // The grid shows an editable first row even with no criteria; typing into it starts an
        // insert whose connector, field and operator take the defaults E, the list's first column
        // and IGUAL.
        EXPECT_EQ(d.Q_Criterio->State(), TDataSetState::dsInsert);
        EXPECT_EQ(l.DBComboBox3->currentText(), QStringLiteral("E"));
        EXPECT_EQ(l.DBComboBox1->currentText(), QStringLiteral("Código")); // the list's first column
        EXPECT_EQ(l.DBComboBox2->currentText(), QStringLiteral("IGUAL"));
        l.DBComboBox1->setFocus();
        QTest::keyClick(l.DBComboBox1, Qt::Key_Down); // a pick from the list: "Nome"
        EXPECT_EQ(d.Q_Criterio->FieldByName(QStringLiteral("CAMPO"))->AsString(), QStringLiteral("Nome"));
    });
    ASSERT_TRUE(r.ok);
    // Nome IGUAL Alfa matches only row 1, and the kept criterion holds the typed value.
    EXPECT_EQ(codigos(), (QList<int>{1}));
    ASSERT_EQ(mantidos.size(), 1);
    EXPECT_EQ(mantidos[0].valor1, QStringLiteral("Alfa"));
}

TEST_F(FilterTest, TheOperatorRulesTheValueEdits)
{
    mantidos = {{"E", "Nome", "IGUAL", "x", "y"}};
    // The dialog is cancelled at the end, so only the edits' behaviour is checked, not the list.
    filtra([this](TF_FiltroGlobal2 &d) {
        TLinhaCriterio &l = d.Linha(0);
        TQuery *q = d.Q_Criterio;
        const auto valor = [q](const char *campo) { return q->FieldByName(QString::fromLatin1(campo))->AsString(); };

        escolhe(l.DBComboBox2, QStringLiteral("ENTRE")); // keeps both values
        EXPECT_EQ(valor("VALOR1"), QStringLiteral("x"));
        EXPECT_EQ(valor("VALOR2"), QStringLiteral("y"));
        l.DBEdit2->setFocus(); // entering the second value
        EXPECT_FALSE(l.DBEdit2->isReadOnly());
        EXPECT_EQ(l.DBEdit2->cursor().shape(), Qt::IBeamCursor);

        escolhe(l.DBComboBox2, QStringLiteral("MAIOR")); // the second value goes
        EXPECT_EQ(valor("VALOR1"), QStringLiteral("x"));
        EXPECT_EQ(valor("VALOR2"), QString());
        EXPECT_EQ(l.DBEdit2->text(), QString());
        // After MAIOR a click on the second edit does not make it editable: it stays read-only
        // with a forbidden cursor, and typed keys never reach VALOR2.
        QTest::mouseClick(l.DBEdit2, Qt::LeftButton);
        EXPECT_TRUE(l.DBEdit2->isReadOnly());
        EXPECT_EQ(l.DBEdit2->cursor().shape(), Qt::ForbiddenCursor);
        QTest::keyClicks(l.DBEdit2, QStringLiteral("z"));
        EXPECT_EQ(valor("VALOR2"), QString());

        escolhe(l.DBComboBox2, QStringLiteral("NULO")); // both go
        EXPECT_EQ(valor("VALOR1"), QString());
        EXPECT_EQ(l.DBEdit1->text(), QString());
        QTest::mouseClick(l.DBEdit1, Qt::LeftButton);
        EXPECT_TRUE(l.DBEdit1->isReadOnly());
        EXPECT_EQ(l.DBEdit1->cursor().shape(), Qt::ForbiddenCursor);

        // Back on a one-value operator the first edit is editable again.
        escolhe(l.DBComboBox2, QStringLiteral("IGUAL"));
        QTest::mouseClick(l.DBEdit1, Qt::LeftButton);
        EXPECT_FALSE(l.DBEdit1->isReadOnly());
        EXPECT_EQ(l.DBEdit1->cursor().shape(), Qt::IBeamCursor);
        QTest::mouseClick(d.B_Cancela, Qt::LeftButton);
    });
}

TEST_F(FilterTest, TheGridShowsEightCriteriaAndFollowsTheCurrentOne)
{
    // Ten criteria excluding codes 1 to 10, more than the eight grid rows can show at once.
    for (int i = 1; i <= 10; ++i)
        mantidos.append({"E", "Código", "DIFERENTE", QString::number(i), ""});
    const Resultado r = filtra([](TF_FiltroGlobal2 &d) {
        EXPECT_EQ(d.PrimeiraLinha(), 0);
        EXPECT_EQ(d.Linha(7).DBEdit1->text(), QStringLiteral("8"));
        // Moving to the last record scrolls the grid to show records 3 to 10, first row index 2,
        // with the last one on grid row 7.
        d.Q_Criterio->Last();
        EXPECT_EQ(d.PrimeiraLinha(), 2);
        EXPECT_EQ(d.Linha(7).DBEdit1->text(), QStringLiteral("10"));

        // Insert puts the new criterion before the current one, with the defaults.
        QTest::mouseClick(d.nbInsert, Qt::LeftButton);
        // The new record goes before record 10 and takes grid row 7, pushing record 10 down; it
        // carries the defaults Código and IGUAL with an empty value.
        EXPECT_EQ(d.Linha(7).DBComboBox2->currentText(), QStringLiteral("IGUAL"));
        EXPECT_EQ(d.Linha(7).DBComboBox1->currentText(), QStringLiteral("Código"));
        EXPECT_EQ(d.Linha(7).DBEdit1->text(), QString());
        d.Linha(7).DBEdit1->setFocus();
        QTest::keyClicks(d.Linha(7).DBEdit1, QStringLiteral("0"));
        d.Linha(0).DBEdit1->setFocus(); // leaving it posts it
        // Once posted, the new record sits at index 9 of 11 with code 10 at index 10; RecNo 3 is
        // the record on grid row 0 while the grid starts at index 2.
        EXPECT_EQ(d.Q_Criterio->RecNo(), 3);
        EXPECT_EQ(d.Q_Criterio->RecordCount(), 11);
        EXPECT_EQ(d.Q_Criterio->RecordValue(9, 3).toString(), QStringLiteral("0"));
        EXPECT_EQ(d.Q_Criterio->RecordValue(10, 3).toString(), QStringLiteral("10"));
    });
    ASSERT_TRUE(r.ok);
    // Codes 1 to 6 are each excluded by a DIFERENTE criterion joined with E, so no row remains.
    EXPECT_TRUE(codigos().isEmpty()); // every code was excluded
    EXPECT_EQ(lista->SQL().Lines().mid(2, 3),
              (QStringList{kMarcadorWhere, QStringLiteral("WHERE "), QStringLiteral("  \"Código\" <> :FILTRO_1")}));
}

// A list query whose columns carry no alias gives capitalised field names
// ("NOME"), which the filter writes back quoted, as Oracle reads them.
TEST_F(FilterTest, UnaliasedColumnsOfTheListQueryAreFound)
{
    // A list whose columns have no aliases; the criterion names the field in capitals, NOME, and
    // the filter must still reach the column, giving row 1 only.
    abreLista({QStringLiteral("SELECT codigo, nome FROM registro"), kMarcadorWhere, kMarcadorOrderBy,
               QStringLiteral("ORDER BY codigo")});
    mantidos = {{"E", "NOME", "IGUAL", "Alfa", ""}};
    EXPECT_TRUE(filtra().ok);
    EXPECT_EQ(codigos(), (QList<int>{1}));
}

} // namespace
