#include "TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <atomic>
#include <stdexcept>
#include <unistd.h>

namespace {

// ERP_TEST_SITE set: the run's cluster in the site shape (scripts/erp-db start
// --standby --pooler), the logins' connections (PGHOST, PGPORT) through the
// pooler, the superuser's straight to the primary.
bool inSiteShape() { return !qEnvironmentVariableIsEmpty("ERP_TEST_SITE"); }

// The folder of the cluster: the run's in the site shape, else where PGHOST points.
QByteArray clusterDir() { return inSiteShape() ? QByteArray(TEST_CLUSTER_DIR) : qgetenv("PGHOST"); }

// The cluster of the test run, unless the caller points elsewhere. Programs
// the tests start connect as the login too.
void useTestCluster()
{
    if (qEnvironmentVariableIsEmpty("PGHOST")) {
        qputenv("PGHOST", TEST_CLUSTER_DIR);
        qputenv("PGPORT", "5432");
    }
    qputenv("PGUSER", TestDatabase::kLogin);
    if (qEnvironmentVariableIsEmpty("AFERICAO_ROLE_PASSWORD_FILE"))
        qputenv("AFERICAO_ROLE_PASSWORD_FILE", clusterDir() + "/role-password");
}

QByteArray adminUser()
{
    const QByteArray u = qgetenv("ERP_DB_ADMIN");
    return u.isEmpty() ? QByteArray("postgres") : u;
}

QByteArray templateName()
{
    const QByteArray t = qgetenv("ERP_TEMPLATE_DB");
    return t.isEmpty() ? QByteArray("erp") : t;
}

// `host` empty: the PG environment's.
PGconn *connectTo(const QByteArray &dbname, const QByteArray &user = TestDatabase::kLogin, const QByteArray &host = {})
{
    const QByteArray port = host.isEmpty() ? qgetenv("PGPORT") : QByteArray("5432");
    const QByteArray where = host.isEmpty() ? qgetenv("PGHOST") : host;
    const char *keys[] = {"dbname", "user", "host", "port", nullptr};
    const char *values[] = {dbname.constData(), user.constData(), where.constData(), port.constData(), nullptr};
    PGconn *c = PQconnectdbParams(keys, values, 0);
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string msg = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot connect to the test cluster (" + dbname.toStdString() + "): " + msg);
    }
    return c;
}

// The superuser goes straight to the primary, never through the pooler.
PGconn *connectAdmin(const QByteArray &dbname) { return connectTo(dbname, adminUser(), clusterDir()); }

void run(PGconn *c, const QByteArray &sql)
{
    PGresult *r = PQexec(c, sql.constData());
    const ExecStatusType s = PQresultStatus(r);
    const std::string msg = PQresultErrorMessage(r);
    PQclear(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        throw std::runtime_error("fixture SQL failed: " + msg + "\n" + sql.toStdString());
}

QString scalarOf(PGconn *c, const QByteArray &sql)
{
    PGresult *r = PQexec(c, sql.constData());
    const QString v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                                                                               : QString();
    PQclear(r);
    return v;
}

// Waits (up to 10 s) until the standby has replayed what the primary wrote so far.
void waitForStandby(PGconn *primary, PGconn *standby)
{
    const QByteArray lsn = scalarOf(primary, "SELECT pg_current_wal_lsn()").toLatin1();
    for (int i = 0; i < 2000; ++i) {
        if (scalarOf(standby, "SELECT pg_last_wal_replay_lsn() >= '" + lsn + "'") == QLatin1String("t"))
            return;
        usleep(5000);
    }
}

PGconn *connectStandby() { return connectTo("postgres", adminUser(), clusterDir() + "/standby"); }

// The reading side's connection string for the database, from the cluster's
// own script (which gives the pooler a reader alias for it).
QByteArray readerConnInfo(const QString &database)
{
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ERP_DB_DIR"), QString::fromUtf8(clusterDir()));
    script.setProcessEnvironment(env);
    script.start(QStringLiteral(ERP_DB_SCRIPT), {QStringLiteral("reader-conninfo"), database});
    if (!script.waitForFinished(30000) || script.exitCode() != 0)
        throw std::runtime_error("erp-db reader-conninfo failed: " + script.readAllStandardError().toStdString());
    return script.readAllStandardOutput().trimmed();
}

} // namespace

