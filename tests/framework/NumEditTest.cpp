// The numeric edit driven as a user drives it: real key presses and clicks on a
// shown window, with a second edit to move the focus to.
#include "NumEdit.h"

#include "Exception.h"
#include "FormatSettings.h"
#include "TApplication.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Counts the refusals instead of sounding them.
class BeepCountingNumEdit : public TNumEdit {
public:
    using TNumEdit::TNumEdit;
    // Tests set this back to zero right before the key press or focus change they check, so the
    // count covers that action alone.
    int beeps = 0;

protected:
    // The out-of-range check also ends up here when no OnOutOfRange handler is set, as
    // OutOfRangeWithoutHandlerBeeps expects. Overriding it keeps the run silent and makes each
    // refusal countable.
    void Beep() override { ++beeps; }
};

// The neighbour the focus moves to; it records every focus event it hears.
class FocusProbe : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Both counters stay at zero while a refused leave keeps the focus on the edit. This lets a
    // test prove the neighbour never held the focus, not even for a moment.
    int focusIns = 0;
    int focusOuts = 0;

protected:
    void focusInEvent(QFocusEvent *e) override
    {
        // The base handler still runs after counting, so the line edit keeps its own focus
        // behaviour, such as the caret and the selection.
        ++focusIns;
        QLineEdit::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        ++focusOuts;
        QLineEdit::focusOutEvent(e);
    }
};

// Builds a shown window with the numeric edit above a FocusProbe. The focus starts on the
// neighbour, so the first FocusEdit in a test is a real entry into the edit.
class NumEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window owns the layout, the edit and the neighbour through Qt parenting, so
        // resetting this pointer deletes all of them.
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        edit = new BeepCountingNumEdit(window.get());
        // TextEqualToTheControlsNameHoldsZero depends on this name: text equal to the object name
        // reads as zero.
        edit->setObjectName(QStringLiteral("NumEdit1"));
        other = new FocusProbe(window.get());
        layout->addWidget(edit);
        layout->addWidget(other);
        window->resize(320, 100);
        window->show();
        // Focus calls only take effect on an active window, so the test stops here if the window
        // never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The edit has not been entered yet, so the first FocusEdit fires OnEnter and the rewrite
        // and select-all that come with an entry.
        FocusOther();
    }

    void FocusEdit()
    {
        // TabFocusReason makes the move look like keyboard navigation. An ASSERT inside a void
        // helper returns only from the helper: the failure is recorded and the calling test goes
        // on.
        edit->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(edit->hasFocus());
    }
    void FocusOther()
    {
        other->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(other->hasFocus());
    }
    // Puts the edit's caret (or selection) where a case starts from.
    void Place(const QString &text, int start, int length)
    {
        // The text is set first because setText moves the caret. The selection or caret is placed
        // after it; a length of zero or less leaves a bare caret at start.
        edit->setText(text);
        if (length > 0)
            edit->setSelection(start, length);
        else
            edit->setCursorPosition(start);
    }
    // With a selection this gives its start, otherwise the cursor position. KeyFilter also checks
    // that no selection is left, so for the expected states the two mean the same.
    int Caret() const { return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition(); }

    std::unique_ptr<QWidget> window;
    BeepCountingNumEdit *edit = nullptr;
    FocusProbe *other = nullptr;
};

// ---- the key filter --------------------------------------------------------------

