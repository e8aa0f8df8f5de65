// The framework's report preview on the offscreen platform, driven with real keys.
#include "TMemDataSet.h"
#include "ModuleFixture.h"
#include "NumEdit.h"
#include "QtPrinters.h"
#include "RpDevices.h"
#include "TLabel.h"
#include "TPopupMenu.h"
#include "TSpeedButton.h"
#include "TRpReport.h"
#include "TRpViewer.h"
#include "U_Preview.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each test opens the real preview over a three-page report and drives it with key presses and
// clicks. SetUp builds the report, and preview() wraps the show, check and close cycle around a
// test's checks.
class PreviewTest : public ModuleFixture {
protected:
    void SetUp() override
    {
        // The fixture's answer is put back to mrNo before every test.
        answer = mrNo;
        savedHooks = Rp::DeviceHooks();
        // An empty printer list makes the print shortcut tell the user that no printer exists,
        // which ShortcutsActFromAnyControl expects.
        Rp::DeviceHooks().PrinterNames = [] { return QStringList(); };

        // Three pages of rows, as a caller would hand them over.
        data.Columns = {{QStringLiteral("nome"), TFieldType::ftString}};
        // With 10 mm margins, A4 leaves 297 - 20 - 16 - 8 = 253 mm for details under the 16 mm
        // header and above the 8 mm footer. That holds 25 rows of 10 mm, so 60 rows fill pages of
        // 25, 25 and 10 rows.
        for (int i = 1; i <= 60; ++i)
            data.Rows.push_back({QStringLiteral("Linha%1").arg(i)});
        data.Open();
        report.DataSet = &data;
        report.DeviceType = QStringLiteral("Screen");
        // Counts report generations, so a test can tell a fresh generation from a mere redraw.
        report.BeforePrint = [this](QObject *) { ++generations; };
        report.AddBand(TRpBandKind::bkPageHeader, QStringLiteral("h"), 16)->Add<TRpLabel>()->Caption = QStringLiteral(
            "Topo");
        auto *text = report.AddBand(TRpBandKind::bkDetail, QStringLiteral("d"), 10)->Add<TRpDBText>();
        text->DataSet = &data;
        text->DataField = QStringLiteral("nome");
        report.AddBand(TRpBandKind::bkPageFooter, QStringLiteral("f"), 8);
    }
    // Restores the device hooks replaced in SetUp, so later tests see the originals.
    void TearDown() override { Rp::DeviceHooks() = savedHooks; }

    // Opens the preview as a caller does and runs the checks while it is shown.
    void preview(const std::function<void(TF_Preview &)> &checks)
    {
        // The form is reached through F_Preview, as a caller would reach it. The pointer is
        // cleared again once the form is deleted.
        F_Preview = new TF_Preview(nullptr);
        bool ran = false;
        // The zero-delay timer queues the checks so they run once Execute is processing events
        // with the form shown. ran and the form are captured by reference, and the lambda fires
        // before preview returns.
        QTimer::singleShot(0, [&] {
            TF_Preview &form = *F_Preview;
            QApplication::setActiveWindow(&form);
            // Key clicks go to the focused widget of the active window, so the checks run only
            // once the form really is active.
            if (!QTest::qWaitForWindowActive(&form)) {
                ADD_FAILURE() << "the preview never became active";
            } else {
                ran = true;
                checks(form);
            }
            // Closing the form is what ends Execute. A test that already closed the form, for
            // example with Esc or Sair1, skips this.
            if (form.isVisible())
                form.Close();
        });
        F_Preview->Execute(&report);
        delete F_Preview;
        F_Preview = nullptr;
        // Fails when the checks never ran, for instance when Execute returned before the timer
        // fired.
        EXPECT_TRUE(ran);
    }

    static void key(TF_Preview &f, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Sends the key where the keyboard would: to the focused widget, or to the form when
        // nothing has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f, Qt::Key(k), mods);
    }

    Rp::TDeviceHooks savedHooks;
    TMemDataSet data;
    TRpReport report;
    int generations = 0;
};

