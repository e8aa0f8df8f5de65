// The gauging screen driven from outside, as a deployment runs it: afericao-cli
// exporting the list and a sheet, and veran-host opening the screen through the
// module's export, each against a fresh copy of the demo database.
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Saida {
    int codigo = -1;
    QString out, err;
};

class AfericaoProgramasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = new TestDatabase(QStringLiteral("afericao_programas"));
        db->Exec(QStringLiteral("select veran.pkg_veran__set_empresa(1)"));
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }

    static Saida executa(const QString &programa, const QStringList &argumentos)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGDATABASE"), db->Name());
        env.insert(QStringLiteral("AFERICAO_ROLE_PASSWORD_FILE"),
                   QString::fromUtf8(qgetenv("PGHOST")) + QStringLiteral("/role-password"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(programa, argumentos);
        EXPECT_TRUE(p.waitForFinished(60000)) << programa.toStdString();
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    static Saida cli(const QStringList &argumentos) { return executa(QStringLiteral(AFERICAO_CLI), argumentos); }
    static int count(const QString &sql) { return db->Scalar(sql).toInt(); }

    static TestDatabase *db;
    QTemporaryDir pasta;
};

TestDatabase *AfericaoProgramasTest::db = nullptr;

TEST_F(AfericaoProgramasTest, ListIsTheScreensListAsCsv)
{
    // A note that needs quoting, and a fractional temperature.
    db->Exec(QStringLiteral("update veran_fro.equipamento_ctl_temperatura set observacao = E'porta, \"lacre\"\\nok',"
                            " temperatura_termometro = -0.5"
                            " where id_equipamento_ctl_temperatura = (select max(id_equipamento_ctl_temperatura)"
                            " from veran_fro.equipamento_ctl_temperatura where codigo_empresa = 1)"));
    const QString arquivo = pasta.filePath(QStringLiteral("lista.csv"));
    const Saida s = cli({QStringLiteral("list"), QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--output"), arquivo});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    // Records end in CRLF; the quoted note keeps its own line break.
    const QStringList linhas = texto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QStringList titulos = linhas.value(0).split(QLatin1Char(','));
    EXPECT_EQ(titulos.value(0), QStringLiteral("ID_EQUIPAMENTO_CTL_TEMPERATURA"));
    EXPECT_TRUE(titulos.contains(QStringLiteral("STATUS")));
    EXPECT_TRUE(titulos.contains(QStringLiteral("DATA_PROXIMA_ACAO")));
    const int ultimas = count(QStringLiteral(
        "select count(*) from veran_fro.equipamento_ctl_temperatura c where codigo_empresa = 1 and"
        " id_equipamento_ctl_temperatura = (select max(id_equipamento_ctl_temperatura)"
        " from veran_fro.equipamento_ctl_temperatura u where u.codigo_equipamento = c.codigo_equipamento)"));
    EXPECT_EQ(linhas.size(), ultimas + 1);
    // Newest first; dates in ISO 8601, numbers with a point.
    const QString maior = db->Scalar(QStringLiteral("select max(id_equipamento_ctl_temperatura) from "
                                                    "veran_fro.equipamento_ctl_temperatura where codigo_empresa = 1"));
    const QString primeira = linhas.value(1);
    EXPECT_TRUE(primeira.startsWith(maior + QStringLiteral(",1,"))) << primeira.toStdString();
    EXPECT_TRUE(primeira.contains(QRegularExpression(QStringLiteral(",\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d,"))));
    EXPECT_TRUE(primeira.contains(QStringLiteral(",-0.5,"))) << primeira.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral(",\"porta, \"\"lacre\"\"\nok\",")));
}

TEST_F(AfericaoProgramasTest, ListModesAndPlateFollowTheScreen)
{
    const QString placa = db->Scalar(QStringLiteral(
        "select e.numero_placa from veran_fro.equipamento_ctl_temperatura c join veran_fro.equipamento e"
        " using (codigo_equipamento) where c.codigo_empresa = 2 group by e.numero_placa order by count(*) desc, 1 limit 1"));
    const struct {
        QStringList argumentos;
        QString contagem;
    } casos[] = {
        {{QStringLiteral("--todas")}, QStringLiteral("select count(*) from veran_fro.equipamento_ctl_temperatura where codigo_empresa = 2")},
        {{QStringLiteral("--todas"), QStringLiteral("--plate"), placa},
         QStringLiteral("select count(*) from veran_fro.equipamento_ctl_temperatura c join veran_fro.equipamento e"
                        " using (codigo_equipamento) where c.codigo_empresa = 2 and e.numero_placa = '%1'").arg(placa)},
    };
    for (const auto &c : casos) {
        const Saida s = cli(QStringList{QStringLiteral("list"), QStringLiteral("--company"), QStringLiteral("2")} + c.argumentos);
        ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
        EXPECT_EQ(s.out.count(QStringLiteral("\r\n")), count(c.contagem) + 1) << c.argumentos.join(' ').toStdString();
    }
}

TEST_F(AfericaoProgramasTest, BadInputEndsWithAClearMessage)
{
    const QString pdf = pasta.filePath(QStringLiteral("x.pdf"));
    const struct {
        QStringList argumentos;
        const char *mensagem;
    } casos[] = {
        {{QStringLiteral("list"), QStringLiteral("--company"), QStringLiteral("9")}, "Empresa 9 não encontrada"},
        {{QStringLiteral("list"), QStringLiteral("--company"), QStringLiteral("x1")}, "--company precisa de um número"},
        {{QStringLiteral("list"), QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--plate"),
          QStringLiteral("ZZZ-0000")},
         "Placa informada não encontrada"},
        {{QStringLiteral("list")}, "falta --company"},
        {{QStringLiteral("sheet"), QStringLiteral("--id"), QStringLiteral("999999"), QStringLiteral("--output"), pdf},
         "Aferição 999999 não encontrada"},
        {{QStringLiteral("sheet"), QStringLiteral("--id"), QStringLiteral("1")}, "falta --output"},
    };
    for (const auto &c : casos) {
        const Saida s = cli(c.argumentos);
        const std::string rotulo = c.argumentos.join(' ').toStdString();
        EXPECT_NE(s.codigo, 0) << rotulo;
        EXPECT_TRUE(s.err.contains(QString::fromUtf8(c.mensagem))) << rotulo << ": " << s.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(AfericaoProgramasTest, SheetIsTheScreensSheetAsPdf)
{
    const QString id = db->Scalar(QStringLiteral("select max(id_equipamento_ctl_temperatura) from veran_fro.equipamento_ctl_temperatura"
                                                 " where codigo_empresa = 3"));
    const QString placa = db->Scalar(QStringLiteral("select e.numero_placa from veran_fro.equipamento_ctl_temperatura c join "
                                                    "veran_fro.equipamento e using (codigo_equipamento) "
                                                    "where id_equipamento_ctl_temperatura = %1").arg(id));
    const QString pdf = pasta.filePath(QStringLiteral("folha.pdf"));
    const Saida s = cli({QStringLiteral("sheet"), QStringLiteral("--id"), id, QStringLiteral("--output"), pdf});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    const Saida texto = executa(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(texto.out.contains(QStringLiteral("Aferição Temperatura Veicular")));
    EXPECT_TRUE(texto.out.contains(placa)) << texto.out.toStdString();
    EXPECT_TRUE(texto.out.contains(QStringLiteral("Laudo Final")));
}

TEST_F(AfericaoProgramasTest, HostOpensTheScreenThroughTheExport)
{
    const QString png = pasta.filePath(QStringLiteral("tela.png"));
    const Saida s = executa(QStringLiteral(VERAN_HOST), {QStringLiteral("--company"), QStringLiteral("1"),
                                                          QStringLiteral("--screenshot"), png});
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    QImage imagem(png);
    ASSERT_FALSE(imagem.isNull()) << s.err.toStdString();
    // The list form at its designed size (1206 x 581 client pixels, plus the frame offscreen draws none of).
    EXPECT_GE(imagem.width(), 1206);
    EXPECT_GE(imagem.height(), 581);
}

} // namespace