struct Key {
    // A non-zero character makes the case a typed character; zero makes the test send the named
    // key instead.
    char ascii = 0; // a typed character, or
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
Key Typed(char c) { return Key{c, Qt::Key_unknown, Qt::NoModifier}; }
Key Pressed(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { return Key{0, k, m}; }

// One row of the key table. decimals is applied before the edit is entered, selStart and selLength
// go to Place, and expectedCaret is compared through Caret.
struct KeyCase {
    const char *name;
    int decimals;
    const char *text;
    int selStart;
    int selLength;
    Key key;
    const char *expectedText;
    int expectedCaret;
    int expectedBeeps;
};

// Example: "1,23" with the caret at 2, just after the comma, and 9 typed gives "1,92" with the
// caret at 3, because the 9 takes the first decimal place and the 3 falls off past two decimals.
// Likewise "12345" with the caret at 1 and ',' typed gives "1,23": only two digits stay after the
// new separator and "45" is dropped.
const std::vector<KeyCase> kKeyCases = {
    {"decimal key with no decimals is refused", 0, "12", 2, 0, Typed(','), "12", 2, 1},
    {"minus on a positive value adds the sign in front", 2, "12,50", 2, 0, Typed('-'), "-12,50", 3, 0},
    {"minus on a negative value drops the sign", 2, "-12,50", 3, 0, Typed('-'), "12,50", 2, 0},
    {"minus in front of a negative value keeps the caret in front", 2, "-12", 0, 0, Typed('-'), "12", 0, 0},
    {"minus on zero does nothing", 2, "0,00", 1, 0, Typed('-'), "0,00", 1, 0},
    {"minus on a fully selected text replaces it", 2, "12,50", 0, 5, Typed('-'), "-", 1, 0},
    {"full stop is typed as the comma", 2, "12", 2, 0, Typed('.'), "12,", 3, 0},
    {"digit among full decimals pushes the last one out", 2, "1,23", 2, 0, Typed('9'), "1,92", 3, 0},
    {"digit among decimals not yet full is inserted", 2, "1,2", 2, 0, Typed('9'), "1,92", 3, 0},
    {"digit at the end of full decimals is refused", 2, "1,23", 4, 0, Typed('9'), "1,23", 4, 1},
    {"backspace at the end of full decimals", 2, "1,23", 4, 0, Pressed(Qt::Key_Backspace), "1,2", 3, 0},
    {"backspace among full decimals deletes one digit only", 2, "1,23", 3, 0, Pressed(Qt::Key_Backspace), "1,3", 2, 0},
    {"copy among full decimals leaves the text alone", 2, "1,23", 3, 0, Pressed(Qt::Key_C, Qt::ControlModifier), "1,23",
     3, 0},
    {"second separator moves the caret behind the first", 2, "12,34", 1, 0, Typed(','), "12,34", 3, 0},
    {"new separator keeps only Decimals digits after it", 2, "12345", 1, 0, Typed(','), "1,23", 2, 0},
    {"separator replaces a fully selected text", 2, "1,23", 0, 4, Typed(','), ",", 1, 0},
    {"letter is refused", 2, "12", 2, 0, Typed('a'), "12", 2, 1},
    {"nothing is typed in front of the sign", 2, "-12", 0, 0, Typed('5'), "-12", 0, 1},
    {"a digit may go in front of a positive value", 2, "12", 0, 0, Typed('5'), "512", 1, 0},
    {"Enter types nothing and is refused", 2, "12", 2, 0, Pressed(Qt::Key_Return), "12", 2, 1},
    {"Ctrl+Z is refused, not an undo", 2, "12", 2, 0, Pressed(Qt::Key_Z, Qt::ControlModifier), "12", 2, 1},
    {"Delete keeps its editing meaning", 2, "12", 0, 0, Pressed(Qt::Key_Delete), "2", 0, 0},
};

TEST_F(NumEditTest, KeyFilter)
{
    for (const KeyCase &c : kKeyCases) {
        SCOPED_TRACE(c.name);
        // Each case leaves and then re-enters the edit, so the entry's own rewrite and select-all
        // happen before Place sets the starting text and selection.
        FocusOther();
        edit->SetDecimals(std::uint8_t(c.decimals));
        FocusEdit();
        Place(QString::fromUtf8(c.text), c.selStart, c.selLength);
        // Reset after the focus moves, so that only the key under test counts.
        edit->beeps = 0;

        // Typed cases send a character; the others send a key code with its modifiers, such as
        // Ctrl+C or Backspace.
        if (c.key.ascii)
            QTest::keyClick(edit, c.key.ascii, c.key.modifiers);
        else
            QTest::keyClick(edit, c.key.key, c.key.modifiers);

        EXPECT_EQ(edit->text(), QString::fromUtf8(c.expectedText));
        EXPECT_EQ(Caret(), c.expectedCaret);
        // Every case, including those that start from a full selection, ends with a plain caret.
        EXPECT_FALSE(edit->hasSelectedText());
        EXPECT_EQ(edit->beeps, c.expectedBeeps);
    }
}

// While focused, the text stays exactly as typed. After leaving, DisplayText shows thousands
// grouping and two decimals, and re-entering writes the number out with its decimals but without
// grouping.
TEST_F(NumEditTest, TypedNumberShowsPlainWhileFocusedAndGroupedAfterLeaving)
{
    FocusEdit();
    QTest::keyClicks(edit, QStringLiteral("1234,5"));
    EXPECT_EQ(edit->text(), QStringLiteral("1234,5"));
    EXPECT_EQ(edit->beeps, 0);

    FocusOther();
    // DisplayText is checked here, not text(), because the grouped form is what the control shows
    // without the focus.
    EXPECT_EQ(edit->DisplayText(), QStringLiteral("1.234,50"));
    EXPECT_EQ(double(edit->Value()), 1234.5);

    FocusEdit(); // back in, the number is written out with its decimals
    EXPECT_EQ(edit->text(), QStringLiteral("1234,50"));
}

// The pasted text is kept as it is, but Value reads only digits and the first separator: "R$
// 12a3,4b5" gives 123 before the comma and 45 after it, so 123.45.
TEST_F(NumEditTest, PastedLettersReadAsTheNumberOfTheirDigits)
{
    // The clipboard is shared by the whole application, so the test writes it right before the
    // paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("R$ 12a3,4b5"));
    FocusEdit(); // the whole text is selected on entering
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(edit->text(), QStringLiteral("R$ 12a3,4b5"));
    EXPECT_EQ(double(edit->Value()), 123.45);
    FocusOther();
    EXPECT_EQ(edit->DisplayText(), QStringLiteral("123,45"));
}

// OnKeyPress receives the character by reference before the filter sees it. With "1" and the caret
// at the end, 'a' becomes '7' and gives "17", and '5' becomes a null QChar and disappears, so the
// text stays "17" with no beep.
TEST_F(NumEditTest, OnKeyPressChangesOrSwallowsTheKeyBeforeTheFilter)
{
    edit->OnKeyPress = [](QObject *, QChar &key) {
        if (key == u'a')
            key = u'7'; // then accepted as a digit
        else if (key == u'5')
            key = QChar(); // swallowed: no refusal either
    };
    FocusEdit();
    Place(QStringLiteral("1"), 1, 0);
    QTest::keyClicks(edit, QStringLiteral("a5"));
    EXPECT_EQ(edit->text(), QStringLiteral("17"));
    EXPECT_EQ(edit->beeps, 0);
}

// The committed string goes through the filter one character at a time: '1' is kept, 'a' is
// refused with one beep, '.' becomes the comma and '5' is kept, giving "1,5".
TEST_F(NumEditTest, TextFromAnInputMethodGoesThroughTheFilter)
{
    FocusEdit();
    Place(QString(), 0, 0);
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("1a.5"));
    // sendEvent delivers the event at once, so the text can be checked on the next line.
    QApplication::sendEvent(edit, &composed);
    EXPECT_EQ(edit->text(), QStringLiteral("1,5"));
    EXPECT_EQ(edit->beeps, 1);
}

// Read-only blocks the minus key's sign toggle, the separator and Backspace as well as digits.
TEST_F(NumEditTest, ReadOnlyControlNeitherTypesNorTogglesTheSign)
{
    FocusEdit();
    Place(QStringLiteral("12,50"), 2, 0);
    edit->setReadOnly(true);
    QTest::keyClicks(edit, QStringLiteral("-7,"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("12,50"));
}

TEST_F(NumEditTest, TypingStopsAtTheBoxWidth)
{
    edit->setFixedWidth(60);
    // Lets pending events run, so the fixed width is in place before the typing is measured
    // against it.
    QTest::qWait(0);
    FocusEdit();
    Place(QString(), 0, 0);
    QTest::keyClicks(edit, QStringLiteral("12345678901234567890"));

    // Nothing says how many digits fit in 60 pixels. The checks only require a non-empty leading
    // part of the input, shorter than all 20 characters, whose painted width stays inside the box.
    const QString kept = edit->text();
    EXPECT_FALSE(kept.isEmpty());
    EXPECT_LT(kept.size(), 20);
    EXPECT_TRUE(QStringLiteral("12345678901234567890").startsWith(kept));
    EXPECT_LT(edit->fontMetrics().horizontalAdvance(kept), edit->width());

    // A paste keeps only what fits as well.
    QGuiApplication::clipboard()->setText(QStringLiteral("98765432109876543210"));
    // With the text selected, the paste replaces it. It is cut to the same number of characters
    // the typing kept, taken from the start of the clipboard text.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text().size(), kept.size());
    EXPECT_TRUE(QStringLiteral("98765432109876543210").startsWith(edit->text()));
}

// Unlike the KeyFilter case where Ctrl+Z beeps, here a window action owns Ctrl+Z. The edit passes
// the key on, so the action fires once and nothing beeps.
TEST_F(NumEditTest, WindowShortcutsComeBeforeTheEditsOwnKeys)
{
    int zooms = 0;
    auto *zoom = new QAction(window.get());
    zoom->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QObject::connect(zoom, &QAction::triggered, [&] { ++zooms; });
    // An action added to the window uses Qt's default window shortcut context, so it is live while
    // any child of the window, the edit included, has the focus.
    window->addAction(zoom);

    FocusEdit();
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(zooms, 1);
    EXPECT_EQ(edit->beeps, 0);
}

TEST_F(NumEditTest, DecimalSeparatorComesFromTheFormatSettings)
{
    // The settings are copied here and written back in the destructor, so every later test gets
    // the original separators whichever way this test ends.
    struct Restore {
        TFormatSettings saved = FormatSettings();
        ~Restore() { FormatSettings() = saved; }
    } restore;
    // With the separators swapped, the comma key types the current decimal separator, '.', just as
    // the full stop typed ',' under the default settings.
    FormatSettings().DecimalSeparator = u'.';
    FormatSettings().ThousandSeparator = u',';

    FocusEdit();
    QTest::keyClicks(edit, QStringLiteral("1234,5"));
    EXPECT_EQ(edit->text(), QStringLiteral("1234.5"));
    FocusOther();
    EXPECT_EQ(edit->DisplayText(), QStringLiteral("1,234.50"));
}

// ---- reading and writing the number ------------------------------------------------

TEST(NumEditNumbers, TextReadsAsItsDigitsFirstSeparatorAndLeadingSign)
{
    // Only the digits, the first separator and a leading minus count. For example, "1,2,3" reads
    // as 1.23 because later separators are skipped, "5-" reads as 5 because a trailing minus is
    // ignored, and "1.234,50" reads as 1234.5 because the '.' is not the decimal separator here.
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"1.234,50", 1234.5},
        {"-12,5", -12.5},
        {"1,2,3", 1.23},
        {"R$ 12a3,4b5", 123.45},
        {"", 0},
        {"-", 0},
        {",", 0},
        {"5-", 5},
        {"--5", -5},
        {"007", 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const long double value = TNumEdit::ParseValue(QString::fromUtf8(c.text));
        EXPECT_EQ(double(value), c.value);
        // The texts that read as zero, among them a lone "-", must give positive zero.
        if (c.value == 0) {
            EXPECT_FALSE(std::signbit(value)); // a lone sign makes no negative zero
        }
    }
}

// Rounding is half away from zero: 0.125 with two decimals gives "0,13" and -0.125 gives "-0,13".
// A value that rounds to zero, such as -0.001, loses its sign, and 1234.5 with no decimals rounds
// up to "1.235".
TEST(NumEditNumbers, NumberWrittenWithDecimalsAndOptionalThousands)
{
    const struct {
        long double value;
        int decimals;
        bool thousands;
        const char *text;
    } cases[] = {
        {1234.5L, 2, true, "1.234,50"},
        {1234.5L, 2, false, "1234,50"},
        {1234.5L, 0, true, "1.235"},
        {0.125L, 2, false, "0,13"}, // half away from zero
        {-0.125L, 2, false, "-0,13"},
        {-0.001L, 2, false, "0,00"}, // rounds to zero: no sign
        {9.9999L, 2, false, "10,00"},
        {-1234567.891L, 2, true, "-1.234.567,89"},
        {1e18L, 2, true, "1.000.000.000.000.000.000,00"}, // plain digits, no exponent
        {0.5L, 3, false, "0,500"},
        {999.0L, 0, true, "999"},
        {1000.0L, 0, true, "1.000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TNumEdit::FormatValue(c.value, c.decimals, c.thousands), QString::fromUtf8(c.text));
    }
}

// "NumEdit2" differs from the object name, so it is read normally and its one digit gives 2.
TEST_F(NumEditTest, TextEqualToTheControlsNameHoldsZero)
{
    edit->setText(QStringLiteral("NumEdit1")); // would otherwise read as 1
    EXPECT_EQ(double(edit->Value()), 0.0);
    edit->setText(QStringLiteral("NumEdit2"));
    EXPECT_EQ(double(edit->Value()), 2.0);
}

// Changing the decimals while focused rewrites the text with the new count and selects all of it.
// Dropping to zero decimals rounds 1234.5 to "1235", and a later SetValue(-7.25) is written with
// zero decimals as "-7".
TEST_F(NumEditTest, DecimalsRewriteTheTextAndSelectItWhenFocused)
{
    FocusEdit();
    Place(QStringLiteral("1234,5"), 6, 0);
    edit->SetDecimals(3);
    EXPECT_EQ(edit->text(), QStringLiteral("1234,500"));
    EXPECT_EQ(edit->selectedText(), edit->text());
    edit->SetDecimals(0);
    EXPECT_EQ(edit->text(), QStringLiteral("1235"));

    edit->SetValue(-7.25L);
    EXPECT_EQ(edit->text(), QStringLiteral("-7"));
    EXPECT_EQ(edit->selectedText(), edit->text());
}

// ---- focus in and out --------------------------------------------------------------

TEST_F(NumEditTest, EnteringWritesTheNumberOutThenSelectsIt)
{
    // The text is set while the edit is unfocused. OnEnter then sees "1234,50", which shows that
    // the entry rewrites the text before the handler runs and selects it afterwards.
    edit->setText(QStringLiteral("1234,5"));
    QString seenOnEnter;
    int enters = 0;
    edit->OnEnter = [&](QObject *sender) {
        EXPECT_EQ(sender, edit);
        ++enters;
        seenOnEnter = edit->text();
    };
    FocusEdit();
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(seenOnEnter, QStringLiteral("1234,50"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("1234,50"));
}

TEST_F(NumEditTest, RangeDecidesWhetherTheControlCanBeLeft)
{
    // The range is inclusive: 1..10 accepts both 1 and 10 but not 10.01. Both bounds at zero mean
    // no range at all, and a maximum of 0 under a minimum of 5 accepts no value.
    const struct {
        double min, max, value;
        bool leaves;
    } cases[] = {
        {0, 0, -5, true}, {0, 0, 1e9, true},                    // 0/0: no range at all
        {5, 0, 5, false}, {5, 0, 0, false},  {5, 0, -1, false}, // max 0 below min 5: nothing fits
        {1, 10, 1, true}, {1, 10, 10, true}, {1, 10, 0, false}, {1, 10, 10.01, false},
    };
    int exits = 0, outOfRange = 0;
    edit->OnExit = [&](QObject *) { ++exits; };
    edit->OnOutOfRange = [&](QObject *) { ++outOfRange; };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " value " << c.value);
        // The range is cleared before moving the focus away, because the previous case may have
        // left the edit holding the focus with an out-of-range value, which would refuse the move.
        edit->SetMinValue(0);
        edit->SetMaxValue(0);
        FocusOther();
        FocusEdit();
        // The range and value are set only after the entry, so the entry itself never meets an
        // out-of-range value.
        edit->SetMinValue(c.min);
        edit->SetMaxValue(c.max);
        edit->SetValue(c.value);
        // Reset after the setup focus moves, so only the Tab below counts.
        exits = outOfRange = 0;

        QTest::keyClick(edit, Qt::Key_Tab);

        EXPECT_EQ(other->hasFocus(), c.leaves);
        EXPECT_EQ(edit->hasFocus(), !c.leaves);
        EXPECT_EQ(exits, c.leaves ? 1 : 0);
        EXPECT_EQ(outOfRange, c.leaves ? 0 : 1);
    }
}

TEST_F(NumEditTest, LeavingOutOfRangeKeepsTheFocusAndSkipsOnExit)
{
    enum class Way { Tab, Click };
    for (Way way : {Way::Tab, Way::Click}) {
        SCOPED_TRACE(way == Way::Tab ? "leaving with Tab" : "leaving with a click");
        edit->SetMinValue(0);
        edit->SetMaxValue(0);
        FocusOther();
        FocusEdit();
        edit->SetMinValue(1);
        edit->SetMaxValue(10);
        edit->SetValue(20);
        // This clears the selection that SetValue left, so the check below proves that the refused
        // leave selects the text again.
        edit->setCursorPosition(1);
        int exits = 0;
        std::vector<QObject *> outOfRangeSenders;
        edit->OnExit = [&](QObject *) { ++exits; };
        edit->OnOutOfRange = [&](QObject *sender) { outOfRangeSenders.push_back(sender); };
        // The setup moves did give the neighbour focus events, so its counters are zeroed only
        // now.
        other->focusIns = other->focusOuts = 0;
        edit->beeps = 0;

        if (way == Way::Tab)
            QTest::keyClick(edit, Qt::Key_Tab);
        else
            QTest::mouseClick(other, Qt::LeftButton);

        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(QApplication::focusWidget(), edit);
        EXPECT_EQ(edit->selectedText(), QStringLiteral("20,00"));
        EXPECT_EQ(outOfRangeSenders, std::vector<QObject *>{edit});
        EXPECT_EQ(exits, 0);
        EXPECT_EQ(edit->beeps, 0); // the handler took the place of the beep
        // The neighbour never had the focus and hears nothing of it.
        EXPECT_EQ(other->focusIns, 0);
        EXPECT_EQ(other->focusOuts, 0);

        // Corrected, the control is left normally, once.
        QTest::keyClicks(edit, QStringLiteral("5"));
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_TRUE(other->hasFocus());
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(other->focusIns, 1);
    }
}

// No maximum is set, so it stays at zero below the minimum of 5 and no value fits. With no
// OnOutOfRange handler, the refusal beeps once and the focus stays.
TEST_F(NumEditTest, OutOfRangeWithoutHandlerBeeps)
{
    FocusEdit();
    edit->SetMinValue(5);
    edit->SetValue(1);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->beeps, 1);
}

