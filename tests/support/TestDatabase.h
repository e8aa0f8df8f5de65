#pragma once

#include "QtPrinters.h"

#include <QString>
#include <libpq-fe.h>

// A fresh database for one test suite, copied from the demo database of the
// cluster the test run started (PGHOST / PGPORT / PGUSER come from ctest), and
// dropped again at the end.
class TestDatabase {
public:
    explicit TestDatabase(const QString &label);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const QString &Name() const { return name_; }
    PGconn *Connection() const { return conn_; }
    PGconn *Connect() const; // another session on the same database; caller finishes it

    // Runs fixture SQL on the suite's connection; fails the test run on error.
    void Exec(const QString &sql) const;
    // The role password the test cluster was installed with (a deployment setting).
    static QString RolePassword();

    // First column of the first row as text ("" for NULL).
    QString Scalar(const QString &sql) const;

private:
    QString name_;
    PGconn *conn_ = nullptr;
};
