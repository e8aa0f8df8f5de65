// The gauging sheet printed to PDF from the list query narrowed to one gauging,
// on a fresh copy of the demo database with fixture rows of its own (companies
// 71 and 72, equipment, carrier and employee codes from 71001, gauging keys
// from 710001).
#include "ConsultasAfericao.h"
#include "../report/PdfProbe.h"
#include "RelatorioAfericao.h"
#include "TDataSource.h"
#include "TDatabase.h"
#include "TQuery.h"
#include "TRpReport.h"
#include "ErpRows.h"
#include "ModuleFixture.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

// Page margin in millimetres. Every expected position below is measured from the paper's edge, so
// it is added to the sheet's own offsets: a label ending 57.7 mm into the sheet is expected at
// 6.35 + 57.7 = 64.05 mm.
constexpr double kMargem = 6.35;

// One print of the sheet as the list form does it: the list text with the plate
// segment off and the key segment on, bound to the gauging's company and key.
struct Folha {
    // Kept as a member so a test can read the query's fields after printing (the range texts) and
    // so Reimprime prints from the result set that is still open.
    TQuery consulta;
    TDataSource ds;
    // Members are built in declaration order, so ds exists when the sheet takes its address; ds
    // gets its data set only in Imprime.
    RelatorioAfericao relatorio{&ds};

    // Only the database name is set here; the SQL text and the bound values are given again at
    // each print in Imprime.
    Folha() { consulta.DatabaseName = QStringLiteral("Data_Base"); }

    // Writes the sheet of one gauging into a PDF and returns its path.
    QString Imprime(int empresa, int id, const QString &pdf)
    {
        // Closing first lets the same Folha print again: the logo test calls Imprime twice on one
        // object.
        consulta.Close();
        consulta.SQL().Assign(ConsultaUmaAfericao());
        // Todas mode narrows by company and key alone, so the gauging is found even when it is not
        // the latest of its equipment.
        AplicaUmaAfericao(consulta, empresa, ModoAfericoes::Todas, id);
        consulta.Open();
        // The sheet was built before its data source had a data set.
        ds.SetDataSet(&consulta);
        return Reimprime(pdf);
    }

    // The same gauging again, its query left as it is.
    QString Reimprime(const QString &pdf)
    {
        relatorio.ppRelatorio->DeviceType = QStringLiteral("PDF");
        relatorio.ppRelatorio->TextFileName = pdf;
        // Each call reruns the print over whatever row the query holds at that moment; the
        // user-name test relies on this to print again after swapping connections.
        relatorio.ppRelatorio->PrintToDevices();
        return pdf;
    }

    // The sheet is expected to fit one page, so only page 0 of the last prepared print is read.
    const TRpPreparedPage &Pagina() const { return relatorio.ppRelatorio->Prepared()->Page(0); }

    // Returns pointers into the last prepared page's command list, keeping only image commands.
    // The logo tests call it again after each print rather than keeping an earlier result.
    std::vector<const TRpDrawCommand *> Imagens() const
    {
        std::vector<const TRpDrawCommand *> out;
        for (const TRpDrawCommand &c : Pagina().commands)
            if (c.kind == TRpDrawCommand::Image)
                out.push_back(&c);
        return out;
    }
};

// The line of the PDF text that holds a label, blanks collapsed.
QString linhaDe(const QString &texto, const QString &rotulo)
{
    // Returns the first line that contains the label, so each label passed in must not appear on
    // an earlier line.
    for (const QString &l : texto.split(QLatin1Char('\n')))
        if (l.contains(rotulo))
            return l.simplified();
    // A message string rather than an empty one, so a failing comparison names the label that was
    // not found.
    return QStringLiteral("<no line with '%1'>").arg(rotulo);
}

// Encodes a solid colour image of the given size as BMP bytes. For example, 60 x 30 red gives a
// logo twice as wide as it is tall.
QByteArray bitmap(QSize size, QColor cor)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(cor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "BMP");
    return bytes;
}