TEST_F(NumEditTest, OutOfRangeHandlerThatTellsTheUserAndAbortsKeepsTheFocus)
{
    // The local application is installed globally for this test. MessageBoxAnswerer answers the
    // box with mrOk instead of showing it, and OnException counts what reaches the application as
    // an error.
    TApplication app;
    SetApplication(&app);
    std::vector<QString> messages;
    int reported = 0;
    app.MessageBoxAnswerer = [&](const TMessageRequest &r) {
        messages.push_back(r.text);
        return int(mrOk);
    };
    app.OnException = [&](QObject *, const std::exception &) { ++reported; };
    int exits = 0;
    edit->OnExit = [&](QObject *) { ++exits; };
    // The handler tells the user and then calls Abort. reported staying at zero shows the abort is
    // not treated as an error, and the focus, the selection and the skipped OnExit match a plain
    // refusal.
    edit->OnOutOfRange = [](QObject *) {
        Application()->MessageBox(QStringLiteral("Página inexistente"), QStringLiteral("Aviso"), MB_OK);
        Abort();
    };
    FocusEdit();
    edit->SetMinValue(1);
    edit->SetMaxValue(3);
    edit->SetValue(9);

    QTest::keyClick(edit, Qt::Key_Tab);

    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("Página inexistente")});
    EXPECT_EQ(reported, 0); // the silent abort is no error
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(exits, 0);
    // Cleared so the global no longer points at app once it is destroyed at the end of the test.
    SetApplication(nullptr);
}

