// The gauging screen driven from outside, as a deployment runs it: afericao-cli
// exporting the list and a sheet, and veran-host opening the screen through the
// module's export, each against a fresh copy of the demo database.
#include "ErpRows.h"
#include "TestDatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Result of one child process. codigo is the exit code, or -1 when the process did not exit
// normally (crashed or killed). out and err hold its standard output and error, decoded as UTF-8.
struct Saida {
    int codigo = -1;
    QString out, err;
};

// Runs the tool and the host as separate processes against one database shared by the whole suite.
// Rows a test changes stay changed for the tests after it. Each test's output files go into its
// own temporary directory, pasta.
class AfericaoProgramasTest : public ::testing::Test {
protected:
    // Creates the suite's database once and sets company 1 on the test's own connection. Child
    // processes get only the database name, through ambiente.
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

    // Starts from the current environment so PATH and the connection settings carry over. It then
    // names the suite's database, points at the role password file in the cluster directory, and
    // selects Qt's offscreen platform so programs with windows run without a display.
    static void ambiente(QProcess &p)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGDATABASE"), db->Name());
        env.insert(QStringLiteral("AFERICAO_ROLE_PASSWORD_FILE"),
                   TestDatabase::ClusterDir() + QStringLiteral("/role-password"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
    }
    // Meant for a finished process. A process that crashed gives -1 whatever exitCode holds, so a
    // crash never passes for a clean exit with code 0.
    static Saida resultado(QProcess &p)
    {
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // `ajusta` sets the process up further before it starts (its output, its limits).
    static Saida executa(const QString &programa, const QStringList &argumentos,
                         const std::function<void(QProcess &)> &ajusta = {})
    {
        // A process still running when p goes out of scope is killed by QProcess's destructor.
        QProcess p;
        ambiente(p);
        // Runs before start, so an output file or a child modifier set here applies to this run.
        if (ajusta)
            ajusta(p);
        p.start(programa, argumentos);
        // Each program gets 60 seconds. Past that the test is marked failed, and the result is
        // still read back.
        EXPECT_TRUE(p.waitForFinished(60000)) << programa.toStdString();
        return resultado(p);
    }
    // AFERICAO_CLI is a string-literal macro with the tool's path; QStringLiteral accepts only a
    // literal.
    static Saida cli(const QStringList &argumentos, const std::function<void(QProcess &)> &ajusta = {})
    {
        return executa(QStringLiteral(AFERICAO_CLI), argumentos, ajusta);
    }
    static int count(const QString &sql) { return db->Scalar(sql).toInt(); }
    // The "list" command for company 1, with any extra options appended after it.
    static QStringList lista(const QStringList &mais = {})
    {
        return QStringList{QStringLiteral("list"), QStringLiteral("--company"), QStringLiteral("1")} + mais;
    }
    // Reads company 1's highest gauging id each time it is called, so it follows rows added by
    // earlier tests.
    static QStringList folha(const QStringList &mais = {})
    {
        const QString id = db->Scalar(QStringLiteral("select max(id_equipamento_ctl_temperatura) from "
                                                     "veran_fro.equipamento_ctl_temperatura where codigo_empresa = 1"));
        return QStringList{QStringLiteral("sheet"), QStringLiteral("--id"), id} + mais;
    }
    // Returns a marker instead of an empty array when the file cannot be opened. A missing file
    // then never equals expected content and shows plainly in the failure output.
    static QByteArray conteudo(const QString &arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<não abre>");
    }
    // stat follows symlinks and gives the file type and permission bits. A failed stat gives 0, so
    // S_ISCHR, S_ISFIFO and the permission checks all fail on a missing path.
    static mode_t modo(const QString &arquivo)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(arquivo).constData(), &st) == 0 ? st.st_mode : 0;
    }

    static TestDatabase *db;
    QTemporaryDir pasta;
};

TestDatabase *AfericaoProgramasTest::db = nullptr;