TEST_F(PreviewTest, OpeningGeneratesTheReportAtPageOneAndPageWidth)
{
    preview([&](TF_Preview &f) {
        EXPECT_TRUE(f.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(f.Caption(), QStringLiteral("Visualização"));
        // The page box must hold focus on opening. That is also where key() sends every navigation
        // key in the later tests.
        EXPECT_EQ(QApplication::focusWidget(), f.NumEdit1) << "the page box is the first control";
        EXPECT_TRUE(f.Executed());
        // Opening generates the report exactly once; the later focus round trip must not add a
        // second generation.
        EXPECT_EQ(generations, 1);
        EXPECT_EQ(f.ppViewer1->PageCount(), 3);
        EXPECT_EQ(f.ppViewer1->AbsolutePageNo(), 1);
        EXPECT_EQ(f.ppViewer1->ZoomSetting(), TRpZoomSetting::zsPageWidth);
        EXPECT_EQ(f.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
        EXPECT_EQ(int(f.NumEdit1->Value()), 1);
        EXPECT_EQ(f.L_Status->Caption(), QStringLiteral("Página 1 de 3"));
        // Nine zoom choices, listed in order in ZoomChoicesApplyAndGiveTheFocusBack.
        EXPECT_EQ(f.AdrockComboBox1->count(), 9);

        // Leaving the page box and coming back generates nothing more.
        f.AdrockComboBox1->setFocus();
        f.NumEdit1->setFocus();
        EXPECT_EQ(generations, 1);
    });
}

TEST_F(PreviewTest, PageDownAtTheBottomGoesToTheTopOfTheNextPageAndPageUpBack)
{
    preview([&](TF_Preview &f) {
        TRpViewer &v = *f.ppViewer1;
        // bottom is the last scroll position on a page: the scroll range less the visible height.
        const int bottom = v.VertScrollBar().Range() - v.ClientHeight();
        // The test needs more room than one PageDown, which is ten increments. Page-width zoom
        // gives that because the page is taller than the window.
        ASSERT_GT(bottom, 10 * v.VertScrollBar().Increment()) << "page width makes the page taller than the window";

        key(f, Qt::Key_PageDown);
        // A single PageDown scrolls ten increments and stays on the page.
        EXPECT_EQ(v.VertScrollBar().Position(), 10 * v.VertScrollBar().Increment()) << "ten increments down";
        EXPECT_EQ(v.AbsolutePageNo(), 1);
        // Pressed at most 100 times, so a viewer that never reaches bottom fails the assert below
        // instead of looping forever.
        for (int i = 0; i < 100 && v.VertScrollBar().Position() < bottom; ++i)
            key(f, Qt::Key_PageDown);
        ASSERT_EQ(v.VertScrollBar().Position(), bottom);
        EXPECT_EQ(v.AbsolutePageNo(), 1);
        // Only at the very bottom does PageDown turn the page, and the new page opens at its top.
        key(f, Qt::Key_PageDown);
        EXPECT_EQ(v.AbsolutePageNo(), 2);
        EXPECT_EQ(v.VertScrollBar().Position(), 0);
        EXPECT_EQ(int(f.NumEdit1->Value()), 2) << "the page box follows the viewer";
        EXPECT_EQ(f.L_Status->Caption(), QStringLiteral("Página 2 de 3"));

        // At the top of page 2, PageUp returns to the bottom of page 1. A second press then
        // scrolls up ten increments within the page.
        key(f, Qt::Key_PageUp);
        EXPECT_EQ(v.AbsolutePageNo(), 1);
        EXPECT_EQ(v.VertScrollBar().Position(), bottom);
        key(f, Qt::Key_PageUp);
        EXPECT_EQ(v.AbsolutePageNo(), 1);
        EXPECT_EQ(v.VertScrollBar().Position(), bottom - 10 * v.VertScrollBar().Increment());
    });
}

TEST_F(PreviewTest, CtrlHomeAndCtrlEndTurnPagesHomeAndEndOnlyScroll)
{
    preview([&](TF_Preview &f) {
        TRpViewer &v = *f.ppViewer1;
        const int bottom = v.VertScrollBar().Range() - v.ClientHeight();
        const int step = v.VertScrollBar().Increment();
        // Each step is one key press with the page and scroll position expected after it. The
        // steps run in order, each starting from where the previous one left the viewer.
        const struct {
            int key;
            Qt::KeyboardModifiers mods;
            int page, position;
        } steps[] = {
            {Qt::Key_End, Qt::NoModifier, 1, bottom},
            {Qt::Key_Up, Qt::NoModifier, 1, bottom - step},
            {Qt::Key_Home, Qt::NoModifier, 1, 0},
            {Qt::Key_Down, Qt::NoModifier, 1, step},
            {Qt::Key_End, Qt::ControlModifier, 3, step},
            {Qt::Key_Home, Qt::ControlModifier, 1, step},
            {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, 1, bottom}, // not exactly Ctrl: scrolls
        };
        // Ctrl+End and Ctrl+Home change page but keep the scroll position, which is why their rows
        // expect step. Ctrl+Shift+End is not exactly Ctrl and acts as plain End.
        for (const auto &s : steps) {
            key(f, s.key, s.mods);
            EXPECT_EQ(v.AbsolutePageNo(), s.page) << s.key;
            EXPECT_EQ(v.VertScrollBar().Position(), s.position) << s.key;
        }
        // The page box holds focus throughout, yet none of the keys above may change its text.
        EXPECT_EQ(f.NumEdit1->text(), QStringLiteral("1")) << "navigation keys type nothing into the page box";

        // Left and right scroll sideways at a zoom wider than the window.
        f.AdrockComboBox1->setCurrentIndex(8); // 150%
        // The page must be wider than the view, or Left and Right would have nothing to scroll.
        ASSERT_GT(v.HorzScrollBar().Range(), v.ClientWidth());
        key(f, Qt::Key_Right);
        key(f, Qt::Key_Right);
        key(f, Qt::Key_Left);
        // Two steps right and one back leave exactly one increment.
        EXPECT_EQ(v.HorzScrollBar().Position(), v.HorzScrollBar().Increment());
    });
}

TEST_F(PreviewTest, ZoomChoicesApplyAndGiveTheFocusBack)
{
    preview([&](TF_Preview &f) {
        TRpViewer &v = *f.ppViewer1;
        // In the combo box's item order, so choices[i] describes item i.
        const struct {
            const char *item;
            TRpZoomSetting setting;
            int percentage; // 0: whatever fits
        } choices[] = {
            {"Largura da Página", TRpZoomSetting::zsPageWidth, 0},
            {"Página Inteira", TRpZoomSetting::zsWholePage, 0},
            {"Tamanho Normal", TRpZoomSetting::zsPercentage, 100},
            {"10%", TRpZoomSetting::zsPercentage, 10},
            {"25%", TRpZoomSetting::zsPercentage, 25},
            {"50%", TRpZoomSetting::zsPercentage, 50},
            {"75%", TRpZoomSetting::zsPercentage, 75},
            {"100%", TRpZoomSetting::zsPercentage, 100},
            {"150%", TRpZoomSetting::zsPercentage, 150},
        };
        // Start away from the first item so that choosing it is a change.
        f.AdrockComboBox1->setCurrentIndex(8);
        for (int i = 0; i < 9; ++i) {
            // Focus goes to the list first, as when the user opens it, so the check below proves
            // that focus returns to the page box after each choice.
            f.AdrockComboBox1->setFocus();
            f.AdrockComboBox1->setCurrentIndex(i);
            EXPECT_EQ(f.AdrockComboBox1->currentText(), QString::fromUtf8(choices[i].item));
            EXPECT_EQ(v.ZoomSetting(), choices[i].setting) << choices[i].item;
            // The fit modes have no fixed percentage, so only explicit percentages are compared.
            if (choices[i].percentage) {
                EXPECT_EQ(v.ZoomPercentage(), choices[i].percentage) << choices[i].item;
            }
            EXPECT_EQ(QApplication::focusWidget(), f.NumEdit1) << choices[i].item;
        }
        // After the loop the last index, 150%, is selected.
        EXPECT_GT(v.PageRect().width(), v.ClientWidth()) << "the last choice, 150%, is wider than the window";
    });
}

TEST_F(PreviewTest, TamanhoNormalIsTheSameAsOneHundredPercent)
{
    preview([&](TF_Preview &f) {
        TRpViewer &v = *f.ppViewer1;
        f.AdrockComboBox1->setCurrentIndex(2); // "Tamanho Normal"
        const QRect normal = v.PageRect();
        const double scale = v.PixelsPerMm();
        // Passing through 50% makes sure choosing "100%" is a real change and not a no-op.
        f.AdrockComboBox1->setCurrentIndex(5); // 50%, in between
        EXPECT_NE(v.PageRect(), normal);
        f.AdrockComboBox1->setCurrentIndex(7); // "100%"
        // The same page rectangle and scale show that "Tamanho Normal" and "100%" are one zoom.
        EXPECT_EQ(v.PageRect(), normal);
        EXPECT_DOUBLE_EQ(v.PixelsPerMm(), scale);
    });
}

TEST_F(PreviewTest, ShortcutsActFromAnyControl)
{
    preview([&](TF_Preview &f) {
        // Ctrl+Z moves focus to the zoom list. Ctrl+G is then pressed from the zoom list, which
        // shows the shortcuts are not tied to the control that has focus.
        key(f, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), f.AdrockComboBox1);
        key(f, Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), f.NumEdit1);
        // Ctrl+P prints through the button: with no printer the user is told.
        key(f, Qt::Key_P, Qt::ControlModifier);
        // Because SetUp reports no printers, exactly one message is recorded. It mentions the
        // printer, and the preview stays open afterwards.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QStringLiteral("impressora")));
        EXPECT_TRUE(f.isVisible());
        f.AdrockComboBox1->setFocus();
        key(f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible()) << "Esc closes from the zoom list too";
    });
}

