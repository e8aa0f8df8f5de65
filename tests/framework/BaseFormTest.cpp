// The framework's base forms on the offscreen platform, driven with real keys
// and clicks.
#include "C_Form5.h"
#include "ModuleFixture.h"
#include "Exception.h"
#include "TDBGrid.h"
#include "TEdit.h"
#include "TsiLangDispatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

class BaseFormTest : public ModuleFixture {
protected:
    void SetUp() override
    {
        form = std::make_unique<TF_Single_Form5>();
        // The layout and every widget below are parented to the client area, so Qt deletes them
        // with the form; the fixture owns only the form, and the raw pointers dangle once it is
        // reset.
        auto *layout = new QVBoxLayout(form->ClientArea());
        first = new TEdit(form->ClientArea());
        first->setObjectName(QStringLiteral("first"));
        memo = new QPlainTextEdit(form->ClientArea());
        grid = new TDBGrid(form->ClientArea());
        second = new TEdit(form->ClientArea());
        // Three by three gives the grid test a middle cell, (1,1), with a column on either side of
        // it.
        model.setRowCount(3);
        model.setColumnCount(3);
        grid->setModel(&model);
        // The layout stacks the widgets as first, second, memo, grid; the tab chain set next fixes
        // focus order to the same sequence, which the Enter tests depend on.
        for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(second), static_cast<QWidget *>(memo),
                           static_cast<QWidget *>(grid)})
            layout->addWidget(w);
        QWidget::setTabOrder(first, second);
        QWidget::setTabOrder(second, memo);
        QWidget::setTabOrder(memo, grid);
        form->resize(500, 400);
        form->Show();
        // Key clicks only reach the focused widget of an active window, so SetUp waits for
        // activation; a failed ASSERT here stops the test body from running.
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override
    {
        // The form goes first so that anything recorded while it is destroyed is already in
        // `messages` when the check runs.
        form.reset();
        EXPECT_TRUE(messages.isEmpty()) << "no box was expected: " << messages.join(QLatin1Char('|')).toStdString();
    }

    std::unique_ptr<TF_Single_Form5> form;
    TEdit *first = nullptr, *second = nullptr;
    QPlainTextEdit *memo = nullptr;
    TDBGrid *grid = nullptr;
    // Declared after `form`, so it would be destroyed before it; TearDown resets the form first so
    // the grid never outlives its model.
    QStandardItemModel model;
};

// Return on an edit is taken before the QLineEdit sees it: focus moves along the tab chain to
// `second`, and `returns` stays 0 unless the key leaks through to returnPressed.
TEST_F(BaseFormTest, EnterMovesToTheNextControlWithoutReachingTheEdit)
{
    int returns = 0;
    QObject::connect(first, &QLineEdit::returnPressed, [&] { ++returns; });
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(returns, 0);
}

// The memo is the exception to Enter-as-Tab: "a", Return, "b" must give two lines, with focus
// still in the memo.
TEST_F(BaseFormTest, EnterInAMemoStartsANewLine)
{
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("a"));
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("b"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_EQ(QApplication::focusWidget(), memo);
}

// From (1,1) Return goes to (1,2); from the last column it wraps to column 0 of the same row, not
// down to row 2.
TEST_F(BaseFormTest, EnterInAGridMovesToTheNextColumnAndWraps)
{
    grid->setFocus();
    grid->setCurrentIndex(model.index(1, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), model.index(1, 2));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), model.index(1, 0)); // same row, first column
    EXPECT_EQ(QApplication::focusWidget(), grid);
}

