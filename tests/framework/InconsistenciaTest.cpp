// The accounting inconsistency list on a real database: what the grid shows,
// and the report printed straight to the printer or, with none, into a PDF.
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "PdfProbe.h"
#include "RpDevices.h"
#include "Rotinas.h"
#include "TDatabase.h"
#include "TDateTime.h"
#include "TcxGridColumn.h"
#include "TcxGridDBTableView.h"
#include "ModuleFixture.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// 300 characters of words; the last word lies beyond the 250 the grid shows.
QString descricaoLonga()
{
    // Phrases are appended until there are at least 289 characters; left(289) cuts the last one
    // short, and " FIMDOTEXTO" (11 characters) brings the total to exactly 300.
    QString texto;
    while (texto.size() < 289)
        texto += QStringLiteral("lançamento sem conta contábil ");
    // The marker starts at character 290, past the 250 the grid keeps, so it can appear only in
    // the full field and the report.
    return texto.left(289) + QStringLiteral(" FIMDOTEXTO");
}

class InconsistenciaTest : public ModuleFixture {
protected:
    // answer starts as mrYes, so after the no-printer notice the report goes on into the PDF; the
    // declining test switches it to mrNo.
    InconsistenciaTest() : ModuleFixture(db) { answer = mrYes; }
    static void SetUpTestSuite() { db = new TestDatabase(QStringLiteral("inconsistencia")); }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        db->Exec(QStringLiteral("delete from veran_fis.inconsistencia_contabilizacao"));
        db->Exec(QStringLiteral("select veran.pkg_veran__set_empresa(1)"));
        // The current hooks are saved before they are replaced, and TearDown puts them back.
        ganchos = Rp::DeviceHooks();
        // An empty printer list sends the report down the PDF road.
        Rp::DeviceHooks().PrinterNames = [] { return QStringList(); };
        // The lambda reads pdf when it is called, so the path set a few steps further on is the
        // one it returns.
        Rp::DeviceHooks().PdfFileName = [this](QWidget *, const QString &) { return pdf; };
        ASSERT_TRUE(pasta.isValid());
        pdf = pasta.filePath(QStringLiteral("inconsistencias.pdf"));
    }
    void TearDown() override
    {
        form.reset();
        Rp::DeviceHooks() = ganchos;
    }
    // Two inconsistencies, given out of order: the long one is the later.
    static void gravaDuas()
    {
        // Company 1 has today's long description, company 2 yesterday's short one; the grid shows
        // both, short one first.
        db->Exec(QStringLiteral("insert into veran_fis.inconsistencia_contabilizacao "
                                "(codigo_empresa, data, chave, especie, documento, descricao_erro) values "
                                "(1, current_date, 48211, 'NF-e', '000.048.211', '")
                 + descricaoLonga()
                 + QStringLiteral("'), "
                                  "(2, current_date - 1, 1907, 'CT-e', '000.001.907', 'Centro de custo inativo.')"));
    }
    void abre()
    {
        form = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>();
        form->show();
        // Events are processed so that showing and layout settle before widths are read.
        QApplication::processEvents();
    }
    static QString hoje()
    {
        // The server's date as dd/MM/yyyy, the form the period and issue texts are checked in.
        return DateTimeUtil::toQDateTime(DataHoraServidor()).date().toString(QStringLiteral("dd/MM/yyyy"));
    }

    static TestDatabase *db;
    std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> form;
    Rp::TDeviceHooks ganchos;
    QTemporaryDir pasta;
    QString pdf;
};

TestDatabase *InconsistenciaTest::db = nullptr;