TestDatabase::TestDatabase(const QString &label)
{
    static std::atomic<int> counter{0};
    QString clean = label.toLower();
    clean.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    name_ = QStringLiteral("t_%1_%2_%3").arg(clean.left(30)).arg(getpid()).arg(++counter);

    useTestCluster();
    PGconn *admin = connectAdmin("postgres");
    try {
        run(admin, "CREATE DATABASE " + name_.toUtf8() + " TEMPLATE " + templateName());
        // Per-database settings do not travel with a template copy.
        for (const char *setting : {"search_path = \"$user\", public, oracle", "log_parameter_max_length = 0",
                                    "log_parameter_max_length_on_error = 0"})
            run(admin, "ALTER DATABASE " + name_.toUtf8() + " SET " + setting);
        if (inSiteShape()) {
            // The suite's own reader alias; the module's data module reads the setting too.
            reading_ = QString::fromUtf8(readerConnInfo(name_));
            qputenv("AFERICAO_LEITURA_CONNINFO", reading_.toUtf8());
            standby_ = connectStandby();
            waitForStandby(admin, standby_); // the reading side finds the database there
        }
    } catch (...) {
        PQfinish(admin);
        throw;
    }
    PQfinish(admin);
    Admin(QStringLiteral("GRANT CREATE ON SCHEMA public TO veran_user"));
    conn_ = Connect();
}

TestDatabase::~TestDatabase()
{
    PQfinish(conn_);
    if (admin_)
        PQfinish(admin_);
    if (standby_)
        PQfinish(standby_);
    try {
        PGconn *admin = connectAdmin("postgres");
        PGresult *r = PQexec(admin, ("DROP DATABASE IF EXISTS " + name_.toUtf8() + " WITH (FORCE)").constData());
        PQclear(r);
        PQfinish(admin);
    } catch (...) {
        // the cluster goes away with the test run anyway
    }
}

PGconn *TestDatabase::Connect() const
{
    PGconn *c = ConnectLogin();
    try {
        OpenRole(c);
    } catch (...) {
        PQfinish(c);
        throw;
    }
    return c;
}

PGconn *TestDatabase::ConnectLogin() const { return connectTo(name_.toUtf8()); }

PGconn *TestDatabase::ConnectAdmin() const { return connectAdmin(name_.toUtf8()); }

bool TestDatabase::InSiteShape() { return inSiteShape(); }

QString TestDatabase::ClusterDir() { return QString::fromUtf8(clusterDir()); }


void TestDatabase::OpenRole(PGconn *conn)
{
    const QByteArray password = RolePassword().toUtf8();
    const char *values[] = {password.constData()};
    run(conn, "BEGIN");
    PGresult *r = PQexecParams(conn, "SELECT veran.verifica_senha_papel('VERAN_USER', $1)", 1, nullptr, values, nullptr,
                               nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    const std::string msg = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok) {
        PQclear(PQexec(conn, "ROLLBACK"));
        throw std::runtime_error("cannot open role VERAN_USER: " + msg);
    }
    run(conn, "SET ROLE veran_user");
    run(conn, "COMMIT");
}

void TestDatabase::Exec(const QString &sql) const
{
    run(conn_, sql.toUtf8());
    FixtureWritten();
}

void TestDatabase::Admin(const QString &sql) const
{
    if (!admin_)
        admin_ = ConnectAdmin(); // one for the suite's fixtures, opened when first needed
    run(admin_, sql.toUtf8());
    FixtureWritten();
}

void TestDatabase::FixtureWritten() const
{
    if (!standby_ || PQtransactionStatus(conn_) != PQTRANS_IDLE)
        return;
    if (!admin_)
        admin_ = ConnectAdmin();
    waitForStandby(admin_, standby_);
}

QString TestDatabase::ScalarOn(PGconn *conn, const QByteArray &sql)
{
    PGresult *r = PQexec(conn, sql.constData());
    const QString value = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r)
                              ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                              : QString::fromUtf8(PQerrorMessage(conn));
    PQclear(r);
    return value;
}

QString TestDatabase::Scalar(const QString &sql) const
{
    PGresult *r = PQexec(conn_, sql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string msg = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error("fixture query failed: " + msg);
    }
    const QString v = PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    PQclear(r);
    return v;
}

QString TestDatabase::ReadingConnInfo() const
{
    if (!reading_.isEmpty())
        return reading_;
    const QString setting = qEnvironmentVariable("AFERICAO_LEITURA_CONNINFO");
    // Of two settings of one keyword in a connection string, libpq takes the last.
    return setting.isEmpty() ? QString() : setting + QStringLiteral(" dbname=") + name_;
}

QString TestDatabase::RolePassword()
{
    QFile f(QString::fromUtf8(clusterDir()) + QStringLiteral("/role-password"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("the test cluster has no role-password file");
    return QString::fromLatin1(f.readAll()).trimmed();
}