TEST_F(NumEditTest, SwitchingWindowsIsNeitherLeavingNorEntering)
{
    int enters = 0, exits = 0, outOfRange = 0;
    FocusEdit();
    edit->SetMinValue(1);
    edit->SetMaxValue(10);
    edit->SetValue(50); // out of range, but the user only looks at another window
    // This replaces the "50,00" written by SetValue with "50", so a rewrite on returning to the
    // window would show in the text.
    Place(QStringLiteral("50"), 1, 0);
    edit->OnEnter = [&](QObject *) { ++enters; };
    edit->OnExit = [&](QObject *) { ++exits; };
    edit->OnOutOfRange = [&](QObject *) { ++outOfRange; };

    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(enters, 0);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(outOfRange, 0);
    EXPECT_EQ(edit->text(), QStringLiteral("50")); // not rewritten as on a real entry
}

// When the edit is hidden or disabled, the focus moves to the neighbour with no range check: no
// handler call and no beep, even though 1 is below the minimum of 5.
TEST_F(NumEditTest, HiddenOrDisabledControlOutOfRangeLetsTheFocusGo)
{
    enum class Way { Hide, Disable };
    for (Way way : {Way::Hide, Way::Disable}) {
        SCOPED_TRACE(way == Way::Hide ? "hidden" : "disabled");
        // The edit is shown and enabled again each round, because the previous round hid or
        // disabled it.
        edit->show();
        edit->setEnabled(true);
        // Setting the minimum to zero, with the maximum also zero, means no range, so the entry
        // below is never refused.
        edit->SetMinValue(0);
        FocusEdit();
        edit->SetMinValue(5);
        edit->SetValue(1);
        int outOfRange = 0;
        edit->OnOutOfRange = [&](QObject *) { ++outOfRange; };
        edit->beeps = 0;

        if (way == Way::Hide)
            edit->hide();
        else
            edit->setEnabled(false);

        EXPECT_TRUE(other->hasFocus());
        EXPECT_EQ(outOfRange, 0);
        EXPECT_EQ(edit->beeps, 0);
        // The handler captures the local counter, which dies at the end of this round, so it is
        // removed here.
        edit->OnOutOfRange = nullptr;
    }
}