// The note on company 1's newest gauging gets a comma, double quotes and a line break, and its
// thermometer gets -0.5. The CSV must then quote and escape that cell and write the decimal with a
// point.
TEST_F(AfericaoProgramasTest, ListIsTheScreensListAsCsv)
{
    // A note that needs quoting, and a fractional temperature.
    db->Exec(QStringLiteral("update veran_fro.equipamento_ctl_temperatura set observacao = E'porta, \"lacre\"\\nok',"
                            " temperatura_termometro = -0.5"
                            " where id_equipamento_ctl_temperatura = (select max(id_equipamento_ctl_temperatura)"
                            " from veran_fro.equipamento_ctl_temperatura where codigo_empresa = 1)"));
    const QString arquivo = pasta.filePath(QStringLiteral("lista.csv"));
    const Saida s = cli({QStringLiteral("list"), QStringLiteral("--company"), QStringLiteral("1"),
                         QStringLiteral("--output"), arquivo});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    // Records end in CRLF; the quoted note keeps its own line break.
    const QStringList linhas = texto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The title row holds only plain column names, so a bare comma split is enough for it.
    const QStringList titulos = linhas.value(0).split(QLatin1Char(','));
    EXPECT_EQ(titulos.value(0), QStringLiteral("ID_EQUIPAMENTO_CTL_TEMPERATURA"));
    EXPECT_TRUE(titulos.contains(QStringLiteral("STATUS")));
    EXPECT_TRUE(titulos.contains(QStringLiteral("DATA_PROXIMA_ACAO")));
    // The demo company 1's latest gauging of each of its 10 pieces of equipment
    // (erp/db/demo.sql), newest first: gauging 200 on top.
    EXPECT_EQ(linhas.size(), 10 + 1);
    // Dates in ISO 8601, numbers with a point.
    const QString primeira = linhas.value(1);
    // The newest gauging, id 200, heads the records, and its second field is 1.
    EXPECT_TRUE(primeira.startsWith(QStringLiteral("200,1,"))) << primeira.toStdString();
    // At least one field is a date and time joined by T, with whole seconds and no zone.
    EXPECT_TRUE(primeira.contains(QRegularExpression(QStringLiteral(",\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d,"))));
    EXPECT_TRUE(primeira.contains(QStringLiteral(",-0.5,"))) << primeira.toStdString();
    // Inside the quotes, each quote is doubled and the raw newline is kept. So a reader must not
    // treat \n alone as the end of a record.
    EXPECT_TRUE(texto.contains(QStringLiteral(",\"porta, \"\"lacre\"\"\nok\",")));
}

TEST_F(AfericaoProgramasTest, ListModesAndPlateFollowTheScreen)
{
    // The demo company 2 (erp/db/demo.sql): 80 gaugings, 12 pieces of equipment,
    // 5 gaugings of MHJ-2204.
    const struct {
        QStringList argumentos;
        int linhas;
    } casos[] = {
        {{QStringLiteral("--todas")}, 80},
        {{}, 12},
        {{QStringLiteral("--todas"), QStringLiteral("--plate"), QStringLiteral("MHJ-2204")}, 5},
        // Typed without the hyphen, in lower case: the same plate.
        {{QStringLiteral("--todas"), QStringLiteral("--plate"), QStringLiteral("mhj2204")}, 5},
        {{QStringLiteral("--plate"), QStringLiteral("MHJ-2204")}, 1},
    };
    // Each case runs "list" for company 2 with its extra options.
    for (const auto &c : casos) {
        const Saida s = cli(QStringList{QStringLiteral("list"), QStringLiteral("--company"), QStringLiteral("2")}
                            + c.argumentos);
        ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
        // Every record ends in CRLF, the title row included. For example, --todas gives 80 records
        // plus the title, so 81 CRLFs. A plate given without --todas keeps only that plate's
        // latest gauging: 1 row.
        EXPECT_EQ(s.out.count(QStringLiteral("\r\n")), c.linhas + 1) << c.argumentos.join(' ').toStdString();
    }
}

