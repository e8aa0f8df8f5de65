#pragma once

#include "QtPrinters.h"

#include <QString>
#include <libpq-fe.h>

// A fresh database for one test suite, copied from the demo database of the
// cluster the test run started, and dropped again at the end.
//
// The suite connects as the ERP's users do: the ordinary login operador_doca
// (NOINHERIT, member of no role), which reaches role VERAN_USER only through
// its password. The cluster's superuser makes and drops the database and runs
// the fixtures that need more than the role may do (Admin). The role may make
// the tests' own tables in schema public of a suite's database.
class TestDatabase {
public:
    explicit TestDatabase(const QString &label);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    static constexpr const char *kLogin = "operador_doca";

    const QString &Name() const { return name_; }
    // The host's connection: the login, with VERAN_USER opened by its password.
    PGconn *Connection() const { return conn_; }
    // Another session on the same database; caller finishes it. With the role
    // opened, or as the bare login (as a host is before the module sets the role).
    PGconn *Connect() const;
    PGconn *ConnectLogin() const;
    PGconn *ConnectAdmin() const; // as the cluster's superuser, who sees every session

    // Hands a connection (the suite's by default) to a database component,
    // with the reading side the test run names (see ReadingConnInfo).
    template <class Database>
    void Adopt(Database &database, PGconn *conn = nullptr) const
    {
        database.ReadingConnInfo = ReadingConnInfo();
        database.CarriedSettings = {QStringLiteral("veran.empresa"), QStringLiteral("veran.nls_numeric_characters")};
        database.RoleGate = QStringLiteral("veran.verifica_senha_papel");
        database.RolePassword = [] { return RolePassword(); };
        database.SetHandle(conn ? conn : conn_);
    }
    // The reading side of this database when the run names one in
    // AFERICAO_LEITURA_CONNINFO (its database replaced by this one); in the
    // site shape the suite's reader alias of the pooler; else empty.
    QString ReadingConnInfo() const;

    // Runs fixture SQL on the suite's connection; fails the test run on error.
    void Exec(const QString &sql) const;
    // Runs fixture SQL as the cluster's superuser on the suite's database.
    void Admin(const QString &sql) const;
    // In the site shape, fixture rows are the site's data of long before: the
    // standby has replayed them before the test reads. Exec, Admin and ErpRows
    // call it after each write (nothing to do elsewhere, or inside a
    // transaction of the suite's connection).
    void FixtureWritten() const;
    // Whether the run's cluster serves in the site shape (standby and pooler):
    // the logins' connections go through the pooler, the suite's reading side
    // (ReadingConnInfo, and AFERICAO_LEITURA_CONNINFO set for each suite) to
    // the standby.
    static bool InSiteShape();
    // The folder of the cluster (sockets, password files).
    static QString ClusterDir();
    // The role password the test cluster was installed with (a deployment setting).
    static QString RolePassword();
    // Opens VERAN_USER on a connection of the login, as the module does.
    static void OpenRole(PGconn *conn);

    // First column of the first row as text ("" for NULL).
    QString Scalar(const QString &sql) const;
    // The same on any connection, the server's error text instead of throwing
    // (a probe that may be refused compares the answer).
    static QString ScalarOn(PGconn *conn, const QByteArray &sql);

private:
    QString name_;
    PGconn *conn_ = nullptr;
    mutable PGconn *admin_ = nullptr;
    PGconn *standby_ = nullptr; // the site shape's, as the superuser
    QString reading_;           // the site shape's reader alias of the database
};
