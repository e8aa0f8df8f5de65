// The screen viewer and the report's own preview window, on the offscreen platform.
#include "TMemDataSet.h"
#include "PdfProbe.h"
#include "QtPrinters.h"
#include "RpDevices.h"
#include "TApplication.h"
#include "TRpPreview.h"
#include "TRpReport.h"
#include "TRpViewer.h"
#include "TSpeedButton.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Sixty numbered rows, 25 a page: three A4 pages.
struct Pages60 {
    // The dataset the report reads its rows from; it is declared before report, so it is
    // constructed first and destroyed last, outliving the report that keeps a pointer to it.
    TMemDataSet data;
    TRpReport report;

    Pages60()
    {
        // One string column, "nome", holding "Linha1" to "Linha60"; the last row's text is what
        // the preview test later looks for on the third page of the saved PDF.
        data.Columns = {{QStringLiteral("nome"), TFieldType::ftString}};
        for (int i = 1; i <= 60; ++i)
            data.Rows.push_back({QStringLiteral("Linha%1").arg(i)});
        // Rows are filled before Open, so the dataset opens with all sixty already in place.
        data.Open();
        report.DataSet = &data;
        // The title becomes the preview window's caption, which the preview test checks.
        report.Title = QStringLiteral("Sessenta");
        // A page header of height 16 with the label "Topo"; PaintsThePageOnTheBackground looks for
        // this label's ink near the top-left of the page.
        report.AddBand(TRpBandKind::bkPageHeader, QStringLiteral("h"), 16)->Add<TRpLabel>()->Caption = QStringLiteral(
            "Topo");
        // The detail band prints once per row through a data-bound text reading the "nome" field.
        auto *text = report.AddBand(TRpBandKind::bkDetail, QStringLiteral("d"), 10)->Add<TRpDBText>();
        text->DataSet = &data;
        text->DataField = QStringLiteral("nome");
        report.AddBand(TRpBandKind::bkPageFooter, QStringLiteral("f"), 8);
    }
};

// Fixture: a 700 by 500 viewer, shown and exposed, bound to the report and filled by printing,
// with every page change and status text recorded in order.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer.resize(700, 500);
        viewer.show();
        // The window is exposed before the report is set, so the zoom and scroll figures the tests
        // read come from a shown client area.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        // Both hooks are installed before SetReport and PrintToDevices, so the first change to
        // page 1 and its status text are already captured when a test starts.
        viewer.OnPageChange = [this](QObject *) { pageChanges << viewer.AbsolutePageNo(); };
        viewer.OnStatusChange = [this](QObject *) { statuses << viewer.Status(); };
        viewer.SetReport(&r.report);
        r.report.PrintToDevices();
    }

    // r is declared before viewer, so the viewer is destroyed first while the report it points to
    // still exists.
    Pages60 r;
    TRpViewer viewer;
    QList<int> pageChanges;
    QStringList statuses;
};

TEST_F(ViewerTest, PrintingToTheScreenFillsTheViewerAtItsFirstPage)
{
    EXPECT_EQ(viewer.PageCount(), 3);
    EXPECT_EQ(viewer.AbsolutePageNo(), 1);
    // Exactly one change, to page 1, comes from filling the viewer in SetUp.
    EXPECT_EQ(pageChanges, QList<int>{1});
    EXPECT_EQ(statuses, QStringList{QStringLiteral("Página 1 de 3")});
    EXPECT_EQ(viewer.ZoomSetting(), TRpZoomSetting::zsPageWidth);
    EXPECT_EQ(viewer.VertScrollBar().Position(), 0);
}

