// The gauging screen at scale: 200,000 gaugings over 5,000 pieces of equipment
// and 3 companies, in a database of its own ("afericao_bench", copied from the
// demo database "erp" and filled by dados.sql the first time).
//
// Each measurement of the screen's own code has a bare libpq twin that sends
// the same PostgreSQL text with the same values:
//   - opening the list (both modes) to its first visible rows;
//   - the same on databases of 2,000 and 200,000 gaugings (BM_PrimeirasLinhas),
//     compared with each other rather than with a twin;
//   - the entry form's automatic save (leaving the vehicle temperature);
//   - the gauging sheet written as a PDF.
// On a slow network (BM_NaRede_*): the search, the automatic save and the
// sheet's query through the wire proxy at 0, 10 and 30 ms of added round trip,
// against a twin that prepares its statements once and pipelines each action;
// each reports its round trips and the server's time per action.
// Memory: the process's resident set with the "Todas" list open.
//
// Run against a cluster named by the PG* environment; see README.md.
#include "SessionRole.h"
#include "ConsultasAfericao.h"
#include "HistoricoEquipamento.h"
#include "InstalacaoUmaAfericao.h"
#include "RelatorioHistorico.h"
#include "RpDevices.h"
#include "TMemDataSet.h"
#include "TRpPreparedReport.h"
#include "VencimentosAfericao.h"
#include "OracleAdapter.h"
#include "PgDriver.h"
#include "KeysetQuery.h"
#include "PgSession.h"
#include "StatusDoProcesso.h"
#include "TApplication.h"
#include "TDatabase.h"
#include "TDataSetModel.h"
#include "TField.h"
#include "TcxGridDBBandedTableView.h"
#include "TQuery.h"
#include "TRpReport.h"
#include "U_AfericaoTemperaturaVeicular.h"
#include "U_AfericaoTemperaturaVeicularDetalhe.h"
#include "WireProxy.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char *kBase = "afericao_bench";
constexpr int kEmpresa = 61;
constexpr int kLinhasVisiveis = 25; // what the grid shows at the form's size
constexpr int kLote = 100;          // TQuery::kFetchBatch: the first batch a list reads

// ---------------------------------------------------------------- libpq helpers

struct Resultado {
    PGresult *r;
    explicit Resultado(PGresult *res) : r(res) {}
    ~Resultado() { PQclear(r); }
    Resultado(const Resultado &) = delete;
    Resultado &operator=(const Resultado &) = delete;
};

// As the login of the PG* environment with role VERAN_USER opened, as the ERP's
// session is; or, for making and filling the databases, as the cluster's
// superuser (ERP_DB_ADMIN, default postgres).
PGconn *conecta(const char *dbname, bool admin = false)
{
    const QByteArray adminUser = qEnvironmentVariableIsEmpty("ERP_DB_ADMIN") ? QByteArray("postgres")
                                                                             : qgetenv("ERP_DB_ADMIN");
    const char *keys[] = {"dbname", admin ? "user" : nullptr, nullptr};
    const char *values[] = {dbname, adminUser.constData(), nullptr};
    PGconn *c = PQconnectdbParams(keys, values, 1); // the rest from the PG* environment
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string msg = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot connect to " + std::string(dbname) + ": " + msg);
    }
    if (!admin)
        OpenSessionRole(c);
    return c;
}

void executa(PGconn *c, const char *sql)
{
    Resultado r(PQexec(c, sql));
    const auto s = PQresultStatus(r.r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string(PQresultErrorMessage(r.r)) + "\n" + sql);
}

QString escalar(PGconn *c, const char *sql)
{
    Resultado r(PQexec(c, sql));
    if (PQresultStatus(r.r) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(r.r));
    return PQntuples(r.r) ? QString::fromUtf8(PQgetvalue(r.r, 0, 0)) : QString();
}

// Values bound the way the driver binds them: numbers as numeric, dates as
// timestamps, texts as text; null stays null.
struct Parametros {
    std::vector<Oid> tipos;
    std::vector<QByteArray> textos;
    std::vector<const char *> valores;

    void adiciona(Oid tipo, const QVariant &v)
    {
        tipos.push_back(tipo);
        if (!v.isValid() || v.isNull()) {
            textos.emplace_back();
        } else if (tipo == 1114) {
            textos.push_back(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8());
        } else if (tipo == 1700) {
            textos.push_back(QByteArray::number(v.toDouble(), 'g', 17));
        } else {
            textos.push_back(v.toString().toUtf8());
        }
    }
    const char *const *ponteiros()
    {
        valores.clear();
        for (const QByteArray &t : textos)
            valores.push_back(t.isNull() ? nullptr : t.constData());
        return valores.data();
    }
};

Resultado comParametros(PGconn *c, const QString &sql, Parametros &p)
{
    const QByteArray texto = sql.toUtf8();
    Resultado r(
        PQexecParams(c, texto.constData(), int(p.tipos.size()), p.tipos.data(), p.ponteiros(), nullptr, nullptr, 0));
    const auto s = PQresultStatus(r.r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(r.r));
    return Resultado(std::exchange(r.r, nullptr));
}

Oid tipoDe(TFieldType t)
{
    switch (t) {
    case TFieldType::ftFloat:
    case TFieldType::ftInteger:
        return 1700;
    case TFieldType::ftDateTime:
        return 1114;
    default:
        return 25;
    }
}

// Reads every column of the first rows, as a grid would to show them.
void leLinhas(PGresult *r, int linhas)
{
    const int n = std::min(linhas, PQntuples(r));
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < PQnfields(r); ++c)
            benchmark::DoNotOptimize(PQgetvalue(r, i, c));
}

// ---------------------------------------------------------------- the data

// The databases of the runs at other scales: the same companies, equipment and
// rules, with `gaugings` gaugings (dados.sql with its count replaced).
QByteArray nomeDaBase(int gaugings)
{
    return gaugings == 200000 ? QByteArray(kBase) : QByteArray(kBase) + "_" + QByteArray::number(gaugings);
}