int imagensNoPdf(const QString &pdf)
{
    // Runs pdfimages -list on the file and keeps its non-empty output lines.
    const QStringList linhas = PdfProbe::run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Output with the two header lines and one image row gives 1.
    return int(linhas.size()) - 2; // two header lines
}

class RelatorioAfericaoTest : public ModuleFixture {
protected:
    // The fixture receives the suite's static pointer, which SetUpTestSuite sets before the first
    // fixture is constructed.
    RelatorioAfericaoTest() : ModuleFixture(db) {}
    static void SetUpTestSuite()
    {
        // One fresh database per suite. The rows below are inserted once and shared by every test,
        // so each test inserts its gauging under a key of its own.
        db = new TestDatabase(QStringLiteral("relatorio_afericao"));
        const ErpRows erp(*db);
        erp.Insere(ErpRows::Empresa{.codigo = 71, .razaoSocial = QStringLiteral("Empresa Com Logo")});
        erp.Insere(ErpRows::Empresa{.codigo = 72, .razaoSocial = QStringLiteral("Empresa Sem Logo")});
        erp.Insere(ErpRows::Proprietario{.codigo = 71001});
        erp.Insere(ErpRows::Transportadora{.sequencial = 71001, .razaoSocial = QStringLiteral("Transportes Frio Sul")});
        erp.Insere(ErpRows::Funcionario{.codigo = 71001, .nome = QStringLiteral("João Motorista")});
        erp.Insere(ErpRows::Equipamento{.codigo = 71001,
                                        .placa = QStringLiteral("ZZB-0001"),
                                        .proprietario = 71001,
                                        .descricao = QStringLiteral("Baú frigorífico"),
                                        .modelo = QStringLiteral("X1")});
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    // Each test starts from company 71's session and a red 60 x 30 logo. This undoes what earlier
    // tests changed: the logo test stores a blue one, and the missing-logo test switches the
    // session to company 72.
    void SetUp() override
    {
        sessao(71);
        logotipo(71, bitmap(QSize(60, 30), Qt::red));
        ASSERT_TRUE(dir.isValid());
    }

    static void sessao(int empresa)
    {
        // Sets the server session's company. The logo the sheet reads follows this company, not
        // the gauging's company.
        db->Exec(QStringLiteral("select veran.pkg_veran__set_empresa(%1)").arg(empresa));
    }

    // Stores a company's logo (null bytes: none) as a bound value.
    static void logotipo(int empresa, const QByteArray &bytes)
    {
        // The company code is sent as text; the logo bytes are sent in binary format 1, and a null
        // value pointer makes libpq send SQL NULL.
        const QByteArray codigo = QByteArray::number(empresa);
        const char *values[] = {bytes.isNull() ? nullptr : bytes.constData(), codigo.constData()};
        const int lengths[] = {int(bytes.size()), int(codigo.size())};
        // Format 1 passes the logo bytes unchanged; format 0 lets the server cast the text code
        // with the numeric cast in the statement.
        const int formats[] = {1, 0};
        PGresult *r = PQexecParams(db->Connection(),
                                   "update veran_fis.empresa set logotipo = $1 where codigo_empresa = $2::numeric", 2,
                                   nullptr, values, lengths, formats, 0);
        ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
    }

    // Defaults describe a frozen load: -18 on the vehicle and "-17.5" on the thermometer, employee
    // 71001, no typed driver name. Tests override single members with designated initializers.
    struct Afericao {
        int id;
        int empresa = 71;
        // QVariant so a case can pass a number, a text the server converts, or a null value.
        QVariant temperatura = -18;
        QVariant termometro = QStringLiteral("-17.5");
        QVariant motorista = 71001;
        QVariant nome;
        QVariant observacao = QStringLiteral("Carga de frango congelado");
    };
    // Equipment and carrier 71001 on 2026-03-04, finished at 07:08:09.
    static void afericao(const Afericao &a)
    {
        // Equipment, carrier, date, finish time and odometer are fixed, so the expected lines in
        // the first test follow from these values.
        ErpRows(*db).Insere(ErpRows::Afericao{.id = a.id,
                                              .empresa = a.empresa,
                                              .equipamento = 71001,
                                              .transportadora = 71001,
                                              .data = QDateTime(QDate(2026, 3, 4), QTime(0, 0)),
                                              .temperaturaVeiculo = a.temperatura,
                                              .temperaturaTermometro = a.termometro,
                                              .motorista = a.motorista,
                                              .nomeMotorista = a.nome,
                                              .finalizacao = QDateTime(QDate(2026, 3, 4), QTime(7, 8, 9)),
                                              .odometro = 12345,
                                              .marcaFrio = QStringLiteral("Thermo King"),
                                              .observacao = a.observacao});
    }

    // Each test writes its PDFs into its own temporary directory, which is removed with the
    // fixture.
    QString pdf(const QString &nome) const { return dir.filePath(nome); }

    static TestDatabase *db;
    QTemporaryDir dir;
};

TestDatabase *RelatorioAfericaoTest::db = nullptr;

TEST_F(RelatorioAfericaoTest, SheetShowsEveryLabelWithItsValueOnOneA4Page)
{
    // All defaults except the key.
    afericao({710001});
    Folha folha;
    const QString arquivo = folha.Imprime(71, 710001, pdf(QStringLiteral("folha.pdf")));
    // ASSERT rather than EXPECT: the size checks and text checks below assume a single page.
    ASSERT_EQ(PdfProbe::Pages(arquivo), 1);
    const QSizeF a4 = PdfProbe::PageSize(arquivo);
    // A4 width converted from millimetres to points, within one point.
    EXPECT_NEAR(a4.width(), 210 * PdfProbe::kPtPerMm, 1);
    EXPECT_NEAR(a4.height(), 297 * PdfProbe::kPtPerMm, 1);

    const QString texto = PdfProbe::Text(arquivo);
    // The range texts come from the query: the sheet prints them as they are.
    const auto faixa = [&](const char *campo) {
        // Read after printing, so the query must still be open; the sheet is expected to print
        // these texts exactly as the query returns them.
        return folha.consulta.FieldByName(QString::fromLatin1(campo))->AsString().simplified();
    };
    // Guards the range texts, so the expected lines below are not built from empty strings.
    ASSERT_TRUE(faixa("DESCRICAO_TEMP_RESFRIADO").startsWith(QStringLiteral("Temperatura esperada de 0 à 5 Cº")));
    // Each label paired with its whole collapsed line. -18 lies outside the chilled range and
    // inside both frozen ranges, hence one Reprovado and two Aprovado. The validity date is ten
    // days after this fixture's gauging date.
    const struct {
        QString rotulo, linha;
    } linhas[] = {
        {"Data:", "Data: 04/03/2026"},
        {"Veículo:", "Veículo: ZZB-0001 - Baú frigorífico X1"},
        {"Transportadora:", "Transportadora: 71001 - Transportes Frio Sul"},
        {"Motorista:", "Motorista: 71001 - João Motorista"},
        {"Horímetro:", "Horímetro: 12345"},
        {"Marca Equipamento:", "Marca Equipamento: Thermo King"},
        {"Horário de Finalização:", "Horário de Finalização: 07:08:09"},
        {"Temperatura Final do Veículo:", "Temperatura Final do Veículo: -18,0 Cº"},
        {"Temperatura Final do Termômetro:", "Temperatura Final do Termômetro: -17,5 Cº"},
        {"Resfriado Mercado Interno:", "Resfriado Mercado Interno: Reprovado " + faixa("DESCRICAO_TEMP_RESFRIADO")},
        {"Congelado Mercado Interno", "Congelado Mercado Interno Aprovado " + faixa("DESCRICAO_TEMP_CONGELADO_MI")},
        {"Congelado Mercado Externo:", "Congelado Mercado Externo: Aprovado " + faixa("DESCRICAO_TEMP_CONGELADO_ME")},
        {"Validade:", "Validade: 14/03/2026"},
        {"Observação", "Observação"},
        {"Carga de", "Carga de frango congelado"},
        {"Laudo", "Laudo Final"},
        {"Veicular", "Aferição Temperatura Veicular"},
    };
    for (const auto &l : linhas)
        EXPECT_EQ(linhaDe(texto, l.rotulo), l.linha);
    // The anchors match only a line that holds the word alone, so the title line "Aferição
    // Temperatura Veicular" is not counted with the grey bar's title.
    EXPECT_EQ(texto.count(
                  QRegularExpression(QStringLiteral("^[ \\t]*Aferição[ \\t]*$"), QRegularExpression::MultilineOption)),
              1)
        << "the first grey bar's title\n"
        << qPrintable(texto);

    // The footer must show the login of the connection that printed.
    const QString usuario = db->Scalar(QStringLiteral("select session_user"));
    // The user is escaped into the pattern. The emission date and time may be any digits; the page
    // count must be 1 of 1.
    const QRegularExpression rodape(
        QStringLiteral(
            "^TALVOREN - Software Usuário: %1 Emissão: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d Página 1 de 1$")
            .arg(QRegularExpression::escape(usuario)));
    EXPECT_TRUE(rodape.match(linhaDe(texto, QStringLiteral("TALVOREN"))).hasMatch()) << qPrintable(texto);
    // Neither the list's mode name nor the literal NomeUsuario may reach the printed text.
    EXPECT_FALSE(texto.contains(QStringLiteral("Todas"))) << qPrintable(texto);
    EXPECT_FALSE(texto.contains(QStringLiteral("NomeUsuario")));
}

TEST_F(RelatorioAfericaoTest, LabelsEndAndValuesStartWhereTheSheetPlacesThem)
{
    afericao({710002});
    Folha folha;
    const auto palavras = PdfProbe::Words(folha.Imprime(71, 710002, pdf(QStringLiteral("posicoes.pdf"))));
    // Converts a chosen edge of a word's box from points to millimetres, the edge picked by a
    // pointer to member.
    const auto mm = [](const PdfProbe::Word *w, double PdfProbe::Word::*borda) {
        return w->*borda / PdfProbe::kPtPerMm;
    };
    const struct {
        const char *palavra;
        double PdfProbe::Word::*borda;
        // Each case allows one millimetre either way.
        double esperado; // mm from the paper's edge
    } casos[] = {
        {"Data:", &PdfProbe::Word::xMax, kMargem + 57.7}, // labels end at 57.7
        {"Termômetro:", &PdfProbe::Word::xMax, kMargem + 57.7},
        {"04/03/2026", &PdfProbe::Word::xMin, kMargem + 59.0}, // values start at 59.0
        {"-17,5", &PdfProbe::Word::xMin, kMargem + 59.0},
        {"Veicular", &PdfProbe::Word::xMax, kMargem + 193.7}, // the title ends at 193.7
        {"TALVOREN", &PdfProbe::Word::xMin, kMargem + 0.5},
        {"Emissão:", &PdfProbe::Word::xMin, kMargem + 128.9},
        {"Carga", &PdfProbe::Word::xMin, kMargem + 6.35}, // the notes below the header
        {"Data:", &PdfProbe::Word::yMin, kMargem + 20.9},
        {"Validade:", &PdfProbe::Word::yMin, kMargem + 96.0},
        {"Carga", &PdfProbe::Word::yMin, kMargem + 107.7},
    };
    for (const auto &c : casos) {
        const PdfProbe::Word *w = PdfProbe::Find(palavras, QString::fromUtf8(c.palavra));
        // ASSERT stops the test here, because mm below would dereference a missing word.
        ASSERT_NE(w, nullptr) << c.palavra;
        EXPECT_NEAR(mm(w, c.borda), c.esperado, 1.0) << c.palavra;
    }
    // Nothing passes the right margin, the page number included.
    double direita = 0;
    for (const PdfProbe::Word &w : palavras)
        direita = std::max(direita, mm(&w, &PdfProbe::Word::xMax));
    // The right margin falls at 210 - 6.35 = 203.65 mm, allowed up to 203.95.
    EXPECT_LE(direita, 210 - kMargem + 0.3);
    // Makes sure the page number was among the words measured.
    EXPECT_NE(PdfProbe::Find(palavras, QStringLiteral("Página")), nullptr);
}

TEST_F(RelatorioAfericaoTest, DriverLineCarriesTheEmployeeCodeOnlyWhenThereIsOne)
{
    // Case one falls back to the employee's registered name. Case two prints the typed name in its
    // place. Case three has no employee, so the line keeps its dash with no code before it.
    const struct {
        int id;
        QVariant motorista, nome;
        QString linha;
    } casos[] = {
        {710011, 71001, {}, "Motorista: 71001 - João Motorista"},
        {710012, 71001, QStringLiteral("Nome Digitado"), "Motorista: 71001 - Nome Digitado"},
        {710013, {}, QStringLiteral("Pedro Avulso"), "Motorista: - Pedro Avulso"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.id);
        // A key of its own per case, since rows stay in the shared suite database.
        afericao({.id = c.id, .motorista = c.motorista, .nome = c.nome});
        // A new sheet for every case.
        Folha folha;
        const QString texto = PdfProbe::Text(folha.Imprime(71, c.id, pdf(QStringLiteral("m%1.pdf").arg(c.id))));
        EXPECT_EQ(linhaDe(texto, QStringLiteral("Motorista:")), c.linha);
    }
}

TEST_F(RelatorioAfericaoTest, TemperaturesPrintWithOneDecimalCommaAndUnit)
{
    // Values go in as text for the server to convert. They print with one decimal, a comma and the
    // unit, and the sign of -0.5 is kept; a null value leaves the label alone on its line.
    const struct {
        int id;
        const char *temperatura;
        QString impresso;
    } casos[] = {
        {710021, "-18", "-18,0 Cº"}, {710022, "3.5", "3,5 Cº"}, {710023, "0", "0,0 Cº"},
        {710024, "-0.5", "-0,5 Cº"}, {710025, "12", "12,0 Cº"}, {710026, nullptr, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.temperatura);
        // A null pointer becomes a null QVariant.
        const QVariant temperatura = c.temperatura ? QVariant(QString::fromLatin1(c.temperatura)) : QVariant();
        afericao({.id = c.id, .temperatura = temperatura, .termometro = temperatura});
        Folha folha;
        const QString texto = PdfProbe::Text(folha.Imprime(71, c.id, pdf(QStringLiteral("t%1.pdf").arg(c.id))));
        for (const QString &rotulo :
             {QStringLiteral("Temperatura Final do Veículo:"), QStringLiteral("Temperatura Final do Termômetro:")})
            EXPECT_EQ(linhaDe(texto, rotulo), (rotulo + QLatin1Char(' ') + c.impresso).trimmed());
    }
}

TEST_F(RelatorioAfericaoTest, LogoIsReadOncePerSheetObjectAndKeepsItsProportions)
{
    afericao({710031});
    Folha folha;
    const QString primeiro = folha.Imprime(71, 710031, pdf(QStringLiteral("logo1.pdf")));
    // ASSERT: the checks below read the first image command.
    ASSERT_EQ(folha.Imagens().size(), 1u);
    // 60 x 30 in a 40.7 x 16.4 mm box: as tall as the box, centred across it.
    const QRectF caixa = folha.Imagens().front()->rect;
    // A 2:1 logo scaled to the box height of 16.4 mm is 32.8 mm wide; it is centred at 6.35 + 3.95
    // = 10.3 mm from the edge.
    EXPECT_NEAR(caixa.height(), 16.4, 1e-6);
    EXPECT_NEAR(caixa.width(), 32.8, 1e-6);
    EXPECT_NEAR(caixa.left(), kMargem + (40.7 - 32.8) / 2, 1e-6);
    EXPECT_NEAR(caixa.top(), kMargem + 1.1, 1e-6);
    EXPECT_EQ(folha.Imagens().front()->image.pixelColor(5, 5), QColor(Qt::red));
    // The PDF itself holds exactly one image, not just the page commands.
    EXPECT_EQ(imagensNoPdf(primeiro), 1);

    // The company's logo changes; the same sheet keeps the one it read.
    logotipo(71, bitmap(QSize(40, 40), Qt::blue));
    // Imprime closes and reopens the query, yet the second print still shows red.
    folha.Imprime(71, 710031, pdf(QStringLiteral("logo2.pdf")));
    ASSERT_EQ(folha.Imagens().size(), 1u);
    EXPECT_EQ(folha.Imagens().front()->image.pixelColor(5, 5), QColor(Qt::red));
    // The logo component's Tag stays 1 after two prints, alongside the unchanged colour.
    EXPECT_EQ(folha.relatorio.ppLogoEmpresa->Tag, 1);

    // A new sheet (a new list form) reads it again.
    Folha outra;
    // A new sheet object reads the blue logo now stored.
    outra.Imprime(71, 710031, pdf(QStringLiteral("logo3.pdf")));
    ASSERT_EQ(outra.Imagens().size(), 1u);
    EXPECT_EQ(outra.Imagens().front()->image.pixelColor(5, 5), QColor(Qt::blue));
    // A 40 x 40 logo at box height 16.4 mm is 16.4 mm wide.
    EXPECT_NEAR(outra.Imagens().front()->rect.width(), 16.4, 1e-6) << "a square logo";
}

TEST_F(RelatorioAfericaoTest, LogoIsTheSessionCompanysAndAMissingOrBrokenOneIsLeftOut)
{
    afericao({710041});
    const struct {
        const char *caso;
        QByteArray bytes;
    } casos[] = {
        {"no logo", QByteArray()},
        {"not a bitmap", QByteArrayLiteral("isto não é um bitmap")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Company 72 gets either NULL or bytes that do not decode as an image.
        logotipo(72, c.bytes);
        sessao(72); // the gauging belongs to company 71, which has a logo
        Folha folha;
        QString arquivo;
        // File names differ because the two byte counts differ. A broken logo must not make the
        // print throw.
        ASSERT_NO_THROW(arquivo = folha.Imprime(71, 710041, pdf(QStringLiteral("sem%1.pdf").arg(c.bytes.size()))));
        EXPECT_TRUE(folha.Imagens().empty());
        EXPECT_EQ(imagensNoPdf(arquivo), 0);
        // Leaving out the logo keeps the title line.
        EXPECT_EQ(linhaDe(PdfProbe::Text(arquivo), QStringLiteral("Veicular")),
                  QStringLiteral("Aferição Temperatura Veicular"));
        // Tag is 1 even when no logo was read.
        EXPECT_EQ(folha.relatorio.ppLogoEmpresa->Tag, 1) << "a failed read is not retried";
    }
}

TEST_F(RelatorioAfericaoTest, UserNameIsReadAtEveryPrint)
{
    afericao({710051});
    // The process id makes the role name differ between runs on the same server.
    const QString papel = QStringLiteral("folha_operador_%1").arg(getpid());
    db->Admin(QStringLiteral("create role %1 login noinherit").arg(papel));
    Folha folha;
    const QString antes = PdfProbe::Text(folha.Imprime(71, 710051, pdf(QStringLiteral("u1.pdf"))));
    // The session passes to another login of the same company.
    const QByteArray outroLogin = "dbname=" + db->Name().toUtf8() + " user=" + papel.toUtf8();
    PGconn *outra = PQconnectdb(outroLogin.constData());
    TestDatabase::OpenRole(outra);
    // The new session gets company 71, so the same gauging and logo apply. The result is discarded
    // unchecked.
    PQclear(PQexec(outra, "select veran.pkg_veran__set_empresa(71)"));
    // Points the fixture's database at the new connection, so Reimprime runs through the other
    // login.
    database->SetHandle(outra);
    QString depois;
    // If printing throws, the original handle is restored, the connection closed and the role
    // dropped before rethrowing. The same steps follow on success, with Adopt first so nothing
    // keeps using the closed handle.
    try {
        depois = PdfProbe::Text(folha.Reimprime(pdf(QStringLiteral("u2.pdf"))));
    } catch (...) {
        db->Adopt(*database);
        PQfinish(outra);
        db->Admin(QStringLiteral("drop role %1").arg(papel));
        throw;
    }
    db->Adopt(*database);
    PQfinish(outra);
    db->Admin(QStringLiteral("drop role %1").arg(papel));
    const QString usuario = db->Scalar(QStringLiteral("select session_user"));
    EXPECT_TRUE(
        linhaDe(antes, QStringLiteral("Usuário:")).contains(QStringLiteral("Usuário: %1 Emissão").arg(usuario)));
    // The footer's user changes between prints, so the user name is read at each print, unlike the
    // logo.
    EXPECT_TRUE(linhaDe(depois, QStringLiteral("Usuário:")).contains(QStringLiteral("Usuário: %1 Emissão").arg(papel)))
        << qPrintable(linhaDe(depois, QStringLiteral("Usuário:")));
}

TEST_F(RelatorioAfericaoTest, LongNotesGrowTheSheetBelowTheirBox)
{
    QStringList notas;
    // Nota01 to Nota12, zero-padded to two digits.
    for (int i = 1; i <= 12; ++i)
        notas << QStringLiteral("Nota%1").arg(i, 2, 10, QLatin1Char('0'));
    // Index 6 places the empty line after Nota06.
    notas.insert(6, QString()); // an empty line between Nota06 and Nota07 is kept
    // The notes are stored by the update below instead, as one text with line breaks.
    afericao({.id = 710061, .observacao = {}});
    {
        const QByteArray texto = notas.join(QLatin1Char('\n')).toUtf8();
        const char *values[] = {texto.constData()};
        // A single text parameter: null lengths and formats mean text format.
        PGresult *r = PQexecParams(db->Connection(),
                                   "update veran_fro.equipamento_ctl_temperatura set observacao = $1"
                                   " where id_equipamento_ctl_temperatura = 710061",
                                   1, nullptr, values, nullptr, nullptr, 0);
        ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
    }
    Folha folha;
    const QString arquivo = folha.Imprime(71, 710061, pdf(QStringLiteral("notas.pdf")));
    EXPECT_EQ(PdfProbe::Pages(arquivo), 1);
    const auto palavras = PdfProbe::Words(arquivo);
    std::vector<double> topos;
    // The empty line is skipped, so topos[0..11] hold the tops of Nota01 to Nota12 in millimetres.
    for (const QString &n : notas) {
        if (n.isEmpty())
            continue;
        const PdfProbe::Word *w = PdfProbe::Find(palavras, n);
        ASSERT_NE(w, nullptr) << qPrintable(n);
        topos.push_back(w->yMin / PdfProbe::kPtPerMm);
    }
    // The step between Nota05 and Nota06 is one line's height.
    const double passo = topos[5] - topos[4];
    EXPECT_GT(passo, 2.5);
    // Nota07 sits two steps below Nota06 because the blank line between them keeps its height.
    EXPECT_NEAR(topos[6] - topos[5], 2 * passo, 0.2) << "the empty line keeps its place";
    // 6.35 + 107.7 + 17.7 = 131.75 mm: the notes' top plus the detail band's height.
    EXPECT_GT(topos.back(), kMargem + 107.7 + 17.7) << "the notes reach below the detail band's height";
    // The footer stays at the foot of the page.
    const PdfProbe::Word *rodape = PdfProbe::Find(palavras, QStringLiteral("TALVOREN"));
    ASSERT_NE(rodape, nullptr);
    // Expected near 297 - 6.35 - 4.5 + 0.7 = 286.85 mm, within one millimetre.
    EXPECT_NEAR(rodape->yMin / PdfProbe::kPtPerMm, 297 - kMargem - 4.5 + 0.7, 1.0);
}

} // namespace