TEST_F(ViewerTest, PagesTurnInsideTheReportAndReportEachChange)
{
    // Each step is paired with the page the viewer must show after it.
    const struct {
        std::function<void()> step;
        int page;
    } steps[] = {
        {[&] { viewer.NextPage(); }, 2},  {[&] { viewer.NextPage(); }, 3},   {[&] { viewer.NextPage(); }, 3},
        {[&] { viewer.FirstPage(); }, 1}, {[&] { viewer.PriorPage(); }, 1},  {[&] { viewer.LastPage(); }, 3},
        {[&] { viewer.GotoPage(2); }, 2}, {[&] { viewer.GotoPage(99); }, 3}, {[&] { viewer.GotoPage(-4); }, 1},
    };
    for (const auto &s : steps) {
        s.step();
        EXPECT_EQ(viewer.AbsolutePageNo(), s.page);
    }
    // Trace: 1 from SetUp, then 2, 3, nothing for the stuck NextPage, 1, nothing for the stuck
    // PriorPage, then 3, 2, 3, 1; eight entries in all.
    EXPECT_EQ(pageChanges, (QList<int>{1, 2, 3, 1, 3, 2, 3, 1})) << "only real changes are reported";
    EXPECT_EQ(statuses.last(), QStringLiteral("Página 1 de 3"));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Página 2 de 3")));
}

TEST_F(ViewerTest, ZoomSettingsAndPercentages)
{
    // DeadSpace is the gap kept on each side of the page, hence the factor 2 below.
    const int dead = viewer.DeadSpace;
    // Page width: the page spans the client width less the dead space.
    EXPECT_NEAR(viewer.PageRect().width(), viewer.ClientWidth() - 2 * dead, 1);
    // At page width an upright A4 page is taller than the client area, so the scroll range exceeds
    // the client height.
    EXPECT_GT(viewer.VertScrollBar().Range(), viewer.ClientHeight()) << "a tall page scrolls";

    viewer.SetZoomSetting(TRpZoomSetting::zsWholePage);
    const QRect whole = viewer.PageRect();
    EXPECT_LE(whole.height(), viewer.ClientHeight() - 2 * dead + 1);
    EXPECT_NEAR(whole.height(), viewer.ClientHeight() - 2 * dead, 1) << "height is what limits an upright page";
    // A range equal to the client height leaves the scroll bar nothing to move.
    EXPECT_EQ(viewer.VertScrollBar().Range(), viewer.ClientHeight()) << "nothing to scroll";
    // A4 proportions: 210/297 is about 0.707.
    EXPECT_NEAR(double(whole.width()) / whole.height(), 210.0 / 297.0, 0.01);

    for (int percent : {10, 50, 100, 150}) {
        viewer.SetZoomPercentage(percent);
        EXPECT_EQ(viewer.ZoomSetting(), TRpZoomSetting::zsPercentage);
        EXPECT_EQ(viewer.ZoomPercentage(), percent);
        // 210 mm is converted to inches (/25.4) at 96 dpi and then scaled; 100% gives about 793.7
        // px and 50% about 396.9.
        EXPECT_NEAR(viewer.PageRect().width(), 210 / 25.4 * 96 * percent / 100, 1);
    }
}

TEST_F(ViewerTest, TheScrollBoxSpansThePageAndItsDeadSpace)
{
    viewer.SetZoomPercentage(100);
    // 297/25.4*96 is about 1122.5, which rounds to 1123 px.
    const int pageHeight = qRound(297 / 25.4 * 96);
    TRpScrollBar v = viewer.VertScrollBar();
    EXPECT_EQ(v.Range(), pageHeight + 2 * viewer.DeadSpace);
    EXPECT_GT(v.Increment(), 0);
    // An oversized position clamps to range minus client height, which brings the page bottom plus
    // its dead space to the client's bottom edge.
    v.SetPosition(100000);
    EXPECT_EQ(v.Position(), v.Range() - viewer.ClientHeight()) << "the bottom is as far as it goes";
    // PageRect's bottom is its last pixel row, hence the +1.
    EXPECT_EQ(viewer.PageRect().bottom() + 1 + viewer.DeadSpace, viewer.ClientHeight());
    // A negative position clamps to 0, which puts the page top one dead space below the client
    // top.
    v.SetPosition(-5);
    EXPECT_EQ(v.Position(), 0);
    EXPECT_EQ(viewer.PageRect().top(), viewer.DeadSpace);
}