// The routine the screen reads one gauging through, as the install makes it
// (afericao-cli routine-sql): a database copied before it existed gets it too.
void instalaRotina(const QByteArray &nome)
{
    PGconn *c = conecta(nome.constData(), true);
    executa(c, SqlDaRotinaUmaAfericao().toUtf8().constData());
    PQfinish(c);
}

void criaBase(const QByteArray &nome, int gaugings)
{
    PGconn *admin = conecta("postgres", true);
    const QString existe = escalar(admin,
                                   ("select count(*) from pg_database where datname = '" + nome + "'").constData());
    if (existe == QLatin1String("1")) {
        PGconn *c = conecta(nome.constData(), true);
        const QString gravadas = escalar(
            c, "select count(*) from veran_fro.equipamento_ctl_temperatura where codigo_empresa between 61 and 63");
        PQfinish(c);
        if (gravadas == QString::number(gaugings)) {
            PQfinish(admin);
            return;
        }
        executa(admin, ("drop database " + nome).constData());
    }
    const QByteArray modelo = qEnvironmentVariableIsEmpty("ERP_TEMPLATE_DB") ? QByteArray("erp")
                                                                             : qgetenv("ERP_TEMPLATE_DB");
    executa(admin, ("create database " + nome + " template " + modelo).constData());
    executa(admin, ("alter database " + nome + " set search_path = \"$user\", public, oracle").constData());
    PQfinish(admin);

    QFile sql(QStringLiteral(AFERICAO_BENCH_DADOS));
    if (!sql.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + sql.fileName().toStdString());
    QByteArray texto = sql.readAll();
    texto.replace("7300000", QByteArray::number(7000000 + gaugings + 100000)); // the sequence past every key
    texto.replace("200000", QByteArray::number(gaugings));
    PGconn *c = conecta(nome.constData(), true);
    executa(c, texto.constData());
    PQfinish(c);
}

void preparaBase(int gaugings)
{
    const QByteArray nome = nomeDaBase(gaugings);
    criaBase(nome, gaugings);
    instalaRotina(nome);
}

// ---------------------------------------------------------------- the screen

// The list form opened on its own connection, as the host would have it. The
// bare twins speak libpq on that same connection while the screen is idle: a
// server backend's speed depends on its history (glibc hands a fresh backend's
// large planner blocks back to the system after each statement, hundreds of page
// faults per save, until it has freed a big one), so two backends would compare
// the server with itself rather than the screen with bare libpq.
struct Tela {
    PGconn *conexao = nullptr;
    PGconn *bare = nullptr; // the same connection
    std::unique_ptr<TApplication> app;
    std::unique_ptr<TDatabase> database;
    std::unique_ptr<TF_AfericaoTemperaturaVeicular> lista;
    std::map<int, PGconn *> conexoes; // by number of gaugings
    QStringList erros;
    QString pasta = QDir::temp().filePath(QStringLiteral("afericao_bench_%1").arg(QCoreApplication::applicationPid()));

    Tela()
    {
        preparaBase(200000);
        conexao = conecta(kBase);
        bare = conexao;
        executa(conexao, "select veran.pkg_veran__set_empresa(61)");
        conexoes[200000] = conexao;
        app = std::make_unique<TApplication>();
        SetApplication(app.get());
        app->OnException = [this](QObject *, const std::exception &e) { erros << ExceptionMessage(e); };
        app->MessageBoxAnswerer = [this](const TMessageRequest &r) {
            erros << r.text;
            return int(mrOk);
        };
        database = std::make_unique<TDatabase>();
        database->DatabaseName = QStringLiteral("Data_Base");
        database->ReadingConnInfo = qEnvironmentVariable("AFERICAO_LEITURA_CONNINFO");
        database->SetHandle(conexao);
        abreTela();
        QDir().mkpath(pasta);
    }

    void abreTela()
    {
        lista = std::make_unique<TF_AfericaoTemperaturaVeicular>();
        F_AfericaoTemperaturaVeicular = lista.get();
        lista->Show(); // first search: the latest per equipment of the session's company
        QCoreApplication::processEvents();
        if (!erros.isEmpty())
            throw std::runtime_error("the list did not open: " + erros.join(QLatin1Char('|')).toStdString());
    }

    // The screen on the database with that many gaugings, as if the host had
    // handed over that connection (the lists open on it close first).
    void usaEscala(int gaugings)
    {
        PGconn *&c = conexoes[gaugings];
        if (!c) {
            preparaBase(gaugings);
            c = conecta(nomeDaBase(gaugings).constData());
            executa(c, "select veran.pkg_veran__set_empresa(61)");
        }
        if (database->Handle() != c) {
            lista.reset(); // its queries belong to the other database
            database->SetHandle(c);
            bare = c;
            abreTela();
        }
    }

    // The search as the radio group runs it, then the first rows on screen:
    // painted, and read back as the grid shows them. The current record stays
    // on the first row, as after a search (moving it would time the entry
    // form's bound edits, which a search does not touch again).
    void abreLista(int modo)
    {
        lista->InformaPesquisa(ModoAfericoes(modo), QString());
        lista->B_LocalizaClick(lista->B_Localiza);
        QCoreApplication::processEvents(); // the grid paints its first rows
        const TDataSetModel *linhas = lista->grdPrincipal->DataController().Model();
        for (int i = 0; i < kLinhasVisiveis && i < linhas->rowCount(); ++i)
            for (int c = 0; c < linhas->columnCount(); ++c)
                benchmark::DoNotOptimize(linhas->data(linhas->index(i, c)));
    }