TEST_F(AfericaoProgramasTest, BadInputEndsWithAClearMessage)
{
    // Output path for the sheet cases. After the loop the test checks that no case, even one
    // failing after --output was read, left a file there.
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
        // An empty plate is no plate, not "every plate".
        {{QStringLiteral("list"), QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--plate"),
          QString()},
         "--plate precisa de uma placa"},
        {{QStringLiteral("sheet"), QStringLiteral("--id"), QStringLiteral("999999"), QStringLiteral("--output"), pdf},
         "Aferição 999999 não encontrada"},
        {{QStringLiteral("sheet"), QStringLiteral("--id"), QStringLiteral("1")}, "falta --output"},
        // Codes are whole numbers in messages, and exact: beyond 2^53 two would read as one.
        {{QStringLiteral("list"), QStringLiteral("--company"), QStringLiteral("1234567")},
         "Empresa 1234567 não encontrada"},
        {{QStringLiteral("sheet"), QStringLiteral("--id"), QStringLiteral("1234567"), QStringLiteral("--output"), pdf},
         "Aferição 1234567 não encontrada."},
        {{QStringLiteral("sheet"), QStringLiteral("--id"), QStringLiteral("9007199254740992"),
          QStringLiteral("--output"), pdf},
         "Aferição 9007199254740992 não encontrada."},
        {{QStringLiteral("sheet"), QStringLiteral("--id"), QStringLiteral("9007199254740993"),
          QStringLiteral("--output"), pdf},
         "--id passa do maior código aceito"},
        {{QStringLiteral("sheet"), QStringLiteral("--id"), QStringLiteral("123456789012345678901234567890"),
          QStringLiteral("--output"), pdf},
         "--id passa do maior código aceito"},
        // The last of two values would otherwise win without a word.
        {{QStringLiteral("list"), QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--company"),
          QStringLiteral("2")},
         "a opção --company foi informada mais de uma vez"},
        {{QStringLiteral("list"), QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--todas"),
          QStringLiteral("--todas")},
         "a opção --todas foi informada mais de uma vez"},
        {{QStringLiteral("sheet"), QStringLiteral("--id"), QStringLiteral("1"), QStringLiteral("--output"), pdf,
          QStringLiteral("--output"), pdf + QStringLiteral("2")},
         "a opção --output foi informada mais de uma vez"},
    };
    // Each case must end non-zero with its message on standard error. The exact exit codes are
    // pinned in ToolErrorsOfHistoryAndDue.
    for (const auto &c : casos) {
        const Saida s = cli(c.argumentos);
        const std::string rotulo = c.argumentos.join(' ').toStdString();
        // Any non-zero code is accepted here.
        EXPECT_NE(s.codigo, 0) << rotulo;
        EXPECT_TRUE(s.err.contains(QString::fromUtf8(c.mensagem))) << rotulo << ": " << s.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(AfericaoProgramasTest, SheetIsTheScreensSheetAsPdf)
{
    // Company 3's newest gauging and the plate of its equipment, read from the database so the
    // check follows the data.
    const QString id = db->Scalar(
        QStringLiteral("select max(id_equipamento_ctl_temperatura) from veran_fro.equipamento_ctl_temperatura"
                       " where codigo_empresa = 3"));
    const QString placa = db->Scalar(
        QStringLiteral("select e.numero_placa from veran_fro.equipamento_ctl_temperatura c join "
                       "veran_fro.equipamento e using (codigo_equipamento) "
                       "where id_equipamento_ctl_temperatura = %1")
            .arg(id));
    const QString pdf = pasta.filePath(QStringLiteral("folha.pdf"));
    const Saida s = cli({QStringLiteral("sheet"), QStringLiteral("--id"), id, QStringLiteral("--output"), pdf});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    // pdftotext writes the PDF's text to standard output when given "-". The sheet must hold the
    // title, the plate and the final verdict's heading.
    const Saida texto = executa(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(texto.out.contains(QStringLiteral("Aferição Temperatura Veicular")));
    EXPECT_TRUE(texto.out.contains(placa)) << texto.out.toStdString();
    EXPECT_TRUE(texto.out.contains(QStringLiteral("Laudo Final")));
}

TEST_F(AfericaoProgramasTest, TextCellsThatLookLikeFormulasStayText)
{
    // Text fields starting with =, @ and +, and a negative vehicle temperature, on company 1's
    // newest gauging, which the list puts on its first record.
    db->Exec(QStringLiteral(
        "update veran_fro.equipamento_ctl_temperatura set observacao = '=HYPERLINK(1)', nome_motorista = '@SOMA(A1)',"
        " marca_equipamento_frio = '+Frio', temperatura_veiculo = -16.5"
        " where id_equipamento_ctl_temperatura = (select max(id_equipamento_ctl_temperatura)"
        " from veran_fro.equipamento_ctl_temperatura where codigo_empresa = 1)"));
    const Saida s = cli(lista());
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    const QString primeira = s.out.split(QStringLiteral("\r\n")).value(1);
    // Text cells that start with a formula character come out with a leading apostrophe. The
    // number -16.5 comes out bare, even though it starts with a minus.
    for (const char *celula : {",'=HYPERLINK(1),", ",'@SOMA(A1),", ",'+Frio,", ",-16.5,"})
        EXPECT_TRUE(primeira.contains(QString::fromUtf8(celula))) << celula << " in " << primeira.toStdString();
    EXPECT_FALSE(primeira.contains(QStringLiteral("'-16.5"))) << "a number is never altered";
}

// Both commands write to standard output with "-", and into a device or a
// FIFO in place; a failed write ends non-zero with a message.
TEST_F(AfericaoProgramasTest, OutputGoesToStandardOutputDevicesAndFifos)
{
    // For each command: the arguments, the bytes output must start with (the CSV titles, the PDF
    // header) and the bytes it must end with (CRLF, the PDF trailer and newline).
    const struct {
        const char *rotulo;
        QStringList argumentos;
        const char *inicio, *fim; // of what is written
    } comandos[] = {
        {"list", lista(), "ID_EQUIPAMENTO_CTL_TEMPERATURA,", "\r\n"},
        {"sheet", folha(), "%PDF-", "%%EOF\n"},
    };
    for (const auto &c : comandos) {
        SCOPED_TRACE(c.rotulo);
        // With "-" the output goes to standard output and is read through QProcess's pipe.
        const Saida padrao = cli(c.argumentos + QStringList{QStringLiteral("--output"), QStringLiteral("-")});
        EXPECT_EQ(padrao.codigo, 0) << padrao.err.toStdString();
        EXPECT_TRUE(padrao.out.startsWith(QString::fromLatin1(c.inicio))) << padrao.out.left(80).toStdString();

        // A full device, named or as standard output.
        const Saida cheio = cli(c.argumentos + QStringList{QStringLiteral("--output"), QStringLiteral("/dev/full")});
        // /dev/full opens fine but every write fails with ENOSPC. The tool must notice the failed
        // write and end with code 1.
        EXPECT_EQ(cheio.codigo, 1);
        EXPECT_TRUE(cheio.err.contains(QStringLiteral("não foi possível gravar /dev/full"))) << cheio.err.toStdString();
        // The tool must write into the device, not swap a new regular file in for it as it does
        // for regular files.
        EXPECT_TRUE(S_ISCHR(modo(QStringLiteral("/dev/full")))) << "the device stays a device";
        // The same failure on standard output. The message then names standard output instead of a
        // path.
        const Saida cheioPadrao = cli(c.argumentos + QStringList{QStringLiteral("--output"), QStringLiteral("-")},
                                      [](QProcess &p) { p.setStandardOutputFile(QStringLiteral("/dev/full")); });
        EXPECT_EQ(cheioPadrao.codigo, 1);
        EXPECT_TRUE(cheioPadrao.err.contains(QStringLiteral("não foi possível gravar a saída padrão")))
            << cheioPadrao.err.toStdString();

        // A FIFO, read while the tool writes into it: a FIFO holds only so much.
        const QString fifo = pasta.filePath(QStringLiteral("fifo-") + QString::fromLatin1(c.rotulo));
        // Mode 0600 is enough, since only this process reads the FIFO.
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The read end is opened first and non-blocking. The open returns at once without a
        // writer, and the tool's later open for writing then finds a reader and does not block.
        const int leitor = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(leitor, 0);
        QByteArray lido;
        // Reads until read returns 0 (no writer, or the data is exhausted) or -1 (EAGAIN while the
        // FIFO is empty), so it takes only what is there now and never waits.
        auto drena = [&] {
            char bloco[65536];
            for (ssize_t n; (n = ::read(leitor, bloco, sizeof bloco)) > 0;)
                lido.append(bloco, n);
        };
        QProcess p;
        ambiente(p);
        p.start(QStringLiteral(AFERICAO_CLI), c.argumentos + QStringList{QStringLiteral("--output"), fifo});
        const QDeadlineTimer prazo(60000);
        // Polls every 20 ms and drains between polls, so the tool never blocks on a full FIFO
        // buffer. It stops when the process ends or after 60 seconds.
        while (!p.waitForFinished(20) && p.state() != QProcess::NotRunning && !prazo.hasExpired())
            drena();
        // Takes whatever was written after the last poll.
        drena();
        ::close(leitor);
        const Saida viaFifo = resultado(p);
        EXPECT_EQ(viaFifo.codigo, 0) << viaFifo.err.toStdString();
        EXPECT_TRUE(lido.startsWith(c.inicio)) << lido.left(80).toStdString();
        // The expected last bytes show the output arrived whole through the FIFO.
        EXPECT_TRUE(lido.endsWith(c.fim)) << "written whole";
        EXPECT_TRUE(S_ISFIFO(modo(fifo))) << "the FIFO stays a FIFO";
    }
}

// A regular file is replaced only by a whole new one, which keeps its
// permissions; past a file-size limit the old one stays as it was.
TEST_F(AfericaoProgramasTest, ReplacedFileIsWholeAndKeepsItsPermissions)
{
    const struct {
        const char *arquivo;
        QStringList argumentos;
        const char *inicio;
    } comandos[] = {
        {"lista.csv", lista({QStringLiteral("--todas")}), "ID_EQUIPAMENTO_CTL_TEMPERATURA,"},
        {"folha.pdf", folha(), "%PDF-"},
    };
    const QByteArray antigo = "o arquivo de antes\n";
    for (const auto &c : comandos) {
        SCOPED_TRACE(c.arquivo);
        // A directory per command, so the entry check below sees only this case's files.
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QString::fromLatin1(c.arquivo));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(antigo);
        f.close();
        // Set after creation, so the mode is 0640 whatever the umask.
        ASSERT_EQ(::chmod(QFile::encodeName(arquivo).constData(), 0640), 0);
        const QStringList argumentos = c.argumentos + QStringList{QStringLiteral("--output"), arquivo};

        // The modifier runs in the child after fork and before exec. So the 4096-byte file-size
        // limit binds only the tool, and writing the full output goes past it.
        const Saida limitado = cli(argumentos, [](QProcess &p) {
            p.setChildProcessModifier([] {
                const rlimit limite{4096, 4096};
                ::setrlimit(RLIMIT_FSIZE, &limite);
            });
        });
        EXPECT_EQ(limitado.codigo, 1);
        EXPECT_TRUE(limitado.err.contains(QStringLiteral("não foi possível gravar ") + arquivo))
            << limitado.err.toStdString();
        // The failed run must leave the old file untouched.
        EXPECT_EQ(conteudo(arquivo), antigo);
        // QDir::Hidden also lists dot-files, so no temporary file of any name may remain beside
        // the target.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromLatin1(c.arquivo)})
            << "nothing left beside it";

        // The same arguments without the limit must succeed.
        const Saida livre = cli(argumentos);
        EXPECT_EQ(livre.codigo, 0) << livre.err.toStdString();
        // More than 4096 bytes shows the output could not have fit under the limit, so the limited
        // run really hit it.
        EXPECT_GT(conteudo(arquivo).size(), 4096);
        EXPECT_TRUE(conteudo(arquivo).startsWith(c.inicio));
        // Masking with 07777 drops the file-type bits and compares only the permissions, which
        // must still be 0640.
        EXPECT_EQ(modo(arquivo) & 07777, mode_t(0640));
    }
    // Only root may replace a file it cannot write; its mode stays read-only.
    if (::geteuid() == 0) {
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("lista.csv"));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(arquivo).constData(), 0444), 0);
        const Saida s = cli(lista({QStringLiteral("--todas")}) + QStringList{QStringLiteral("--output"), arquivo});
        EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
        EXPECT_GT(conteudo(arquivo).size(), 4096);
        EXPECT_EQ(modo(arquivo) & 07777, mode_t(0444));
    }
}

