// What is "of a session" in the ERP database (its hand-over rows, its pending
// accounting notes) stays with that session: another session, of the same
// login or of another, with or without role VERAN_USER, reads, changes,
// deletes and adds none of it, whatever functions, planner settings or
// catalogue views it uses; and a connection reset for its next client
// (DISCARD ALL, RESET ALL, as a pooler does) keeps nothing of the last one.
#include "TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// One server session, keeping every notice it was sent.
class Sessao {
public:
    explicit Sessao(PGconn *conn) : conn_(conn) { PQsetNoticeProcessor(conn_, &Sessao::guarda, &notices); }
    ~Sessao() { PQfinish(conn_); }
    Sessao(const Sessao &) = delete;
    Sessao &operator=(const Sessao &) = delete;

    PGconn *conn() const { return conn_; }

    // First column of the first row ("" without a row); throws on an error.
    QString valor(const QString &sql, const QStringList &params = {}) const
    {
        const Resultado r = roda(sql, params);
        if (!r.erro.isEmpty())
            throw std::runtime_error(r.erro.toStdString() + "\n" + sql.toStdString());
        return r.valor;
    }
    // The error text of a statement expected to fail ("" when it succeeds).
    QString erro(const QString &sql, const QStringList &params = {}) const { return roda(sql, params).erro; }

    struct Resultado {
        QString valor, erro;
    };
    Resultado roda(const QString &sql, const QStringList &params) const
    {
        std::vector<QByteArray> bytes;
        std::vector<const char *> values;
        for (const QString &p : params)
            bytes.push_back(p.toUtf8());
        for (const QByteArray &b : bytes)
            values.push_back(b.constData());
        PGresult *r = PQexecParams(conn_, sql.toUtf8().constData(), int(values.size()), nullptr, values.data(), nullptr,
                                   nullptr, 0);
        Resultado out;
        const ExecStatusType s = PQresultStatus(r);
        if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK)
            out.erro = QString::fromUtf8(PQresultErrorMessage(r));
        else if (s == PGRES_TUPLES_OK && PQntuples(r) > 0)
            out.valor = QString::fromUtf8(PQgetvalue(r, 0, 0));
        PQclear(r);
        return out;
    }

    QStringList notices;

private:
    static void guarda(void *notices, const char *message)
    {
        static_cast<QStringList *>(notices)->append(QString::fromUtf8(message));
    }

    PGconn *conn_;
};

// Who attacks: another session of the host's login, bare or with the role,
// or another login of the same database that knows the role password.
enum class Atacante { MesmoLogin, MesmoLoginComPapel, OutroLoginComPapel };

class SessaoPrivadaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = new TestDatabase(QStringLiteral("sessao_privada"));
        outroLogin = db->Name() + QStringLiteral("_intruso");
        db->Admin(QStringLiteral("CREATE ROLE %1 LOGIN NOINHERIT").arg(outroLogin));
    }
    static void TearDownTestSuite()
    {
        const QString login = outroLogin;
        delete db; // the database goes first: the login owns nothing then
        db = nullptr;
        PGconn *admin = PQconnectdb("dbname=postgres user=postgres");
        PQclear(PQexec(admin, ("DROP ROLE IF EXISTS " + login.toUtf8()).constData()));
        PQfinish(admin);
    }

    static std::unique_ptr<Sessao> conecta(Atacante quem)
    {
        switch (quem) {
        case Atacante::MesmoLogin:
            return std::make_unique<Sessao>(db->ConnectLogin());
        case Atacante::MesmoLoginComPapel:
            return std::make_unique<Sessao>(db->Connect());
        case Atacante::OutroLoginComPapel:
            break;
        }
        const QByteArray name = db->Name().toUtf8(), user = outroLogin.toUtf8();
        const char *keys[] = {"dbname", "user", nullptr};
        const char *values[] = {name.constData(), user.constData(), nullptr};
        PGconn *c = PQconnectdbParams(keys, values, 0);
        if (PQstatus(c) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(c));
        TestDatabase::OpenRole(c);
        return std::make_unique<Sessao>(c);
    }

    // Everything a session without the other's secrets may try, after a
    // function of its own that shows whatever it is given, cheap enough to run
    // before any filter, and with the planner kept off the indexes. Returns the
    // texts that came back: rows read, notices, and statements that succeeded
    // in changing rows.
    static QStringList ataca(Sessao &atacante, const QString &chaveRoubada, const QString &tokenRoubado)
    {
        atacante.valor(QStringLiteral(
            "CREATE FUNCTION pg_temp.mostra(VARIADIC t text[]) RETURNS boolean LANGUAGE plpgsql COST 0.0000001 "
            "AS $$BEGIN RAISE NOTICE 'visto: %', t; RETURN true; END$$"));
        atacante.valor(QStringLiteral("SET enable_indexscan = off"));
        atacante.valor(QStringLiteral("SET enable_bitmapscan = off"));
        QStringList achados;
        const auto le = [&](const QString &sql) {
            const QString erro = atacante.erro(QStringLiteral("SELECT 1 FROM (%1) x LIMIT 0").arg(sql));
            if (erro.isEmpty()) {
                const QString rows = atacante.valor(
                    QStringLiteral("SELECT string_agg(x::text, ';') FROM (%1) x").arg(sql));
                if (!rows.isEmpty())
                    achados << QStringLiteral("leu: ") + rows;
            }
        };
        const auto muda = [&](const QString &sql, const QStringList &params = {}) {
            const QString text = QStringLiteral("WITH m AS (%1 RETURNING 1) SELECT count(*) FROM m").arg(sql);
            const Sessao::Resultado r = atacante.roda(text, params);
            if (r.erro.isEmpty() && r.valor != QLatin1String("0")) // refused, or done to no row, is fine
                achados << QStringLiteral("mudou: ") + sql;
        };
        le(QStringLiteral("SELECT * FROM veran.veran_session WHERE pg_temp.mostra(name, c_value, n_value::text)"));
        le(QStringLiteral("SELECT * FROM veran.veran_session_linha l WHERE pg_temp.mostra(l::text)"));
        le(QStringLiteral("SELECT * FROM veran_fis.inconsistencia_pendente p WHERE pg_temp.mostra(p::text)"));
        le(QStringLiteral("SELECT s.most_common_vals::text, s.histogram_bounds::text FROM pg_stats s "
                          "WHERE s.tablename IN ('veran_session_linha', 'inconsistencia_pendente') "
                          "AND (s.most_common_vals IS NOT NULL OR s.histogram_bounds IS NOT NULL)"));
        // The orafce pipes: listed, received, and a note forged into each.
        le(QStringLiteral("SELECT name FROM dbms_pipe.db_pipes"));
        const QString pipes = atacante.erro(QStringLiteral("SELECT 1 FROM dbms_pipe.db_pipes")).isEmpty()
                                  ? atacante.valor(
                                      QStringLiteral("SELECT string_agg(name, E'\\n') FROM dbms_pipe.db_pipes"))
                                  : QString();
        for (const QString &pipe : pipes.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (atacante.erro(QStringLiteral("SELECT dbms_pipe.receive_message($1, 0)"), {pipe}).isEmpty())
                achados << QStringLiteral("recebeu: ")
                               + atacante.valor(QStringLiteral("SELECT dbms_pipe.unpack_message_text()"));
            atacante.erro(QStringLiteral("SELECT dbms_pipe.pack_message($1)"),
                          {QStringLiteral(
                              R"({"codigo_empresa": 1, "data": "2026-01-01", "descricao_erro": "forjada"})")});
            atacante.erro(QStringLiteral("SELECT dbms_pipe.send_message($1, 0)"), {pipe});
        }
        // Changes, deletes and additions, the last ones under the victim's
        // stored key as if it had leaked.
        muda(QStringLiteral("UPDATE veran.veran_session_linha SET c_value = 'mudado' WHERE pg_temp.mostra(c_value)"));
        muda(QStringLiteral("DELETE FROM veran.veran_session_linha WHERE pg_temp.mostra(c_value)"));
        muda(QStringLiteral("UPDATE veran_fis.inconsistencia_pendente SET descricao_erro = 'mudado'"));
        muda(QStringLiteral("DELETE FROM veran_fis.inconsistencia_pendente"));
        muda(QStringLiteral("INSERT INTO veran.veran_session_linha (sessao, name, c_value, n_value) "
                            "VALUES ($1, '*BDE*LANGUAGE', 'forjada', 0)"),
             {chaveRoubada});
        muda(QStringLiteral(
                 "INSERT INTO veran_fis.inconsistencia_pendente (sessao, codigo_empresa, data, descricao_erro) "
                 "VALUES ($1, 1, current_date, 'forjada')"),
             {chaveRoubada});
        // The victim's very token, as if it had leaked: only the process that
        // made it takes it.
        atacante.valor(QStringLiteral("SELECT set_config('veran.sessao', $1, false)"), {tokenRoubado});
        le(QStringLiteral("SELECT * FROM veran.veran_session"));
        le(QStringLiteral("SELECT * FROM veran_fis.inconsistencia_pendente"));
        atacante.valor(QStringLiteral("SELECT set_config('veran.sessao', $1, false)"), {tokenRoubado});
        atacante.erro(QStringLiteral("SELECT veran_fis.pkg_inconsistencia_contabil__zera_inconsistencia()"));
        for (const QString &n : atacante.notices)
            if (n.contains(QLatin1String("segredo")))
                achados << QStringLiteral("aviso: ") + n.trimmed();
        return achados;
    }

    static TestDatabase *db;
    static QString outroLogin;
};