    // The twins' own one-gauging query: the list narrowed to the sheet's
    // gauging, its text itself (the screen may read it through the routine).
    std::pair<QString, Parametros> sqlDeUmaAfericao() const
    {
        lista->PreparaRelatorio();
        TQuery uma;
        uma.SQL().Assign(ConsultaUmaAfericao());
        auto valor = [this](const char *nome) { return lista->Q_Relatorio->ParamByName(QLatin1String(nome)).AsFloat(); };
        AplicaUmaAfericao(uma, valor("codigo_empresa"), ModoAfericoes(int(valor("ultima_placa"))),
                          valor("id_equipamento_ctl_temperatura"));
        return sqlDaLista(&uma);
    }

    // The PostgreSQL text and values of the list's current search.
    std::pair<QString, Parametros> sqlDaLista(TQuery *q) const
    {
        const OracleAdapter::AdaptedSql a = OracleAdapter::adapt(q->SQL().Text());
        Parametros p;
        for (const QString &nome : a.paramNames)
            p.adiciona(tipoDe(q->ParamByName(nome).DataType()), q->ParamByName(nome).Value());
        return {a.statements.first().text, std::move(p)};
    }
};

Tela &tela()
{
    static Tela *t = new Tela; // lives to the end of the run
    return *t;
}

void confere(benchmark::State &state, Tela &t)
{
    if (!t.erros.isEmpty()) {
        state.SkipWithError(t.erros.join(QLatin1Char('|')).toStdString().c_str());
        t.erros.clear();
    }
}

// ---------------------------------------------------------------- memory

void BM_MemoriaListaTodas(benchmark::State &state)
{
    Tela &t = tela();
    t.usaEscala(200000);
    for (auto _ : state)
        t.abreLista(0);
    confere(state, t);
    state.counters["rss_MB"] = double(KbDoStatus("VmRSS:")) / 1024;
    state.counters["peak_rss_MB"] = double(KbDoStatus("VmHWM:")) / 1024;
    state.counters["rows_fetched"] = t.lista->MainTable->FetchedCount();
}
BENCHMARK(BM_MemoriaListaTodas)->Iterations(3)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the list

// Arg: 0 "Todas", 1 "Última por Placa (Equipamento)".
void BM_ListaTela(benchmark::State &state)
{
    Tela &t = tela();
    t.usaEscala(200000);
    const int modo = int(state.range(0));
    for (auto _ : state)
        t.abreLista(modo);
    confere(state, t);
    state.counters["rows_fetched"] = t.lista->MainTable->FetchedCount();
}
BENCHMARK(BM_ListaTela)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same text and values through a plain cursor: the first batch, the first
// rows read, the cursor closed.
void BM_ListaBare(benchmark::State &state)
{
    Tela &t = tela();
    t.usaEscala(200000);
    t.abreLista(int(state.range(0)));
    auto [sql, p] = t.sqlDaLista(t.lista->MainTable);
    const QString declara = QStringLiteral("DECLARE lista NO SCROLL CURSOR FOR ") + sql;
    for (auto _ : state) {
        executa(t.bare, "BEGIN");
        comParametros(t.bare, declara, p);
        Resultado r(PQexec(t.bare, "FETCH FORWARD 100 FROM lista"));
        leLinhas(r.r, kLinhasVisiveis);
        executa(t.bare, "CLOSE lista");
        executa(t.bare, "COMMIT");
    }
}
BENCHMARK(BM_ListaBare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first statement on the host's connection (an update of no row) right
// after a list longer than one batch opened (BM_ComandoAposLista): the list
// reads on elsewhere, so it should cost what it costs with the list closed
// first (BM_ComandoSemLista).
void comandoDepoisDaBusca(benchmark::State &state, bool listaAberta)
{
    Tela &t = tela();
    t.usaEscala(200000);
    TQuery outro;
    outro.DatabaseName = QStringLiteral("Data_Base");
    outro.SQL().SetText(QStringLiteral("UPDATE VERAN_FRO.EQUIPAMENTO_CTL_TEMPERATURA SET TEMPERATURA_VEICULO = "
                                       "TEMPERATURA_VEICULO WHERE ID_EQUIPAMENTO_CTL_TEMPERATURA = -1"));
    for (auto _ : state) {
        state.PauseTiming();
        t.abreLista(int(state.range(0)));
        if (!listaAberta)
            t.lista->MainTable->Close();
        state.ResumeTiming();
        outro.ExecSQL();
    }
    confere(state, t);
}

void BM_ComandoAposLista(benchmark::State &state) { comandoDepoisDaBusca(state, true); }
BENCHMARK(BM_ComandoAposLista)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond); // each needs a search
                                                                                              // first

void BM_ComandoSemLista(benchmark::State &state) { comandoDepoisDaBusca(state, false); }
BENCHMARK(BM_ComandoSemLista)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the list at other scales

// Args: gaugings in the database, mode (0 "Todas", 1 "Última por Placa"). The
// list's first rows should cost the same whatever the history behind them;
// 2,000,000 gaugings run when AFERICAO_BENCH_2M is set (the database takes a
// few minutes to fill the first time).
void BM_PrimeirasLinhas(benchmark::State &state)
{
    Tela &t = tela();
    t.usaEscala(int(state.range(0)));
    t.abreLista(int(state.range(1))); // the first planning outside the timing
    for (auto _ : state)
        t.abreLista(int(state.range(1)));
    confere(state, t);
    state.counters["rows_fetched"] = t.lista->MainTable->FetchedCount();
}
BENCHMARK(BM_PrimeirasLinhas)
    ->Apply([](benchmark::internal::Benchmark *b) {
        std::vector<int64_t> escalas{2000, 200000};
        if (!qEnvironmentVariableIsEmpty("AFERICAO_BENCH_2M"))
            escalas.push_back(2000000);
        for (const int64_t modo : {0, 1})
            for (const int64_t escala : escalas)
                b->Args({escala, modo});
    })
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the automatic save