TEST_F(NumEditTest, ReopenedWindowEntersTheControlAgain)
{
    int enters = 0;
    edit->OnEnter = [&](QObject *) { ++enters; };
    FocusEdit();
    ASSERT_EQ(enters, 1);

    // Hiding and showing the window counts as a real entry, unlike the switch between windows
    // tested above, so OnEnter fires a second time.
    window->hide();
    QWidget elsewhere; // the offscreen platform moves the activation only on a change of window
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(enters, 2);
}

// ---- mouse -------------------------------------------------------------------------

TEST_F(NumEditTest, FirstClickSelectsAllLaterClicksPlaceTheCaret)
{
    edit->SetValue(1234.5L);
    // A point inside the text near its left end. Both clicks land there, so only the focus state
    // tells them apart.
    const QPoint nearLeft(8, edit->height() / 2);

    // The first click enters the edit, and the entry selects the whole text. The second click,
    // with the edit already focused, just places the caret and drops the selection.
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, nearLeft);
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("1234,50"));

    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, nearLeft);
    EXPECT_FALSE(edit->hasSelectedText());
}

// ---- painting without the focus -------------------------------------------------------

// Horizontal extent of the dark pixels (the digits) inside the frame.
struct Ink {
    // left and right stay at -1 when no dark pixel is found. darkest starts at white, 255, and
    // only goes down.
    int left = -1, right = -1, darkest = 255;
};
// x runs in the outer loop from left to right, so left ends at the first column holding a pixel
// with a gray level under 128 and right at the last. The 3-pixel border keeps the frame out of the
// search.
Ink FindInk(QWidget &w)
{
    const QImage image = w.grab().toImage();
    Ink ink;
    const int frame = 3;
    for (int x = frame; x < image.width() - frame; ++x)
        for (int y = frame; y < image.height() - frame; ++y) {
            const int gray = qGray(image.pixel(x, y));
            ink.darkest = std::min(ink.darkest, gray);
            if (gray < 128) {
                if (ink.left < 0)
                    ink.left = x;
                ink.right = x;
            }
        }
    return ink;
}