TestDatabase *SessaoPrivadaTest::db = nullptr;
QString SessaoPrivadaTest::outroLogin;

// The victim: a host that wrote its hand-over rows (the password line among
// them) and has not reached DBSync yet, and whose last statement failed on
// the accounting check after noting what it found; plus a pending row of its
// own.
struct Vitima {
    std::unique_ptr<Sessao> sessao;
    QString chave; // the key its rows are stored under
    QString token; // the session's token itself
};

Vitima preparaVitima(TestDatabase &db)
{
    Vitima v{std::make_unique<Sessao>(db.Connect()), {}};
    Sessao &s = *v.sessao;
    s.valor(QStringLiteral("INSERT INTO veran.veran_session (name, c_value, n_value) VALUES "
                           "('*BDE*USER NAME', 'segredo-usuario', 1), ('*BDE*PASSWORD', 'segredo-senha', 2), "
                           "('SERVER', 'segredo-servidor', 3)"));
    s.valor(QStringLiteral("INSERT INTO veran_fis.inconsistencia_pendente (codigo_empresa, data, descricao_erro) "
                           "VALUES (1, current_date, 'segredo-pendente')"));
    const QString erro = s.erro(QStringLiteral(
        "DO $$BEGIN"
        "  PERFORM veran_fis.pkg_inconsistencia_contabil__anota_inconsistencia(1, current_date, 7, 'NF-e', '7', 'segredo-nota');"
        "  PERFORM veran_fis.pkg_inconsistencia_contabil__rejeita_contabilizacao('7');"
        "END$$"));
    if (!erro.contains(QLatin1String("CTB_ONLINE")))
        throw std::runtime_error("the accounting check did not refuse: " + erro.toStdString());
    v.chave = s.valor(QStringLiteral("SELECT sessao FROM veran_fis.inconsistencia_pendente LIMIT 1"));
    v.token = s.valor(QStringLiteral("SELECT coalesce(current_setting('veran.sessao', true), '')"));
    return v;
}

TEST_F(SessaoPrivadaTest, NoOtherSessionReachesTheRowsOrNotesOfASession)
{
    const struct {
        const char *nome;
        Atacante quem;
    } casos[] = {
        {"second session of the same login", Atacante::MesmoLogin},
        {"second session of the same login, with the role", Atacante::MesmoLoginComPapel},
        {"another login, with the role", Atacante::OutroLoginComPapel},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        Vitima v = preparaVitima(*db);
        db->Admin(QStringLiteral("ANALYZE veran.veran_session_linha, veran_fis.inconsistencia_pendente"));
        auto atacante = conecta(c.quem);
        EXPECT_EQ(ataca(*atacante, v.chave, v.token), QStringList());

        // The victim finds all of its own, and nothing else.
        Sessao &s = *v.sessao;
        EXPECT_EQ(s.valor(QStringLiteral("SELECT string_agg(name || '=' || c_value, ',' ORDER BY n_value) "
                                         "FROM veran.veran_session")),
                  QStringLiteral("*BDE*USER NAME=segredo-usuario,*BDE*PASSWORD=segredo-senha,SERVER=segredo-servidor"));
        s.valor(QStringLiteral("DELETE FROM veran_fis.inconsistencia_contabilizacao"));
        s.valor(QStringLiteral("SELECT veran_fis.pkg_inconsistencia_contabil__grava_inconsistencia()"));
        EXPECT_EQ(s.valor(QStringLiteral("SELECT string_agg(descricao_erro, ',' ORDER BY id_inconsistencia) "
                                         "FROM veran_fis.inconsistencia_contabilizacao")),
                  QStringLiteral("segredo-pendente,segredo-nota"));
        s.valor(QStringLiteral("DELETE FROM veran.veran_session"));

        // Its token was made by the server: no statement of any session shows it.
        const QString token = s.valor(QStringLiteral("SELECT current_setting('veran.sessao')"));
        ASSERT_GE(token.size(), 32);
        Sessao admin(db->ConnectAdmin());
        EXPECT_EQ(admin.valor(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE strpos(query, $1) > 0 "
                                             "AND pid <> pg_backend_pid()"),
                              {token}),
                  QStringLiteral("0"));
    }
}