// Escape calls whatever B_Sair's OnClick holds at the time of the key: the counting lambda leaves
// the form visible, and putting B_SairClick back makes the next Escape hide it.
TEST_F(BaseFormTest, EscClosesThroughTheExitButtonAndFollowsARebinding)
{
    second->setFocus();
    int rebound = 0;
    form->B_Sair->OnClick = [&](QObject *) { ++rebound; };
    QTest::keyClick(second, Qt::Key_Escape);
    EXPECT_EQ(rebound, 1);
    EXPECT_TRUE(form->isVisible());

    form->B_Sair->OnClick = [this](QObject *s) { form->B_SairClick(s); };
    QTest::keyClick(second, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

// The thrown Exception's text must land in `errors`. After the Abort click nothing is asserted
// here; any box it raised would be caught by TearDown's check of `messages`.
TEST_F(BaseFormTest, ExceptionsInHandlersReachTheApplicationsHandlerAndAbortsStaySilent)
{
    form->B_Sair->OnClick = [](QObject *) { throw Exception(QStringLiteral("falhou no clique")); };
    QTest::mouseClick(form->B_Sair, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList{QStringLiteral("falhou no clique")});

    errors.clear();
    form->B_Sair->OnClick = [](QObject *) { Abort(); };
    QTest::mouseClick(form->B_Sair, Qt::LeftButton);
}

TEST_F(BaseFormTest, LanguageChangeRetranslatesTheOpenForm)
{
    TsiLangDispatcher dispatcher;
    dispatcher.LangNames = {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
    dispatcher.LangCodes = {QStringLiteral("pt"), QStringLiteral("es"), QStringLiteral("en")};
    dispatcher.FilePrefix = QStringLiteral(":/i18n/afericao_");
    form->Translate(&dispatcher);
    const struct {
        int language;
        QString exit, hint, menu, caption;
    } cases[] = {
        // Spanish has no title: the design text stays.
        {2, QStringLiteral("&Salir"), QStringLiteral("Cerrar la pantalla"), QStringLiteral("&Salir"),
         QStringLiteral("<Inserir um Título>")},
        {3, QStringLiteral("E&xit"), QStringLiteral("Close the screen"), QStringLiteral("E&xit"),
         QStringLiteral("<Insert a Title>")},
        {1, QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"), QStringLiteral("&Sair"),
         QStringLiteral("<Inserir um Título>")},
    };
    // Spanish, then English, then Portuguese: ending on language 1 checks that switching back
    // restores the Portuguese texts. Indexes are 1-based in LangNames order.
    for (const auto &c : cases) {
        dispatcher.SetActiveLanguage(c.language);
        EXPECT_EQ(form->B_Sair->text(), c.exit) << c.language;
        EXPECT_EQ(form->B_Sair->toolTip(), c.hint) << c.language;
        EXPECT_EQ(form->Sair1->text(), c.menu) << c.language;
        EXPECT_EQ(form->windowTitle(), c.caption) << c.language;
    }
}

TEST(MessageBoxButtons, SpeakTheActiveLanguage)
{
    TApplication app;
    const struct {
        int language;
        const char *yes, *no, *ok;
    } cases[] = {{1, "&Sim", "&Não", "OK"},
                 {2, "&Si", "&No", "OK"},
                 {3, "&Yes", "&No", "OK"},
                 {9, "&Sim", "&Não", "OK"}};
    for (const auto &c : cases) {
        app.Language = c.language;
        EXPECT_EQ(app.ButtonCaption(mrYes), QString::fromUtf8(c.yes));
        EXPECT_EQ(app.ButtonCaption(mrNo), QString::fromUtf8(c.no));
        EXPECT_EQ(app.ButtonCaption(mrOk), QString::fromUtf8(c.ok));
    }
}

// A box is titled by its kind, in the active language; Spanish has no word of
// its own for a confirmation or a warning, so the Portuguese one stays.
TEST(MessageBoxTitles, NameTheKindInTheActiveLanguage)
{
    TApplication app;
    const struct {
        int language;
        unsigned kind;
        const char *title;
    } cases[] = {
        {1, MB_ICONQUESTION, "Confirmação"}, {1, MB_ICONINFORMATION, "Informação"},
        {1, MB_ICONWARNING, "Advertência"},  {1, MB_ICONERROR, "Erro"},
        {2, MB_ICONQUESTION, "Confirmação"}, {2, MB_ICONINFORMATION, "Informacíon"},
        {2, MB_ICONWARNING, "Advertência"},  {2, MB_ICONERROR, "Error"},
        {3, MB_ICONQUESTION, "Confirm"},     {3, MB_ICONINFORMATION, "Information"},
        {3, MB_ICONWARNING, "Warning"},      {3, MB_ICONERROR, "Error"},
    };
    for (const auto &c : cases) {
        app.Language = c.language;
        // The real box, as the user sees it.
        QString shown;
        // Queued before MessageDlg, whose modal box would otherwise block the test; the timer
        // fires inside the box's own event loop, records the title of the visible box and clicks
        // its first button to close it.
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    shown = box->windowTitle();
                    box->buttons().constFirst()->click();
                }
        });
        app.MessageDlg(QStringLiteral("Texto"), MB_OK | c.kind);
        EXPECT_EQ(shown, QString::fromUtf8(c.title)) << c.language << " " << c.kind;
    }

    // An error shown before the error dialog is installed is an error box too.
    QStringList titles;
    // With an answerer set, no real box is shown: each request's caption is recorded and answered
    // with mrOk.
    app.MessageBoxAnswerer = [&](const TMessageRequest &r) {
        titles << r.caption;
        return int(mrOk);
    };
    app.Language = 1;
    app.HandleException(nullptr, Exception(QStringLiteral("falhou")));
    app.Language = 3;
    app.HandleException(nullptr, Exception(QStringLiteral("failed")));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Erro"), QStringLiteral("Error")}));
}