// The newest gauging of the list in edit mode on the entry form; each iteration
// types another vehicle temperature and leaves the field: verdicts, post, apply,
// commit, and the deviation texts reloaded through the narrowed list query.
void BM_GravaTela(benchmark::State &state)
{
    Tela &t = tela();
    t.usaEscala(200000);
    t.abreLista(0);
    TF_AfericaoTemperaturaVeicularDetalhe *d = F_AfericaoTemperaturaVeicularDetalhe;
    TQuery *q = t.lista->MainTable;
    d->MainTable = q;
    d->NO_Update = false;
    q->Edit();
    int i = 0;
    for (auto _ : state) {
        q->FieldByName(QStringLiteral("TEMPERATURA_VEICULO"))->SetAsFloat(++i % 2 ? -18.0 : -16.5);
        d->AvaliaTemperatura();
    }
    if (q->State() != TDataSetState::dsBrowse)
        q->Cancel();
    confere(state, t);
}
BENCHMARK(BM_GravaTela)->Unit(benchmark::kMillisecond);

// The same update statement with the same values in a transaction, then the
// same narrowed list query read back.
void BM_GravaBare(benchmark::State &state)
{
    Tela &t = tela();
    t.usaEscala(200000);
    t.abreLista(0);
    TQuery *q = t.lista->MainTable;

    const OracleAdapter::AdaptedSql update = OracleAdapter::adapt(AlteraAfericao().join(QLatin1Char('\n')));
    Parametros pu;
    int temperatura = -1;
    for (const QString &nome : update.paramNames) {
        QString campo = nome;
        if (campo.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive))
            campo = campo.mid(4);
        TField *f = q->FieldByName(campo);
        if (campo.compare(QLatin1String("TEMPERATURA_VEICULO"), Qt::CaseInsensitive) == 0)
            temperatura = int(pu.tipos.size());
        pu.adiciona(tipoDe(f->DataType()), f->Value());
    }

    TQuery narrowed;
    narrowed.SQL().Assign(ConsultaUmaAfericao());
    AplicaUmaAfericao(narrowed, kEmpresa, ModoAfericoes::Todas,
                      q->FieldByName(QStringLiteral("ID_EQUIPAMENTO_CTL_TEMPERATURA"))->AsFloat());
    auto [consulta, pc] = t.sqlDaLista(&narrowed);

    int i = 0;
    for (auto _ : state) {
        if (temperatura >= 0)
            pu.textos[size_t(temperatura)] = ++i % 2 ? "-18" : "-16.5";
        executa(t.bare, "BEGIN");
        comParametros(t.bare, update.statements.first().text, pu);
        executa(t.bare, "COMMIT");
        Resultado r = comParametros(t.bare, consulta, pc);
        leLinhas(r.r, 1);
    }
}
BENCHMARK(BM_GravaBare)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the equipment history

// One piece of equipment with the same 40 gaugings in every database, in the
// demo company (the scale's companies keep their counts): its history should
// cost the same whether the table holds 2,000 or 200,000 other gaugings.
constexpr int kEquipamentoHistorico = 619999;

void garanteEquipamentoDoHistorico(int gaugings)
{
    PGconn *c = conecta(nomeDaBase(gaugings).constData(), true);
    executa(
        c,
        "INSERT INTO veran_fro.equipamento (codigo_equipamento, numero_placa, codigo_proprietario, descricao, modelo)"
        " SELECT 619999, 'BNH-9999', 61001, 'Semirreboque frigorífico', 'Histórico'"
        "  WHERE NOT EXISTS (SELECT 1 FROM veran_fro.equipamento WHERE codigo_equipamento = 619999)");
    executa(
        c,
        "INSERT INTO veran_fro.equipamento_ctl_temperatura (id_equipamento_ctl_temperatura, codigo_empresa,"
        "  codigo_equipamento, tipo_equipamento, data_conferencia, sequencial_transportadora,"
        "  temperatura_veiculo, temperatura_termometro)"
        " SELECT 6900000 + n, 1, 619999, 1, localtimestamp(0) - n * interval '1 day', 61001,"
        "        round(((n * 37) % 450) / 10.0 - 30, 1), round(((n * 37) % 450) / 10.0 - 27, 1)"
        "   FROM generate_series(1, 40) n"
        "  WHERE NOT EXISTS (SELECT 1 FROM veran_fro.equipamento_ctl_temperatura WHERE codigo_equipamento = 619999)");
    PQfinish(c);
}

// The scales of the history and the due list: 2,000 and 200,000 gaugings, and
// 2,000,000 when AFERICAO_BENCH_2M is set (as the list's first rows).
void escalasDasConsultas(benchmark::internal::Benchmark *b)
{
    b->Arg(2000)->Arg(200000);
    if (!qEnvironmentVariableIsEmpty("AFERICAO_BENCH_2M"))
        b->Arg(2000000);
}

// Arg: gaugings in the database. The history as the report reads it: the
// equipment, then its gaugings in the period, each classified by its company's
// list narrowed to it (one statement).
void BM_HistoricoEquipamento(benchmark::State &state)
{
    Tela &t = tela();
    t.usaEscala(int(state.range(0)));
    garanteEquipamentoDoHistorico(int(state.range(0)));
    size_t leituras = 0;
    for (auto _ : state)
        leituras = LeHistoricoEquipamento(kEquipamentoHistorico, {}, {}, 2.0).leituras.size();
    confere(state, t);
    state.counters["readings"] = double(leituras);
    if (leituras != 40)
        state.SkipWithError("the history did not read the equipment's 40 gaugings");
}
BENCHMARK(BM_HistoricoEquipamento)->Apply(escalasDasConsultas)->Unit(benchmark::kMillisecond);