TEST_F(AfericaoProgramasTest, HostOpensTheScreenThroughTheExport)
{
    const QString png = pasta.filePath(QStringLiteral("tela.png"));
    // VERAN_HOST is a string-literal macro with the host's path; --screenshot saves the opened
    // screen as a PNG.
    const Saida s = executa(QStringLiteral(VERAN_HOST),
                            {QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--screenshot"), png});
    EXPECT_EQ(s.codigo, 0) << s.err.toStdString();
    QImage imagem(png);
    // When no image was written, the host's standard error is shown.
    ASSERT_FALSE(imagem.isNull()) << s.err.toStdString();
    // The list form at its designed size (1206 x 581 client pixels, plus the frame offscreen draws none of).
    EXPECT_GE(imagem.width(), 1206);
    EXPECT_GE(imagem.height(), 581);
}

// Equipment ZZC-0001 gauged by companies 1 and 2 (whose ranges differ): one
// reading failed, one drifted (3.0 between the two temperatures).
class HistoricoPeloCli : public AfericaoProgramasTest {
protected:
    // Runs the base suite setup first, which creates the database. It then adds two pieces of
    // equipment, 96001 and 96002 with plates ZZC-0001 and ZZC-0002, owned by the lowest owner
    // code. Five gaugings follow: four of 96001 split between companies 1 and 2, one of 96002 by
    // company 1.
    static void SetUpTestSuite()
    {
        AfericaoProgramasTest::SetUpTestSuite();
        const ErpRows erp(*db);
        const int dono =
            db->Scalar(QStringLiteral("select min(codigo_proprietario) from veran_fro.proprietario")).toInt();
        for (int n = 1; n <= 2; ++n)
            erp.Insere(ErpRows::Equipamento{.codigo = 96000 + n,
                                            .placa = QStringLiteral("ZZC-000%1").arg(n),
                                            .proprietario = dono,
                                            .descricao = QStringLiteral("Carreta de teste"),
                                            .modelo = QStringLiteral("M")});
        const struct {
            int id, empresa, equipamento, diasAtras;
            // diasAtras counts days before now; veiculo and termometro are the two temperatures
            // compared for drift. For example, 960003 has 2 and 5, so a difference of 3.0.
            double veiculo, termometro;
        } afericoes[] = {
            {960001, 1, 96001, 20, -18, -18.5}, {960002, 1, 96001, 15, 30, 30}, {960003, 2, 96001, 10, 2, 5},
            {960004, 2, 96001, 5, 3, 3.5},      {960005, 1, 96002, 5, 3, 3},
        };
        for (const auto &a : afericoes)
            erp.Insere(ErpRows::Afericao{.id = a.id,
                                         .empresa = a.empresa,
                                         .equipamento = a.equipamento,
                                         .transportadora = 1,
                                         .diasAtras = a.diasAtras,
                                         .temperaturaVeiculo = a.veiculo,
                                         .temperaturaTermometro = a.termometro});
    }
    // Pixels of this colour (give or take a few levels) on the first page drawn at 50 dpi.
    static int pixels(const QString &pdf, QRgb cor)
    {
        // pdftoppm with -singlefile renders only the first page, at 50 dpi, and writes base +
        // ".png" beside the PDF.
        const QString base = QFileInfo(pdf).absolutePath() + QStringLiteral("/pagina");
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                           QStringLiteral("-singlefile"), pdf, base});
        const QImage imagem(base + QStringLiteral(".png"));
        int n = 0;
        // Counts pixels whose red, green and blue each lie within 8 of the wanted colour. A page
        // that failed to render gives a null image of size 0, so the count is 0.
        for (int y = 0; y < imagem.height(); ++y)
            for (int x = 0; x < imagem.width(); ++x)
                n += std::abs(qRed(imagem.pixel(x, y)) - qRed(cor)) <= 8
                             && std::abs(qGreen(imagem.pixel(x, y)) - qGreen(cor)) <= 8
                             && std::abs(qBlue(imagem.pixel(x, y)) - qBlue(cor)) <= 8
                         ? 1
                         : 0;
        return n;
    }
};