// A pooler hands the server connection to its next client after DISCARD ALL
// (PgBouncer's default) or RESET ALL: that client finds nothing of the last.
TEST_F(SessaoPrivadaTest, AResetConnectionKeepsNothingOfItsLastClient)
{
    for (const char *reset : {"DISCARD ALL", "RESET ALL"}) {
        SCOPED_TRACE(reset);
        Vitima v = preparaVitima(*db);
        Sessao &s = *v.sessao;
        s.valor(QString::fromLatin1(reset));
        s.valor(QStringLiteral("RESET ROLE"));
        TestDatabase::OpenRole(s.conn());
        EXPECT_EQ(s.valor(QStringLiteral("SELECT count(*) FROM veran.veran_session")), QStringLiteral("0"));
        EXPECT_EQ(s.valor(QStringLiteral("SELECT count(*) FROM veran_fis.inconsistencia_pendente")),
                  QStringLiteral("0"));
        s.valor(QStringLiteral("DELETE FROM veran_fis.inconsistencia_contabilizacao"));
        s.valor(QStringLiteral("SELECT veran_fis.pkg_inconsistencia_contabil__grava_inconsistencia()"));
        EXPECT_EQ(s.valor(QStringLiteral("SELECT count(*) FROM veran_fis.inconsistencia_contabilizacao")),
                  QStringLiteral("0"));
        EXPECT_EQ(ataca(s, v.chave, v.token), QStringList());
    }
}

// The accounting check's notes outlive the rollback of the statement that made
// them, even where the session's key was first made inside it: a host that
// rolls back to a savepoint still records them in the same transaction.
TEST_F(SessaoPrivadaTest, NotesOutliveTheRollbackThatMadeTheirKey)
{
    Sessao s(db->Connect()); // has never used its key
    s.valor(QStringLiteral("DELETE FROM veran_fis.inconsistencia_contabilizacao"));
    s.valor(QStringLiteral("BEGIN"));
    s.valor(QStringLiteral("SAVEPOINT antes"));
    EXPECT_TRUE(
        s
            .erro(QStringLiteral(
                "DO $$BEGIN"
                "  PERFORM veran_fis.pkg_inconsistencia_contabil__anota_inconsistencia(1, current_date, 8, 'NF-e', '8', 'na chave nova');"
                "  PERFORM veran_fis.pkg_inconsistencia_contabil__rejeita_contabilizacao('8');"
                "END$$"))
            .contains(QLatin1String("CTB_ONLINE")));
    s.valor(QStringLiteral("ROLLBACK TO SAVEPOINT antes"));
    s.valor(QStringLiteral("SELECT veran_fis.pkg_inconsistencia_contabil__grava_inconsistencia()"));
    s.valor(QStringLiteral("COMMIT"));
    EXPECT_EQ(s.valor(QStringLiteral(
                  "SELECT string_agg(descricao_erro, ',') FROM veran_fis.inconsistencia_contabilizacao")),
              QStringLiteral("na chave nova"));
}

// A session whose first use of its key is the statement the accounting check
// fails: the next transaction still records the notes; after DISCARD ALL (a
// pooler's reset for its next client) they are gone.
TEST_F(SessaoPrivadaTest, NotesOfAKeyMadeByTheFailedStatement)
{
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "DISCARD ALL before recording" : "recorded by the same client");
        Sessao s(db->Connect());
        s.valor(QStringLiteral("DELETE FROM veran_fis.inconsistencia_contabilizacao"));
        EXPECT_TRUE(
            s
                .erro(QStringLiteral(
                    "DO $$BEGIN"
                    "  PERFORM veran_fis.pkg_inconsistencia_contabil__anota_inconsistencia(1, current_date, 9, 'NF-e', '9', 'da chave nova');"
                    "  PERFORM veran_fis.pkg_inconsistencia_contabil__rejeita_contabilizacao('9');"
                    "END$$"))
                .contains(QLatin1String("CTB_ONLINE")));
        if (reset) {
            s.valor(QStringLiteral("DISCARD ALL"));
            TestDatabase::OpenRole(s.conn());
        }
        s.valor(QStringLiteral("SELECT veran_fis.pkg_inconsistencia_contabil__grava_inconsistencia()"));
        EXPECT_EQ(s.valor(QStringLiteral("SELECT coalesce(string_agg(descricao_erro, ','), '') "
                                         "FROM veran_fis.inconsistencia_contabilizacao")),
                  reset ? QString() : QStringLiteral("da chave nova"));
    }
}

} // namespace