TEST(BaseFormLook, RenderedTemplateHasTheWhiteToolBarAndItsUnderline)
{
    TF_Single_Form5 form;
    // A fixed size keeps the sampled positions (5 px from the right edge, y = 10, mid width)
    // inside the tool bar and the underline.
    form.resize(398, 210);
    form.Show();
    const QImage shot = form.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Saved to the working directory so a failing look can be inspected.
    shot.save(QStringLiteral("base_form.png"));
    // The tool bar is white at its far right, away from the button.
    EXPECT_EQ(shot.pixelColor(shot.width() - 5, 10), QColor(Qt::white));
    // The exit button sits at the left of the tool bar and draws its caption.
    const QRect button = form.B_Sair->geometry().translated(form.B_Sair->parentWidget()->mapTo(&form, QPoint()));
    EXPECT_LT(button.left(), 20);
    int dark = 0;
    // More than 20 pixels darker than mid lightness inside the button's rectangle means something
    // was drawn there; a blank button would be all light.
    for (int x = button.left(); x < button.right(); ++x)
        for (int y = button.top(); y < button.bottom(); ++y)
            if (shot.pixelColor(x, y).lightness() < 128)
                ++dark;
    EXPECT_GT(dark, 20);
    // The underline separates the tool bar from the client area.
    const int underline = form.Bevel_Panel->mapTo(&form, QPoint(0, 0)).y();
    EXPECT_GT(underline, 30);
    // Two rows above the bottom of Bevel_Panel, at mid width, the pixel must be exactly
    // (128,128,128).
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, underline + form.Bevel_Panel->height() - 2), QColor(128, 128, 128));
}

// A window opened again draws the same icons, not new ones: each new icon
// would leave pixmaps of its own in Qt's process-wide pixmap cache.
TEST_F(BaseFormTest, AFormOpenedAgainSharesItsStandardIcons)
{
    // Equal cache keys mean the second form's QIcon shares the first one's data; the first form is
    // destroyed before the second is built, so the shared icon must outlive any single form.
    const qint64 primeira = form->B_Sair->icon().cacheKey();
    form.reset();
    TF_Single_Form5 outra;
    EXPECT_EQ(outra.B_Sair->icon().cacheKey(), primeira);
    EXPECT_FALSE(outra.B_Sair->icon().isNull());
}

} // namespace