TEST_F(HistoricoPeloCli, HistoryAsPdfWithItsChartAndAsCsv)
{
    const QString pdf = pasta.filePath(QStringLiteral("historico.pdf"));
    // The plate is typed in lower case with a space for the hyphen and must still find ZZC-0001.
    const Saida s = cli({QStringLiteral("history"), QStringLiteral("--plate"), QStringLiteral("zzc 0001"),
                         QStringLiteral("--output"), pdf});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    const Saida texto = executa(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(texto.out.contains(QStringLiteral("Histórico do Equipamento")));
    EXPECT_TRUE(texto.out.contains(QStringLiteral("Período: todas as datas")));
    // Worked from the suite's rows for 96001: the differences are 0.5, 0, 3.0 and 0.5, so one
    // reading drifts above 2.0. Company 1's reading at 30 fails. That gives Leituras 4, Reprovadas
    // 1 and deriva 1.
    EXPECT_TRUE(texto.out.contains(QRegularExpression(QStringLiteral("Leituras: 4\\s+Reprovadas: 1\\s+Com deriva do "
                                                                     "termômetro \\(diferença acima de 2,0 Cº\\): 1"))))
        << texto.out.toStdString();
    // The drifted reading says so; the failed one is company 1's 30 degrees.
    EXPECT_TRUE(texto.out.contains(QRegularExpression(QStringLiteral("960003 \\(2\\)[^\\n]*3,0 Sim"))));
    EXPECT_TRUE(texto.out.contains(QRegularExpression(QStringLiteral("960002 \\(1\\)[^\\n]*Reprovado"))));
    // The failing mark's red; the chilled band's light blue as it lies on white paper.
    const QRgb vermelho = qRgb(210, 0, 0), faixaResfriado = qRgb(204, 225, 246);
    // Some red must appear for the failed reading, and more than 100 pixels of the light blue
    // band.
    EXPECT_GT(pixels(pdf, vermelho), 0) << "the failed reading is marked";
    EXPECT_GT(pixels(pdf, faixaResfriado), 100) << "the chilled range is a band";

    // 96002's only reading, 3 degrees at company 1, must leave no red on the page.
    const QString semFalha = pasta.filePath(QStringLiteral("sem_falha.pdf"));
    ASSERT_EQ(cli({QStringLiteral("history"), QStringLiteral("--equipment"), QStringLiteral("96002"),
                   QStringLiteral("--output"), semFalha})
                  .codigo,
              0);
    EXPECT_EQ(pixels(semFalha, vermelho), 0) << "nothing failed, nothing marked";

    // The --from date comes before every reading, so all four appear. "-" sends the CSV to
    // standard output.
    const Saida csv = cli({QStringLiteral("history"), QStringLiteral("--plate"), QStringLiteral("ZZC-0001"),
                           QStringLiteral("--from"), QStringLiteral("01/01/2000"), QStringLiteral("--output"),
                           QStringLiteral("-")});
    ASSERT_EQ(csv.codigo, 0) << csv.err.toStdString();
    const QStringList linhas = csv.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The title row plus the four readings of 96001.
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_TRUE(
        linhas[0].startsWith(QStringLiteral("Data,Código,Empresa,Veículo Cº,Termômetro Cº,Diferença Cº,Deriva")));
    // The rows run oldest first (20, 15, 10 and 5 days ago), so the fourth line, index 3, is
    // 960003: vehicle 2, thermometer 5, difference 3, drift yes.
    EXPECT_TRUE(linhas[3].contains(QStringLiteral(",2,5,3,Sim,"))) << linhas[3].toStdString();
}

TEST_F(HistoricoPeloCli, ToolErrorsOfHistoryAndDue)
{
    // Output path that no failing case may create.
    const QString saida = pasta.filePath(QStringLiteral("x.csv"));
    const struct {
        QStringList argumentos;
        int codigo;
        const char *mensagem;
    } casos[] = {
        {{QStringLiteral("history"), QStringLiteral("--output"), saida}, 2, "informe --plate ou --equipment"},
        {{QStringLiteral("history"), QStringLiteral("--plate"), QStringLiteral("ZZC-0001"),
          QStringLiteral("--equipment"), QStringLiteral("96001"), QStringLiteral("--output"), saida},
         2,
         "informe --plate ou --equipment"},
        {{QStringLiteral("history"), QStringLiteral("--plate"), QStringLiteral("ZZZ-9999"), QStringLiteral("--output"),
          saida},
         1,
         "Placa informada não encontrada!"},
        {{QStringLiteral("history"), QStringLiteral("--equipment"), QStringLiteral("96001"), QStringLiteral("--from"),
          QStringLiteral("31/02/2026"), QStringLiteral("--output"), saida},
         1,
         "--from precisa de uma data"},
        {{QStringLiteral("history"), QStringLiteral("--equipment"), QStringLiteral("96001"), QStringLiteral("--from"),
          QStringLiteral("02/01/2026"), QStringLiteral("--to"), QStringLiteral("01/01/2026"),
          QStringLiteral("--output"), saida},
         1,
         "--from depois de --to"},
        {{QStringLiteral("due"), QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--days"),
          QStringLiteral("-1"), QStringLiteral("--output"), saida},
         1,
         "--days precisa de um número inteiro"},
        {{QStringLiteral("due"), QStringLiteral("--company"), QStringLiteral("1")}, 2, "falta --output"},
    };
    // Missing or conflicting options end with code 2. Values that fail, such as an unknown plate,
    // an impossible date, --from after --to or a negative --days, end with code 1.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.argumentos.join(QLatin1Char(' ')).toStdString());
        const Saida s = cli(c.argumentos);
        EXPECT_EQ(s.codigo, c.codigo);
        EXPECT_TRUE(s.err.contains(QString::fromUtf8(c.mensagem))) << s.err.toStdString();
        // Checked after every case, so no failing run may leave the output file behind.
        EXPECT_FALSE(QFile::exists(saida));
    }
}