TEST_F(PreviewTest, ThePageBoxGoesToTheTypedPageAndAWrongNumberReachesTheErrorHandler)
{
    preview([&](TF_Preview &f) {
        TRpViewer &v = *f.ppViewer1;
        // Selecting all first makes the typed 3 replace the current page number instead of being
        // appended to it.
        f.NumEdit1->selectAll();
        QTest::keyClicks(f.NumEdit1, QStringLiteral("3"));
        key(f, Qt::Key_Return);
        EXPECT_EQ(v.AbsolutePageNo(), 3);
        EXPECT_TRUE(errors.isEmpty());

        // A comma fraction is not a whole number. The error handler gets one message quoting the
        // text, and the page does not change.
        f.NumEdit1->setText(QStringLiteral("2,5")); // not a whole number
        key(f, Qt::Key_Return);
        EXPECT_EQ(errors, QStringList{QStringLiteral("'2,5' não é um valor inteiro válido")});
        EXPECT_EQ(v.AbsolutePageNo(), 3) << "the viewer stays on its page";

        // Pages beyond the report are the viewer's business: it stops at the last.
        f.NumEdit1->setText(QStringLiteral("9"));
        key(f, Qt::Key_Return);
        EXPECT_EQ(v.AbsolutePageNo(), 3);
        EXPECT_EQ(errors.size(), 1);
        // The one expected error is cleared after being checked.
        errors.clear();
    });
}

TEST_F(PreviewTest, ButtonsAndMenuItemsDriveTheViewer)
{
    preview([&](TF_Preview &f) {
        TRpViewer &v = *f.ppViewer1;
        const struct {
            TSpeedButton *button;
            int page;
        } clicks[] = {{f.SpeedButton6, 3}, {f.SpeedButton4, 2}, {f.SpeedButton3, 1}, {f.SpeedButton5, 2}};
        for (const auto &c : clicks) {
            QTest::mouseClick(c.button, Qt::LeftButton);
            EXPECT_EQ(v.AbsolutePageNo(), c.page) << qPrintable(c.button->objectName());
            EXPECT_EQ(int(f.NumEdit1->Value()), c.page);
        }
        // Six actions, counting the separators N1 and N3.
        EXPECT_EQ(f.PopupMenu1->actions().size(), 6);
        EXPECT_TRUE(f.N1->isSeparator() && f.N3->isSeparator());
        // Sair1 closes the form, so preview() has nothing left to close.
        f.Sair1->trigger();
        EXPECT_FALSE(f.isVisible());
    });
}

} // namespace