TEST_F(ViewerTest, PaintsThePageOnTheBackground)
{
    viewer.SetZoomPercentage(100);
    const QImage shot = viewer.viewport()->grab().toImage();
    const QRect page = viewer.PageRect();
    // A point right of centre and 400 px down lies on the blank page, which must be white; (5,5)
    // lies in the dead space, painted in the palette's Dark colour.
    EXPECT_EQ(shot.pixelColor(page.center().x() + 150, page.top() + 400), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(5, 5).rgb(), viewer.palette().color(QPalette::Dark).rgb());
    // "Topo" at the top-left of the printable area: ink there.
    int ink = 0;
    // 10 mm at 96 dpi rounds to 38 px from the page's left and top edges.
    const int left = page.left() + qRound(10 / 25.4 * 96), top = page.top() + qRound(10 / 25.4 * 96);
    // Counts the pixels with lightness below 128 in a 40 by 15 box; more than 20 means text was
    // drawn there.
    for (int y = top; y < top + 15; ++y)
        for (int x = left; x < left + 40; ++x)
            ink += shot.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(ink, 20);
}

// ---------------------------------------------------------------- the report's own preview

TEST(ReportPreviewWindow, OpensMaximizedOnTheWholePagePagesSavesAndClosesWithEsc)
{
    TApplication app;
    SetApplication(&app);
    // The device hooks are saved here and restored at the end, so the PDF file name override does
    // not carry over into other tests.
    const Rp::TDeviceHooks saved = Rp::DeviceHooks();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("previa.pdf"));
    // Saving to PDF then writes to this path inside the temporary directory instead of asking for
    // one.
    Rp::DeviceHooks().PdfFileName = [&](QWidget *, const QString &) { return pdf; };

    Pages60 r;
    bool checked = false;
    // A zero-delay timer fires once an event loop runs, which happens inside the modal Print
    // below; from there the lambda finds and drives the preview.
    QTimer::singleShot(0, [&] {
        TRpPreviewWindow *window = nullptr;
        // Picks the visible preview window among all top-level widgets; if there are several, the
        // last one found wins.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TRpPreviewWindow *>(w); p && p->isVisible())
                window = p;
        if (!window)
            return; // the test fails below: nothing was shown
        // Set only once a window is found, so the check after Print fails if the preview never
        // appeared.
        checked = true;
        EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(window->Caption(), QStringLiteral("Sessenta"));
        EXPECT_EQ(window->Viewer->ZoomSetting(), TRpZoomSetting::zsWholePage);
        EXPECT_EQ(window->Viewer->AbsolutePageNo(), 1);
        EXPECT_EQ(window->L_Status->text(), QStringLiteral("Página 1 de 3"));
        QTest::mouseClick(window->B_Proxima, Qt::LeftButton);
        EXPECT_EQ(window->Viewer->AbsolutePageNo(), 2);
        // The normal-size button switches the viewer to a 100% zoom.
        QTest::mouseClick(window->B_TamanhoNormal, Qt::LeftButton);
        EXPECT_EQ(window->Viewer->ZoomPercentage(), 100);
        QTest::mouseClick(window->B_SalvarPdf, Qt::LeftButton);
        // Esc only reaches a window once it is active; if activation fails the key is skipped, and
        // the visibility check below records a failure and closes the window by hand.
        QApplication::setActiveWindow(window);
        if (QTest::qWaitForWindowActive(window))
            QTest::keyClick(window->Viewer, Qt::Key_Escape);
        if (window->isVisible()) {
            ADD_FAILURE() << "Esc did not close the preview";
            window->Close();
        }
    });
    // Returns only after the preview has closed, so everything the timer did is finished by the
    // next line.
    r.report.Print(); // DeviceType "Screen": the preview, modal
    EXPECT_TRUE(checked);
    // The PDF saved from the preview holds all three pages, and the third one carries the last
    // row.
    EXPECT_EQ(PdfProbe::Pages(pdf), 3);
    EXPECT_TRUE(PdfProbe::Text(pdf, 3).contains(QStringLiteral("Linha60")));
    Rp::DeviceHooks() = saved;
    SetApplication(nullptr);
}

} // namespace