// A company with no parameters row (which the screen's company box leaves
// out) still has its due list: its equipment apart, with no interval.
TEST_F(HistoricoPeloCli, DueListOfACompanyWithoutParameters)
{
    // Company 97 is added without a parameters row, with one gauging of 96002 made a day ago.
    const ErpRows erp(*db);
    erp.Insere(ErpRows::Empresa{.codigo = 97, .razaoSocial = QStringLiteral("Sem Parâmetros"), .comParametros = false});
    erp.Insere(ErpRows::Afericao{.id = 960101,
                                 .empresa = 97,
                                 .equipamento = 96002,
                                 .transportadora = 1,
                                 .diasAtras = 1,
                                 .temperaturaVeiculo = 3,
                                 .temperaturaTermometro = 3});
    const Saida csv = cli({QStringLiteral("due"), QStringLiteral("--company"), QStringLiteral("97"),
                           QStringLiteral("--output"), QStringLiteral("-")});
    // The gauging is removed right after the run, before any assert can stop the test. Later tests
    // of the suite then see 96002's company 1 gauging as its only one.
    db->Exec(QStringLiteral(
        "delete from veran_fro.equipamento_ctl_temperatura where id_equipamento_ctl_temperatura = 960101"));
    ASSERT_EQ(csv.codigo, 0) << csv.err.toStdString();
    const QStringList linhas = csv.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The title row and the single piece of equipment of company 97.
    ASSERT_EQ(linhas.size(), 2) << csv.out.toStdString();
    // With no parameters there is no interval, so the status is "Sem intervalo".
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("Sem intervalo,ZZC-0002,"))) << linhas[1].toStdString();
    EXPECT_TRUE(linhas[1].contains(QStringLiteral("Sem faixas na empresa"))) << linhas[1].toStdString();
}

