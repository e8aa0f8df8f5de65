#include "TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <stdexcept>
#include <unistd.h>

namespace {

// The cluster of the test run, unless the caller points elsewhere.
void useTestCluster()
{
    if (qEnvironmentVariableIsEmpty("PGHOST")) {
        qputenv("PGHOST", TEST_CLUSTER_DIR);
        qputenv("PGPORT", "5432");
        qputenv("PGUSER", "postgres");
    }
}

QByteArray templateName()
{
    const QByteArray t = qgetenv("ERP_TEMPLATE_DB");
    return t.isEmpty() ? QByteArray("erp") : t;
}

PGconn *connectTo(const QByteArray &dbname)
{
    const char *keys[] = {"dbname", nullptr};
    const char *values[] = {dbname.constData(), nullptr};
    PGconn *c = PQconnectdbParams(keys, values, 0);
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string msg = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot connect to the test cluster (" + dbname.toStdString()
                                 + "): " + msg);
    }
    return c;
}

void run(PGconn *c, const QByteArray &sql)
{
    PGresult *r = PQexec(c, sql.constData());
    const ExecStatusType s = PQresultStatus(r);
    const std::string msg = PQresultErrorMessage(r);
    PQclear(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        throw std::runtime_error("fixture SQL failed: " + msg + "\n" + sql.toStdString());
}

} // namespace

TestDatabase::TestDatabase(const QString &label)
{
    static std::atomic<int> counter{0};
    QString clean = label.toLower();
    clean.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    name_ = QStringLiteral("t_%1_%2_%3").arg(clean.left(30)).arg(getpid()).arg(++counter);

    useTestCluster();
    PGconn *admin = connectTo("postgres");
    try {
        run(admin, "CREATE DATABASE " + name_.toUtf8() + " TEMPLATE " + templateName());
        // Per-database settings do not travel with a template copy.
        run(admin, "ALTER DATABASE " + name_.toUtf8()
                       + " SET search_path = \"$user\", public, oracle");
    } catch (...) {
        PQfinish(admin);
        throw;
    }
    PQfinish(admin);
    conn_ = connectTo(name_.toUtf8());
}

TestDatabase::~TestDatabase()
{
    PQfinish(conn_);
    try {
        PGconn *admin = connectTo("postgres");
        PGresult *r = PQexec(admin, ("DROP DATABASE IF EXISTS " + name_.toUtf8() + " WITH (FORCE)").constData());
        PQclear(r);
        PQfinish(admin);
    } catch (...) {
        // the cluster goes away with the test run anyway
    }
}

PGconn *TestDatabase::Connect() const { return connectTo(name_.toUtf8()); }

void TestDatabase::Exec(const QString &sql) const { run(conn_, sql.toUtf8()); }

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

QString TestDatabase::RolePassword()
{
    QFile f(QString::fromUtf8(qgetenv("PGHOST")) + QStringLiteral("/role-password"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("the test cluster has no role-password file");
    return QString::fromLatin1(f.readAll()).trimmed();
}