// Arg: gaugings in the database. The due list of the screen's company (a third
// of the 5,000 pieces of equipment, whatever the scale): the company, the
// latest gauging by date of each of its equipment, classified, and the last
// three readings of each for the drift. It should cost the same at 200,000
// and 2,000,000 gaugings.
void BM_Vencimentos(benchmark::State &state)
{
    Tela &t = tela();
    t.usaEscala(int(state.range(0)));
    size_t listados = 0, aparte = 0;
    for (auto _ : state) {
        const ListaVencimentos lista = LeVencimentos(kEmpresa, 3, 2.0);
        listados = lista.itens.size();
        aparte = lista.semIntervalo.size();
    }
    confere(state, t);
    state.counters["listed"] = double(listados);
    state.counters["apart"] = double(aparte);
}
BENCHMARK(BM_Vencimentos)->Apply(escalasDasConsultas)->Unit(benchmark::kMillisecond);

// A long history: 3,000 readings over two years, alternating between two
// companies with different ranges (61 and 62).
constexpr int kEquipamentoLongo = 619998;

void garanteHistoricoLongo()
{
    PGconn *c = conecta(nomeDaBase(200000).constData(), true);
    executa(
        c,
        "INSERT INTO veran_fro.equipamento (codigo_equipamento, numero_placa, codigo_proprietario, descricao, modelo)"
        " SELECT 619998, 'BNH-9998', 61001, 'Semirreboque frigorífico', 'Histórico longo'"
        "  WHERE NOT EXISTS (SELECT 1 FROM veran_fro.equipamento WHERE codigo_equipamento = 619998)");
    executa(
        c,
        "INSERT INTO veran_fro.equipamento_ctl_temperatura (id_equipamento_ctl_temperatura, codigo_empresa,"
        "  codigo_equipamento, tipo_equipamento, data_conferencia, sequencial_transportadora,"
        "  temperatura_veiculo, temperatura_termometro)"
        " SELECT 6910000 + n, 61 + n % 2, 619998, 1, localtimestamp(0) - n * interval '350 minutes', 61001,"
        "        round(((n * 37) % 450) / 10.0 - 30, 1), round(((n * 37) % 450) / 10.0 - 29 + (n % 11) / 5.0, 1)"
        "   FROM generate_series(1, 3000) n"
        "  WHERE NOT EXISTS (SELECT 1 FROM veran_fro.equipamento_ctl_temperatura WHERE codigo_equipamento = 619998)");
    PQfinish(c);
}

// The long history as the report prints it: read, and written as a PDF with its chart.
void BM_HistoricoLongoPdf(benchmark::State &state)
{
    Tela &t = tela();
    t.usaEscala(200000);
    garanteHistoricoLongo();
    QByteArray pdf;
    int paginas = 0;
    for (auto _ : state) {
        const HistoricoEquipamento h = LeHistoricoEquipamento(kEquipamentoLongo, {}, {}, 2.0);
        TMemDataSet dados;
        const TRpPreparedReportPtr preparado = RelatorioHistorico(h, dados)->Prepare();
        paginas = preparado->PageCount();
        pdf = Rp::PdfDocument(*preparado);
    }
    confere(state, t);
    state.counters["pdf_MB"] = double(pdf.size()) / 1e6;
    state.counters["pages"] = paginas;
    state.counters["peak_rss_MB"] = double(KbDoStatus("VmHWM:")) / 1024;
}
BENCHMARK(BM_HistoricoLongoPdf)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same history's first page, chart and all, drawn as the preview draws it
// (at the screen's 96 dpi) once the report is prepared (not timed).
void BM_HistoricoLongoPagina(benchmark::State &state)
{
    Tela &t = tela();
    t.usaEscala(200000);
    garanteHistoricoLongo();
    const HistoricoEquipamento h = LeHistoricoEquipamento(kEquipamentoLongo, {}, {}, 2.0);
    TMemDataSet dados;
    const TRpPreparedReportPtr preparado = RelatorioHistorico(h, dados)->Prepare();
    for (auto _ : state)
        benchmark::DoNotOptimize(preparado->RenderPage(0, 96));
    confere(state, t);
}
BENCHMARK(BM_HistoricoLongoPagina)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the sheet

// The print steps of the list form with the PDF device instead of the preview:
// the narrowed report query, then layout and PDF of the newest gauging.
void BM_FolhaPdf(benchmark::State &state)
{
    Tela &t = tela();
    t.usaEscala(200000);
    t.abreLista(1);
    const QString arquivo = QDir(t.pasta).filePath(QStringLiteral("folha.pdf"));
    t.lista->ppRelatorio->DeviceType = QStringLiteral("PDF");
    t.lista->ppRelatorio->TextFileName = arquivo;
    for (auto _ : state) {
        t.lista->PreparaRelatorio();
        t.lista->ppRelatorio->PrintToDevices();
    }
    confere(state, t);
    state.counters["pdf_bytes"] = double(QFile(arquivo).size());
}
BENCHMARK(BM_FolhaPdf)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- on a slow network

// The screen on a connection through the wire proxy, which holds every answer
// back for the benchmark's delay; the twin speaks on that same connection.
struct NaRede {
    QTemporaryDir pasta;
    std::unique_ptr<WireProxy> proxy;
    PGconn *conexao = nullptr;

    NaRede()
    {
        preparaBase(200000);
        proxy = WireProxy::InFrontOfEnvironment(pasta.path().toStdString(), 7131);
        proxy->SetSettle(std::chrono::milliseconds(0)); // timings: nothing held but the delay
        proxy->Start();
        const std::string info = proxy->ConnInfo() + " dbname=" + kBase;
        conexao = PQconnectdb(info.c_str());
        if (PQstatus(conexao) != CONNECTION_OK)
            throw std::runtime_error(std::string("cannot connect through the proxy: ") + PQerrorMessage(conexao));
        OpenSessionRole(conexao);
        executa(conexao, "select veran.pkg_veran__set_empresa(61)");
    }