TEST_F(NumEditTest, UnfocusedControlPaintsTheGroupedNumberInItsAlignment)
{
    QFont big = edit->font();
    // A 22-pixel font makes the three candidate texts differ in width by more than 8 pixels. The
    // ASSERTs make sure of that before the 4-pixel tolerance below is used to tell which one was
    // painted.
    big.setPixelSize(22);
    edit->setFont(big);
    edit->setFixedHeight(40);
    edit->setText(QStringLiteral("1234567,5"));
    // Lets the new font and height take effect before any width is measured or grabbed.
    QTest::qWait(0);
    const QFontMetrics metrics = edit->fontMetrics();
    const int grouped = metrics.horizontalAdvance(QStringLiteral("1.234.567,50"));
    const int plain = metrics.horizontalAdvance(QStringLiteral("1234567,50"));
    const int asTyped = metrics.horizontalAdvance(edit->text());
    ASSERT_GT(grouped - plain, 8); // the candidates are told apart by their width
    ASSERT_GT(plain - asTyped, 8);

    const struct {
        TNumEdit::TAlignment alignment;
        const char *name;
    } cases[] = {{TNumEdit::taLeftJustify, "left"},
                 {TNumEdit::taRightJustify, "right"},
                 {TNumEdit::taCenter, "centre"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        edit->SetAlignment(c.alignment);
        const Ink ink = FindInk(*edit);
        ASSERT_GE(ink.left, 0);
        // The painted width matching the grouped string with two decimals shows that the unfocused
        // edit paints the grouped form, not the typed text.
        EXPECT_NEAR(ink.right - ink.left + 1, grouped, 4);
        const int leftGap = ink.left;
        const int rightGap = edit->width() - 1 - ink.right;
        if (c.alignment == TNumEdit::taLeftJustify)
            EXPECT_LT(leftGap, 10);
        else if (c.alignment == TNumEdit::taRightJustify)
            EXPECT_LT(rightGap, 10);
        else
            EXPECT_NEAR(leftGap, rightGap, 2);
    }

    // With separators turned off, the painted width must match "1234567,50", which still has its
    // two decimals.
    edit->SetShowSeparator(false);
    const Ink withoutSeparators = FindInk(*edit);
    EXPECT_NEAR(withoutSeparators.right - withoutSeparators.left + 1, plain, 4);
}

TEST_F(NumEditTest, DisabledControlPaintsInGreyText)
{
    // The enabled edit must have ink darker than 80, and the disabled one ink lighter than that
    // yet no lighter than the palette's disabled text colour minus a 10-step margin.
    edit->SetValue(1234.5L);
    const int enabledDarkest = FindInk(*edit).darkest;
    edit->setEnabled(false);
    const Ink disabled = FindInk(*edit);
    const int greyText = qGray(edit->palette().color(QPalette::Disabled, QPalette::Text).rgb());
    EXPECT_LT(enabledDarkest, 80);
    EXPECT_LT(disabled.darkest, 250); // the number is there
    EXPECT_GE(disabled.darkest, greyText - 10);
}

} // namespace