TEST_F(InconsistenciaTest, GridCutsTheDescriptionAndCountsTheRows)
{
    gravaDuas();
    abre();
    TcxGridDBTableView *view = form->cxGrid1DBTableView1;
    ASSERT_TRUE(form->Q_Inconsistencia->Active()) << "open as soon as the form exists";

    const struct {
        TcxGridDBColumn *coluna;
        const char *titulo;
        int largura; // 0: the room the others leave
    } colunas[] = {
        {form->cxGrid1DBTableView1CODIGO_EMPRESA, "Empresa", 76},
        {form->cxGrid1DBTableView1DATA, "Data", 74},
        {form->cxGrid1DBTableView1CHAVE, "Chave", 69},
        {form->cxGrid1DBTableView1ESPECIE, "Espécie", 126},
        {form->cxGrid1DBTableView1DOCUMENTO, "Documento", 146},
        {form->cxGrid1DBTableView1DESCRICAO, "Descrição", 0},
    };
    // The fixed widths add up to 491 (76 + 74 + 69 + 126 + 146); the description gets the viewport
    // width less 491.
    int outras = 0;
    for (const auto &c : colunas) {
        EXPECT_EQ(c.coluna->HeaderText(), QString::fromUtf8(c.titulo));
        EXPECT_EQ(c.coluna->HeaderAlignmentHorz(), Qt::AlignHCenter) << c.titulo;
        if (c.largura) {
            EXPECT_EQ(c.coluna->Width(), c.largura) << c.titulo;
            outras += c.largura;
        }
    }
    EXPECT_EQ(form->cxGrid1DBTableView1DESCRICAO->Width(), view->Site()->viewport()->width() - outras);

    // Ordered by date: yesterday's short one first, today's long one second.
    TDataSetModel *model = view->DataController().Model();
    const int descricao = form->cxGrid1DBTableView1DESCRICAO->Index();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->data(model->index(0, descricao)).toString(), QStringLiteral("Centro de custo inativo."));
    const QString cortada = model->data(model->index(1, descricao)).toString();
    EXPECT_EQ(cortada, descricaoLonga().left(250));
    form->Q_Inconsistencia->Last();
    EXPECT_EQ(form->Q_Inconsistencia->FieldByName(QStringLiteral("DESCRICAO_ERRO"))->AsString(), descricaoLonga());
    // The first footer item counts the rows under the company column: two rows give "Total:2".
    EXPECT_EQ(view->DataController().Summary().FooterSummaryText(0), QStringLiteral("Total:2"));
    EXPECT_EQ(view->DataController().Summary().FooterSummaryItems(0)->Column, form->cxGrid1DBTableView1CODIGO_EMPRESA);

    // The description column follows the window's width.
    form->resize(form->width() + 200, form->height());
    QApplication::processEvents();
    EXPECT_EQ(form->cxGrid1DBTableView1DESCRICAO->Width(), view->Site()->viewport()->width() - outras);
}

TEST_F(InconsistenciaTest, WithoutAPrinterTheReportGoesWholeIntoAPdf)
{
    gravaDuas();
    abre();
    form->B_Imprime->Click();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    // The single message is the no-printer notice; the report itself raises no error.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Não há impressora instalada"))) << messages[0].toStdString();
    ASSERT_TRUE(QFile::exists(pdf));

    // Page size in points: 595 by 842.
    EXPECT_EQ(PdfProbe::PageSize(pdf).toSize(), QSize(595, 842)); // A4 portrait
    const QString texto = PdfProbe::Text(pdf);
    const QString simples = texto.simplified();
    for (const QString &esperado :
         {QStringLiteral("Relação Inconsistências Contabilização"), QStringLiteral("Empresa: ") + NomeEmpresa(1),
          QStringLiteral("Período: ") + hoje() + QStringLiteral(" a ") + hoje(), QStringLiteral("Espécie"),
          QStringLiteral("Documento"), QStringLiteral("Descrição"), QStringLiteral("000.048.211"),
          QStringLiteral("48211"), QStringLiteral("Centro de custo inativo."), QStringLiteral("FIMDOTEXTO"),
          QStringLiteral("Veran - Sistemas Corporativos - RB"), QStringLiteral("Emissão: ") + hoje(),
          QStringLiteral("Pag.: 1")})
        EXPECT_TRUE(simples.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();

    // The whole description prints: the memo grows over several lines.
    const auto palavras = PdfProbe::Words(pdf);
    const PdfProbe::Word *fim = PdfProbe::Find(palavras, QStringLiteral("FIMDOTEXTO"));
    const PdfProbe::Word *inicio = PdfProbe::Find(palavras, QStringLiteral("000.048.211"));
    ASSERT_TRUE(fim && inicio);
    // The marker lies past what fits on the row's first line, so in the PDF it sits lower than the
    // document number.
    EXPECT_GT(fim->yMin, inicio->yMax) << "the end of the description lies below the row's first line";
}

TEST_F(InconsistenciaTest, CompanyAndPeriodTexts)
{
    const struct {
        const char *empresa; // the session's company, or NULL
        QString esperado;
    } casos[] = {{"1", NomeEmpresa(1)}, {"NULL", QStringLiteral("<Todas>")}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.empresa);
        // NULL clears the session's company, and the texts then show "<Todas>".
        db->Exec(QStringLiteral("select veran.pkg_veran__set_empresa(%1)").arg(QLatin1String(c.empresa)));
        // abre() replaces the previous form, so each case reads the company afresh.
        abre();
        EXPECT_EQ(form->sEmpresaContabil, c.esperado);
        EXPECT_EQ(form->sPeriodoContabil, hoje() + QStringLiteral(" a ") + hoje());
        // The old PDF is removed so that the existence check proves this case printed.
        QFile::remove(pdf);
        form->B_Imprime->Click();
        ASSERT_TRUE(QFile::exists(pdf));
        EXPECT_TRUE(PdfProbe::Text(pdf).simplified().contains(QStringLiteral("Empresa: ") + c.esperado));
    }
    // Ensures the two cases really expect different texts.
    EXPECT_NE(NomeEmpresa(1), QStringLiteral("<Todas>"));
}

TEST_F(InconsistenciaTest, DecliningThePdfWritesNothing)
{
    gravaDuas();
    abre();
    answer = mrNo;
    form->Imprime1->trigger(); // the menu item clicks the button
    // The no-printer notice still comes up; declining it leaves no file behind.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
