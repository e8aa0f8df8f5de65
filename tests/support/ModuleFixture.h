#pragma once

#include "TApplication.h"
#include "TDatabase.h"
#include "TestDatabase.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// What the module finds around it in the host, for each test of a suite: its
// application object, installed while the test runs, which keeps the errors
// that reach its handler and answers every message box instead of showing it;
// and, given the suite's database, the "Data_Base" database adopted on its
// connection (or on `conn`, a session of the suite's own).
//
// Every test ends with no error left in `errors`: the one check that no error
// reached the user unasked.
//
// A suite derives from it and passes its database from its constructor, which
// runs after SetUpTestSuite; the suite's own TearDown runs before all of this
// goes, the database before the application.
class ModuleFixture : public ::testing::Test {
protected:
    explicit ModuleFixture(const TestDatabase *db = nullptr, PGconn *conn = nullptr);
    ~ModuleFixture() override;

    std::unique_ptr<TApplication> app;
    std::unique_ptr<TDatabase> database; // null without a suite database

    QStringList errors;                                   // texts of the exceptions the handler was given; a test
                                                          // that expects some clears them once checked
    QList<TMessageRequest> boxes;                         // every message box asked, in order
    QStringList messages, titles;                         // their texts and captions
    int answer = mrOk;                                    // what each box answers ...
    std::function<int(const TMessageRequest &)> answerOf; // ... unless this decides
};