    // The screen on this connection, searched once in the mode (not timed).
    void usa(Tela &t, int modo)
    {
        if (t.database->Handle() != conexao) {
            t.lista.reset();
            t.database->SetHandle(conexao);
            t.bare = conexao;
            t.abreTela();
        }
        t.abreLista(modo);
    }
};

NaRede &naRede()
{
    static NaRede *r = new NaRede;
    return *r;
}

// One step of a twin's pipeline: a text without values, or a statement
// prepared once with its values.
struct Passo {
    const char *texto = nullptr;
    const char *preparado = nullptr;
    Parametros *valores = nullptr;
};

// The steps in one round trip (libpq's pipeline mode, a single sync at the end).
void emUmaViagem(PGconn *c, std::initializer_list<Passo> passos)
{
    if (!PQenterPipelineMode(c))
        throw std::runtime_error(PQerrorMessage(c));
    for (const Passo &p : passos) {
        const bool enviado = p.preparado ? PQsendQueryPrepared(c, p.preparado, int(p.valores->tipos.size()),
                                                               p.valores->ponteiros(), nullptr, nullptr, 0)
                                         : PQsendQueryParams(c, p.texto, 0, nullptr, nullptr, nullptr, nullptr, 0);
        if (!enviado)
            throw std::runtime_error(PQerrorMessage(c));
    }
    PQpipelineSync(c);
    std::string erro;
    for (;;) {
        PGresult *r = PQgetResult(c);
        if (!r)
            continue;
        const ExecStatusType s = PQresultStatus(r);
        if (s == PGRES_TUPLES_OK)
            leLinhas(r, kLinhasVisiveis);
        if (s == PGRES_FATAL_ERROR && erro.empty())
            erro = PQresultErrorMessage(r);
        PQclear(r);
        if (s == PGRES_PIPELINE_SYNC)
            break;
    }
    PQexitPipelineMode(c);
    if (!erro.empty())
        throw std::runtime_error(erro);
}

void prepara(PGconn *c, const char *nome, const QString &sql, const Parametros &p)
{
    Resultado r(PQprepare(c, nome, sql.toUtf8().constData(), int(p.tipos.size()), p.tipos.data()));
    if (PQresultStatus(r.r) != PGRES_COMMAND_OK)
        throw std::runtime_error(PQresultErrorMessage(r.r));
}

void desprepara(PGconn *c) { executa(c, "DEALLOCATE ALL"); }

// Round trips and the server's time per action, from the proxy.
struct Medicao {
    NaRede &rede;
    explicit Medicao(NaRede &r, int atraso) : rede(r)
    {
        rede.proxy->SetDelay(std::chrono::milliseconds(atraso));
        rede.proxy->Reset();
    }
    void reporta(benchmark::State &state)
    {
        const WireProxy::Connection total = rede.proxy->Total();
        const double n = double(state.iterations());
        state.counters["round_trips"] = total.roundTrips / n;
        state.counters["server_ms"] = double(total.serverTime.count()) / 1000.0 / n;
        rede.proxy->SetDelay(std::chrono::milliseconds(0));
    }
};

const auto kAtrasos = [](benchmark::internal::Benchmark *b) {
    for (const int64_t atraso : {0, 10, 30})
        for (const int64_t gemeo : {0, 1})
            b->Args({atraso, gemeo});
};

// Args: added round trip in ms; 0 the screen, 1 its twin. The search "Última
// por Placa (Equipamento)": the company's ranges and the list's first batch.
void BM_NaRede_Busca(benchmark::State &state)
{
    Tela &t = tela();
    NaRede &r = naRede();
    r.usa(t, 1);
    auto [lista, pl] = t.sqlDaLista(t.lista->MainTable);
    auto [parametros, pp] = t.sqlDaLista(t.lista->Q_Parametros);
    const QString primeiroLote = QStringLiteral("SELECT * FROM (%1) x LIMIT %2").arg(lista).arg(kLote);
    if (state.range(1)) {
        prepara(r.conexao, "parametros", parametros, pp);
        prepara(r.conexao, "lista", primeiroLote, pl);
    }
    Medicao m(r, int(state.range(0)));
    for (auto _ : state) {
        if (state.range(1))
            emUmaViagem(r.conexao, {{"BEGIN TRANSACTION READ ONLY"},
                                    {nullptr, "parametros", &pp},
                                    {nullptr, "lista", &pl},
                                    {"COMMIT"}});
        else
            t.abreLista(1);
    }
    m.reporta(state);
    if (state.range(1))
        desprepara(r.conexao);
    confere(state, t);
}
BENCHMARK(BM_NaRede_Busca)->Apply(kAtrasos)->Unit(benchmark::kMillisecond);

// The automatic save of the newest gauging in edit mode (verdicts, post,
// apply, commit, deviation texts read back); the twin sends the same update
// and the narrowed list query in one round trip.
void BM_NaRede_Grava(benchmark::State &state)
{
    Tela &t = tela();
    NaRede &r = naRede();
    r.usa(t, 0);
    TF_AfericaoTemperaturaVeicularDetalhe *d = F_AfericaoTemperaturaVeicularDetalhe;
    TQuery *q = t.lista->MainTable;
    const bool gemeo = state.range(1) != 0;
    Parametros pu, pc;
    int temperatura = -1;
    if (gemeo) {
        const OracleAdapter::AdaptedSql update = OracleAdapter::adapt(AlteraAfericao().join(QLatin1Char('\n')));
        for (const QString &nome : update.paramNames) {
            QString campo = nome;
            if (campo.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive))
                campo = campo.mid(4);
            TField *f = q->FieldByName(campo);
            if (campo.compare(QLatin1String("TEMPERATURA_VEICULO"), Qt::CaseInsensitive) == 0)
                temperatura = int(pu.tipos.size());
            pu.adiciona(tipoDe(f->DataType()), f->Value());
        }
        auto [consulta, valores] = t.sqlDeUmaAfericao(); // the narrowed list, as the save reads it back
        pc = std::move(valores);
        prepara(r.conexao, "altera", update.statements.first().text, pu);
        prepara(r.conexao, "uma", consulta, pc);
    } else {
        d->MainTable = q;
        d->NO_Update = false;
        q->Edit();
    }
    Medicao m(r, int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        const bool par = ++i % 2;
        if (gemeo) {
            if (temperatura >= 0)
                pu.textos[size_t(temperatura)] = par ? "-18" : "-16.5";
            emUmaViagem(r.conexao, {{"BEGIN"}, {nullptr, "altera", &pu}, {"COMMIT"}, {nullptr, "uma", &pc}});
        } else {
            q->FieldByName(QStringLiteral("TEMPERATURA_VEICULO"))->SetAsFloat(par ? -18.0 : -16.5);
            d->AvaliaTemperatura();
        }
    }
    m.reporta(state);
    if (gemeo)
        desprepara(r.conexao);
    else if (q->State() != TDataSetState::dsBrowse)
        q->Cancel();
    confere(state, t);
}
BENCHMARK(BM_NaRede_Grava)->Apply(kAtrasos)->Unit(benchmark::kMillisecond);