TEST_F(HistoricoPeloCli, DueListOfTheDemoCompany)
{
    // A 10-day horizon, printed as CSV to standard output.
    const Saida csv = cli({QStringLiteral("due"), QStringLiteral("--company"), QStringLiteral("1"),
                           QStringLiteral("--days"), QStringLiteral("10"), QStringLiteral("--output"),
                           QStringLiteral("-")});
    ASSERT_EQ(csv.codigo, 0) << csv.err.toStdString();
    // The demo company 1 (erp/db/demo.sql) with the suite's ZZC-0002 (gauged 5
    // days ago): of its equipment in service, three whose latest gauging failed,
    // then seven due within 10 days, most urgent first.
    const QStringList esperadas = {
        QStringLiteral("Reprovada,JKL-7789"), QStringLiteral("Reprovada,IVD-1039"),
        QStringLiteral("Reprovada,HPA-9173"), QStringLiteral("A vencer,HPA-9472"),
        QStringLiteral("A vencer,FRJ-1202"),  QStringLiteral("A vencer,ZZC-0002"),
        QStringLiteral("A vencer,BCK-7711"),  QStringLiteral("A vencer,DXT-5590"),
        QStringLiteral("A vencer,KTP-8014"),  QStringLiteral("A vencer,QWE-4410"),
    };
    // Empty pieces are skipped, so the final CRLF adds no blank line.
    QStringList linhas = csv.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(linhas.isEmpty());
    linhas.removeFirst(); // the titles
    QStringList listadas;
    for (const QString &l : linhas)
        listadas << l.section(QLatin1Char(','), 0, 1);
    EXPECT_EQ(listadas, esperadas);
    const QString pdf = pasta.filePath(QStringLiteral("vencimentos.pdf"));
    // The same company as a PDF, with no --days.
    ASSERT_EQ(cli({QStringLiteral("due"), QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--output"),
                   pdf})
                  .codigo,
              0);
    const Saida texto = executa(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(texto.out.contains(QStringLiteral("Vencimento das Aferições")));
    // Three days ahead (the default) only HPA-9472 is due.
    EXPECT_TRUE(texto.out.contains(QRegularExpression(
        QStringLiteral("Reprovadas: 3\\s+Vencidas: 0\\s+Vencem hoje: 0\\s+A vencer: 1\\s+Sem intervalo: 0"))))
        << texto.out.toStdString();
}

} // namespace
