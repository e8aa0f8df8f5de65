#include "ModuleFixture.h"

ModuleFixture::ModuleFixture(const TestDatabase *db, PGconn *conn) : app(std::make_unique<TApplication>())
{
    SetApplication(app.get());
    app->OnException = [this](QObject *, const std::exception &e) { errors << ExceptionMessage(e); };
    app->MessageBoxAnswerer = [this](const TMessageRequest &r) {
        boxes << r;
        messages << r.text;
        titles << r.caption;
        return answerOf ? answerOf(r) : answer;
    };
    if (db) {
        database = std::make_unique<TDatabase>();
        database->DatabaseName = QStringLiteral("Data_Base");
        db->Adopt(*database, conn);
    }
}

ModuleFixture::~ModuleFixture()
{
    // An error dialog the test did not look at (and clear) is one the user
    // would have seen unasked.
    EXPECT_TRUE(errors.isEmpty()) << "unexpected errors: " << errors.join(QLatin1Char('|')).toStdString();
    database.reset();
    if (Application() == app.get())
        SetApplication(nullptr);
    app.reset();
}