// The sheet's query of the current gauging (the layout and PDF are the
// client's work, measured by BM_FolhaPdf).
void BM_NaRede_Folha(benchmark::State &state)
{
    Tela &t = tela();
    NaRede &r = naRede();
    r.usa(t, 1);
    auto [consulta, pc] = t.sqlDeUmaAfericao();
    if (state.range(1))
        prepara(r.conexao, "folha", consulta, pc);
    Medicao m(r, int(state.range(0)));
    for (auto _ : state) {
        if (state.range(1))
            emUmaViagem(r.conexao, {{nullptr, "folha", &pc}});
        else
            t.lista->PreparaRelatorio();
    }
    m.reporta(state);
    if (state.range(1))
        desprepara(r.conexao);
    confere(state, t);
}
BENCHMARK(BM_NaRede_Folha)->Apply(kAtrasos)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the reading side

// Where a list's later batches are read, each shape behind the wire proxy so
// that its round trips and server time are the reading side's alone: the
// primary straight (its batches named statements of the connection), the
// same connection once it sends them unnamed (what every batch cost before
// they were kept), PgBouncer's session pool to the primary, and the site's
// reader alias, PgBouncer's transaction pool to the standby. The two pools
// need the site shape (scripts/erp-db start --standby --pooler).
enum class Forma { Direta, DiretaSemNome, PoolDeSessao, PoolDeTransacao };

struct LadoDeLeitura {
    QTemporaryDir pasta;
    std::unique_ptr<WireProxy> proxy;
    QString grupo; // the cluster's folder
    int forma = -1;

    LadoDeLeitura()
    {
        const QString pghost = qEnvironmentVariable("PGHOST");
        grupo = pghost.endsWith(QLatin1String("/pooler")) ? QFileInfo(pghost).path() : pghost;
    }
    QString pooler() const { return grupo + QStringLiteral("/pooler"); }
    bool temPooler() const { return QFileInfo::exists(pooler() + QStringLiteral("/.s.PGSQL.6432")); }

    // The screen's database reading its later batches through the proxy in that shape.
    void usa(Tela &t, Forma f)
    {
        if (forma == int(f))
            return;
        QString alvo = grupo + QStringLiteral("/.s.PGSQL.5432");
        QString base = QString::fromLatin1(kBase);
        if (f == Forma::PoolDeSessao || f == Forma::PoolDeTransacao)
            alvo = pooler() + QStringLiteral("/.s.PGSQL.6432");
        if (f == Forma::PoolDeTransacao) {
            QProcess alias; // the alias of the bench's database, made once
            alias.start(QStringLiteral(ERP_DB_SCRIPT), {QStringLiteral("reader-conninfo"), base});
            if (!alias.waitForFinished() || alias.exitCode() != 0)
                throw std::runtime_error("scripts/erp-db reader-conninfo failed");
            base += QStringLiteral("_leitura");
        }
        t.lista.reset();
        t.database->SetHandle(nullptr);
        proxy.reset();
        proxy = std::make_unique<WireProxy>(alvo.toStdString(), pasta.path().toStdString(), 7132);
        proxy->SetSettle(std::chrono::milliseconds(0));
        proxy->Start();
        t.database->ReadingConnInfo = QStringLiteral("dbname=%1 user=afericao_leitor passfile=%2/reader.pgpass %3")
                                          .arg(base, grupo, QString::fromStdString(proxy->ConnInfo()));
        t.database->CarriedSettings = {QStringLiteral("veran.empresa"), QStringLiteral("veran.nls_numeric_characters")};
        t.database->SetHandle(t.conexoes[200000]);
        t.bare = t.conexoes[200000];
        t.abreTela();
        forma = int(f);
    }
};

constexpr int kLinhasLidas = 1500; // the first batch and four more: 101, 201, 401 and 801 rows

// The "Todas" list of company 61 read to its 1,500th row. Counters for the
// reading side alone, per list: its round trips, its server time and the
// batches it served. Each shape is warmed up with the same lists first, so
// that a kept statement is past the server's first five custom plans.
void BM_LadoDeLeitura(benchmark::State &state)
{
    static LadoDeLeitura lado;
    const Forma forma = Forma(state.range(0));
    if ((forma == Forma::PoolDeSessao || forma == Forma::PoolDeTransacao) && !lado.temPooler()) {
        state.SkipWithError("no pooler: the site shape (scripts/erp-db start --standby --pooler)");
        return;
    }
    Tela &t = tela();
    lado.usa(t, forma);
    auto lista = [&] {
        t.abreLista(0);
        t.lista->MainTable->MoveBy(kLinhasLidas);
    };
    for (int i = 0; i < 8; ++i) {
        PgReadingConnection *leitura = t.database->Session()->readingConnection();
        if (forma == Forma::DiretaSemNome && leitura->connection() && leitura->keepsStatements())
            PQclear(PQexec(leitura->connection(), "DISCARD ALL"));
        lista();
    }
    PgReadingConnection *leitura = t.database->Session()->readingConnection();
    if ((forma == Forma::DiretaSemNome || forma == Forma::PoolDeTransacao) == leitura->keepsStatements()) {
        state.SkipWithError("the reading side did not take the shape's way of sending its batches");
        return;
    }
    lado.proxy->Reset();
    for (auto _ : state)
        lista();
    const WireProxy::Connection total = lado.proxy->Total();
    const double n = double(state.iterations());
    state.counters["round_trips"] = total.roundTrips / n;
    state.counters["server_ms"] = double(total.serverTime.count()) / 1000.0 / n;
    int lotes = 0; // a batch is its text parsed unnamed, or its kept statement run
    for (const WireProxy::Message &m : total.log)
        lotes += (m.type == 'P' && m.name.empty() && m.text.find("keyset_rows") != std::string::npos)
                 || (m.type == 'B' && m.text.rfind("afericao_", 0) == 0);
    state.counters["batches"] = lotes / n;
    // How the server ran the kept statements: a generic plan is a plan reused;
    // a custom one is planned again for its values, as unnamed.
    if (leitura->keepsStatements() && leitura->connection()) {
        Resultado planos(PQexec(leitura->connection(), "select coalesce(sum(generic_plans), 0), "
                                                       "coalesce(sum(custom_plans), 0) from pg_prepared_statements"));
        if (PQresultStatus(planos.r) == PGRES_TUPLES_OK) {
            state.counters["generic_plans"] = atof(PQgetvalue(planos.r, 0, 0));
            state.counters["custom_plans"] = atof(PQgetvalue(planos.r, 0, 1));
        }
    }
    confere(state, t);
}
BENCHMARK(BM_LadoDeLeitura)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// One later batch of the "Todas" list (201 rows from the 100th on), on the
// screen's connection as a bare libpq program sends it, in a read-only
// transaction of one round trip: 0 its text unnamed, planned at every run (a
// batch behind a transaction pool); 1 parsed under a name and run in that
// same round trip, then dropped (what a pool that keeps nothing between
// transactions allows at best); 2 a statement prepared once and run (the
// reading side's own connection, from the sixth run on).
void BM_LoteDaLista(benchmark::State &state)
{
    Tela &t = tela();
    t.usaEscala(200000);
    t.abreLista(0);
    auto [lista, valores] = t.sqlDaLista(t.lista->MainTable);
    std::optional<KeysetQuery> lote = KeysetQuery::parse(lista);
    if (!lote) {
        state.SkipWithError("the list's order cannot be followed by its keyset");
        return;
    }
    Resultado primeiro = comParametros(t.bare, QString::fromUtf8(lote->firstBatch(kLote)), valores);
    if (!lote->bindColumns(primeiro.r) || PQntuples(primeiro.r) < kLote) {
        state.SkipWithError("the list's first batch does not go on");
        return;
    }
    std::vector<std::optional<QByteArray>> chave;
    for (const int coluna : lote->keyColumns())
        chave.push_back(PQgetisnull(primeiro.r, kLote - 1, coluna)
                            ? std::nullopt
                            : std::optional<QByteArray>(PQgetvalue(primeiro.r, kLote - 1, coluna)));
    Parametros p = valores;
    for (const auto &celula : chave)
        if (celula)
            p.adiciona(0, QString::fromUtf8(*celula));
    const QByteArray texto = lote->batchFrom(chave, int(valores.tipos.size()) + 1, 2 * kLote + 1);
    const int modo = int(state.range(0));
    if (modo == 2)
        prepara(t.bare, "lote", QString::fromUtf8(texto), p);
    for (auto _ : state) {
        if (!PQenterPipelineMode(t.bare))
            throw std::runtime_error(PQerrorMessage(t.bare));
        PQsendQueryParams(t.bare, "BEGIN READ ONLY", 0, nullptr, nullptr, nullptr, nullptr, 0);
        if (modo == 0)
            PQsendQueryParams(t.bare, texto.constData(), int(p.tipos.size()), p.tipos.data(), p.ponteiros(), nullptr,
                              nullptr, 0);
        if (modo == 1)
            PQsendPrepare(t.bare, "lote", texto.constData(), int(p.tipos.size()), p.tipos.data());
        if (modo > 0)
            PQsendQueryPrepared(t.bare, "lote", int(p.tipos.size()), p.ponteiros(), nullptr, nullptr, 0);
        if (modo == 1)
            PQsendQueryParams(t.bare, "DEALLOCATE lote", 0, nullptr, nullptr, nullptr, nullptr, 0);
        PQsendQueryParams(t.bare, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
        PQpipelineSync(t.bare);
        std::string erro;
        for (;;) {
            PGresult *r = PQgetResult(t.bare);
            if (!r)
                continue;
            const ExecStatusType s = PQresultStatus(r);
            if (s == PGRES_TUPLES_OK)
                leLinhas(r, 2 * kLote + 1);
            if (s == PGRES_FATAL_ERROR && erro.empty())
                erro = PQresultErrorMessage(r);
            PQclear(r);
            if (s == PGRES_PIPELINE_SYNC)
                break;
        }
        PQexitPipelineMode(t.bare);
        if (!erro.empty()) {
            state.SkipWithError(erro.c_str());
            break;
        }
    }
    if (modo == 2)
        desprepara(t.bare);
    confere(state, t);
}
BENCHMARK(BM_LoteDaLista)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv); // the host's, created before the module's objects
    benchmark::Initialize(&argc, argv);
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception &e) {
        fprintf(stderr, "afericao_bench: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
