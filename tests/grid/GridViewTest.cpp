// The grid views on a dataset held in memory: bands over their columns,
// fit-to-width, image columns, footer totals, style sheet colours, the focused
// column, double clicks through the dispatcher; radio groups and date edits.
#include "Exception.h"
#include "TApplication.h"
#include "TDataSource.h"
#include "TImageList.h"
#include "TMemDataSet.h"
#include "TQuery.h"
#include "TcxDateEdit.h"
#include "TcxGrid.h"
#include "TcxGridDBBandedTableView.h"
#include "TcxGridPainters.h"
#include "TcxRadioGroup.h"
#include "cxGridUtils.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPaintEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <numeric>

namespace {

// Each colour repeats a background that fillStyles sets, so the pixel checks below compare grabbed
// pixels with these exact values. A colour changed in fillStyles must be changed here too.
const QColor kBandColour(0xD4, 0xD0, 0xC8);
const QColor kHeaderColour(0xDE, 0xDE, 0xBC);
const QColor kEvenColour(0xF1, 0xF0, 0xED);
const QColor kOddColour(Qt::white);
const QColor kInactiveColour(0x6A, 0x0A, 0x24); // told apart from the focused selection here
const QColor kFooterColour(0xC8, 0xD4, 0xD0);
// The order in which SetUp adds these to the image list gives their image indices: red is 0,
// yellow is 1 and green is 2.
const QColor kRed(Qt::red), kYellow(Qt::yellow), kGreen(Qt::green);

// Builds one named style for the repository. A null text leaves TextColor as a default-constructed
// TcxStyle has it; only the header style passes null. Every style gets the same 11-pixel Verdana
// font. A pixel size, unlike a point size, does not change with the screen's resolution.
TcxStyle style(const char *background, const char *text)
{
    TcxStyle s;
    s.Color = QColor(QLatin1String(background));
    if (text)
        s.TextColor = QColor(QLatin1String(text));
    s.Font = QFont(QStringLiteral("Verdana"));
    s.Font.setPixelSize(11);
    return s;
}

// The repository works in two layers. Styles holds the colours under short names. A sheet then
// maps each part of the view, such as ContentEven or BandHeader, to one of those names. Every
// value in sheet.Styles must match a key of repo.Styles.
void fillStyles(TcxStyleRepository &repo)
{
    repo.Styles[QStringLiteral("content")] = style("#FFFFFF", "#000000");
    repo.Styles[QStringLiteral("even")] = style("#F1F0ED", "#000000");
    repo.Styles[QStringLiteral("odd")] = style("#FFFFFF", "#000000");
    repo.Styles[QStringLiteral("selection")] = style("#0A246A", "#FFFFFF");
    repo.Styles[QStringLiteral("inactive")] = style("#6A0A24", "#FFFFFF");
    repo.Styles[QStringLiteral("header")] = style("#DEDEBC", nullptr);
    repo.Styles[QStringLiteral("band")] = style("#D4D0C8", "#000000");
    repo.Styles[QStringLiteral("footer")] = style("#C8D4D0", "#000000");
    TcxStyleSheet sheet;
    sheet.Styles = {{QStringLiteral("Content"), QStringLiteral("content")},
                    {QStringLiteral("ContentEven"), QStringLiteral("even")},
                    {QStringLiteral("ContentOdd"), QStringLiteral("odd")},
                    {QStringLiteral("Selection"), QStringLiteral("selection")},
                    {QStringLiteral("Inactive"), QStringLiteral("inactive")},
                    {QStringLiteral("Header"), QStringLiteral("header")},
                    {QStringLiteral("BandHeader"), QStringLiteral("band")},
                    {QStringLiteral("Footer"), QStringLiteral("footer")}};
    // SetUp looks the sheet up by this key when it calls SetStyleSheet.
    repo.StyleSheets[QStringLiteral("Default2")] = sheet;
}

// The 16 by 16 size matches the size the image list is built with. A picture of one flat colour
// lets a test compare a cell's middle pixel with a single exact colour.
QImage solid(const QColor &c)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(c);
    return image;
}

// Inside this void helper, a failed ASSERT ends the helper only, and the calling test carries on.
// processEvents runs the layout and paint events posted by show() before a test grabs or measures
// anything.
void showAndSettle(QWidget &w)
{
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
}

// The colour in the middle of a rectangle's right end, away from any text.
QColor backgroundOf(const QImage &image, const QRect &cell)
{
    // Take a cell at (10, 20) that is 50 by 18 as an example. right() is 59 and center().y() is
    // (20 + 37) / 2 = 28, so the pixel read is (56, 28).
    return image.pixelColor(cell.right() - 3, cell.center().y());
}

// Each width gets its share of the total, rounded down, and the pixels left over go to the largest
// remainders. For {56, 181} into 236 the shares are 55.76 and 180.24. The floors sum to 235, so
// the one spare pixel goes to the first width, giving {56, 180}. In {1, 1, 1} into 10 all
// remainders tie, and the first width takes the spare pixel.
TEST(cxScaleWidths, FillsTheRoomExactlyInProportion)
{
    const struct {
        QVector<int> widths;
        int total;
        QVector<int> expected;
    } cases[] = {
        {{49, 74, 99, 80, 80}, 382, {49, 74, 99, 80, 80}}, // already fits
        {{100, 50, 50}, 400, {200, 100, 100}},
        {{1, 1, 1}, 10, {4, 3, 3}},  // the lost pixel goes somewhere
        {{0, 0}, 9, {5, 4}},         // no design: equal shares
        {{56, 181}, 236, {56, 180}}, // the larger remainder wins
        {{10, 20}, 0, {0, 0}},
    };
    for (const auto &c : cases) {
        const QVector<int> got = cxScaleWidths(c.widths, c.total);
        EXPECT_EQ(got, c.expected) << c.total;
        // The parts must add up to the total exactly. A zero total is left out because every share
        // is already zero.
        if (c.total > 0) {
            EXPECT_EQ(std::accumulate(got.begin(), got.end(), 0), c.total);
        }
    }
}

// A band's caption and its designed width in pixels. The position of the entry in kBands is the
// band index that ColumnSpec.band refers to.
struct BandSpec {
    const char *caption;
    int width;
};
// band indexes kBands, field names the dataset column that SetUp creates, and width is the
// designed width in pixels.
struct ColumnSpec {
    int band;
    const char *caption;
    const char *field;
    int width;
};

// The gauging list's layout: five bands, thirteen columns, two of them pictures.
const BandSpec kBands[] = {
    {"Aferição", 382}, {"Resultado", 199}, {"Próxima Ação", 140}, {"Motorista", 236}, {"Transporte", 247}};
// The designed column widths do not always add up to their band. Band 3's columns come to 237 for
// a band of 236, and band 4's come to 239 for a band of 247, so the view has to rescale them to
// fill each band.
const ColumnSpec kColumns[] = {
    {0, "Código", "ID", 49},
    {0, "Data", "DATA", 74},
    {0, "Placa", "PLACA", 99},
    {0, "Tipo", "TIPO", 80},
    {0, "Temperatura", "TEMP", 80},
    {1, "Status", "STATUS", 167},
    {1, "..", "ICONE_RESULTADO", 32},
    {2, "Data", "DATA_PROXIMA", 103},
    {2, "..", "ICONE_ACAO", 37},
    {3, "Código", "COD_MOTORISTA", 56},
    {3, "Nome", "NOME_MOTORISTA", 181},
    {4, "Código", "COD_TRANSP", 72},
    {4, "Razão Social", "RAZAO", 167},
};
// These are the positions of ICONE_RESULTADO and ICONE_ACAO in kColumns. SetUp creates the dataset
// columns in kColumns order, so the same numbers index the dataset row.
constexpr int kResultIcon = 6;
constexpr int kActionIcon = 8;

// Each test gets a fresh 30-row dataset, a three-picture image list, the style sheet, and the
// banded view built from kBands and kColumns.
class BandedViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ID and the ICONE and COD fields become float fields and everything else becomes a
        // string. DATA and TEMP are therefore strings here.
        for (const ColumnSpec &c : kColumns) {
            const QString name = QString::fromLatin1(c.field);
            const bool number = name == QLatin1String("ID") || name.startsWith(QLatin1String("ICONE"))
                                || name.startsWith(QLatin1String("COD"));
            data.Columns.append({name, number ? TFieldType::ftFloat : TFieldType::ftString});
        }
        const double resultIcons[] = {0, 2, 1}; // 1 has no picture
        const double actionIcons[] = {1, 2, 3};
        // Float cells hold r + 1 and string cells hold "v<r>". The two icon cells are then
        // overwritten so that their values cycle with r % 3.
        for (int r = 0; r < 30; ++r) {
            QVector<QVariant> row;
            for (int c = 0; c < data.Columns.size(); ++c)
                row.append(data.Columns[c].type == TFieldType::ftFloat ? QVariant(double(r + 1))
                                                                       : QVariant(QStringLiteral("v%1").arg(r)));
            row[kResultIcon] = resultIcons[r % 3];
            row[kActionIcon] = actionIcons[r % 3];
            data.Rows.push_back(row);
        }
        // The dataset is opened before the view is given the source, so the view meets an
        // already-open dataset.
        source.SetDataSet(&data);
        data.Open();
        images.Add(solid(kRed));
        images.Add(solid(kYellow));
        images.Add(solid(kGreen));
        fillStyles(styles);

        view.BeginUpdate();
        view.DataController().SetDataSource(&source);
        // Bands are added in kBands order, which fixes the band indices that SetBandIndex uses
        // below.
        for (const BandSpec &b : kBands)
            view.AddBand(QString::fromUtf8(b.caption), b.width);
        for (const ColumnSpec &c : kColumns) {
            TcxGridDBBandedColumn *column = view.CreateColumn();
            column->SetBandIndex(c.band);
            column->SetCaption(QString::fromUtf8(c.caption));
            column->SetFieldName(QString::fromLatin1(c.field));
            column->SetWidth(c.width);
            column->SetHeaderAlignmentHorz(Qt::AlignHCenter);
        }
        // AddItem takes a value and then an image index. Value 0 shows red and value 2 shows
        // green. Value 1 has no item, so it shows no picture.
        auto *result = view.Columns(kResultIcon)->SetPropertiesClass<TcxImageComboBoxProperties>();
        result->Images = &images;
        result->AddItem(0, 0);
        result->AddItem(2, 2);
        auto *action = view.Columns(kActionIcon)->SetPropertiesClass<TcxImageComboBoxProperties>();
        action->Images = &images;
        // For the action column, value 1 maps to green, 2 to yellow and 3 to red.
        action->AddItem(1, 2);
        action->AddItem(2, 1);
        action->AddItem(3, 0);
        view.SetStyleSheet(&styles, QStringLiteral("Default2"));
        view.EndUpdate();
        // The bands' designed widths add up to 1204, so at 1400 pixels every band fits without
        // scrolling.
        view.resize(1400, 400);
    }

    // The x position of a column's header section, in header viewport coordinates. It is indexed
    // by the column's creation order.
    int columnLeft(int column) const { return view.Header()->sectionViewportPosition(column); }

    TMemDataSet data;
    TDataSource source;
    TImageList images{16, 16};
    TcxStyleRepository styles;
    TcxGridDBBandedTableView view;
};

TEST_F(BandedViewTest, BandsStandOverTheirColumnsAtTheirWidths)
{
    showAndSettle(view);
    // The header holds two rows of HeaderRowHeight each: the bands on top and the columns below
    // them.
    EXPECT_EQ(view.Header()->height(), 2 * view.HeaderRowHeight()); // band row over the column row
    int expectedLeft = 0;
    for (int b = 0; b < view.BandCount(); ++b) {
        const QRect band = view.BandRect(b);
        EXPECT_EQ(band.left(), expectedLeft) << kBands[b].caption;
        EXPECT_EQ(band.width(), kBands[b].width) << kBands[b].caption;
        int columnsWidth = 0;
        for (int c = 0; c < view.ColumnCount(); ++c) {
            if (kColumns[c].band != b)
                continue;
            columnsWidth += view.Columns(c)->ActualWidth();
            EXPECT_GE(columnLeft(c), band.left()) << kColumns[c].caption;
            EXPECT_LE(columnLeft(c) + view.Columns(c)->ActualWidth(), band.right() + 1) << kColumns[c].caption;
            // Up to 8 pixels of difference are allowed because band 4's columns gain 8 pixels in
            // total over their designed 239.
            EXPECT_LE(std::abs(view.Columns(c)->ActualWidth() - kColumns[c].width), 8) << kColumns[c].caption;
        }
        // Whatever the designed column widths, the visible columns of a band must sum to the
        // band's width exactly.
        EXPECT_EQ(columnsWidth, kBands[b].width) << "the band's columns fill it: " << kBands[b].caption;
        expectedLeft += kBands[b].width;
    }
}

// A column made after all the others but put in band 0 must be shown among band 0's columns, not
// at the end.
TEST_F(BandedViewTest, ColumnsStandInBandOrderWhateverOrderTheyWereMadeIn)
{
    TcxGridDBBandedColumn *late = view.CreateColumn(); // made last, belongs to the first band
    late->SetCaption(QStringLiteral("Observação"));
    late->SetFieldName(QStringLiteral("PLACA"));
    late->SetBandIndex(0);
    showAndSettle(view);
    // Band 0 already shows columns 0 to 4, so the late column takes visible index 5 and pushes
    // "Status" to 6.
    EXPECT_EQ(view.VisibleColumns(5), late);
    EXPECT_EQ(view.VisibleColumns(6), view.Columns(5)); // "Status" opens the second band
    const QRect first = view.BandRect(0);
    // Band 0 keeps its designed width, so the late column is squeezed in among its band mates and
    // does not widen the band.
    EXPECT_EQ(first.width(), 382);
    EXPECT_LE(columnLeft(late->Index()) + late->ActualWidth(), first.right() + 1);
    EXPECT_EQ(view.BandRect(1).left(), first.right() + 1);
}

TEST_F(BandedViewTest, AHiddenColumnLeavesItsRoomToItsBandMates)
{
    // Hiding the 32-pixel icon column leaves "Status" alone in band 1, so it takes the band's
    // whole 199 pixels.
    view.Columns(kResultIcon)->SetVisible(false);
    TcxGridDBBandedColumn *stray = view.CreateColumn();
    stray->SetFieldName(QStringLiteral("PLACA"));
    stray->SetBandIndex(9); // no such band: not shown
    showAndSettle(view);
    // The view has 14 columns. Take away the hidden icon column and the stray column whose band
    // does not exist, and 12 are visible.
    EXPECT_EQ(view.VisibleColumnCount(), 12);
    EXPECT_EQ(view.Columns(5)->ActualWidth(), 199);
    EXPECT_EQ(view.BandRect(1).width(), 199);
    EXPECT_EQ(view.Columns(kResultIcon)->VisibleIndex(), -1);
    EXPECT_EQ(stray->VisibleIndex(), -1);
    // The stray column is still a model column. It is hidden in the site by its creation Index.
    EXPECT_TRUE(view.Site()->isColumnHidden(stray->Index()));
}

TEST_F(BandedViewTest, FitToWidthSharesTheViewAmongTheBands)
{
    view.OptionsView.ColumnAutoWidth = true;
    view.LayoutChanged();
    showAndSettle(view);
    // 382 + 199 + 140 + 236 + 247 = 1204. If the room were 602, half of that, band 0 would get 191
    // pixels.
    const int designed = 382 + 199 + 140 + 236 + 247;
    // One width narrower and one wider than the design, so the columns must both shrink and grow
    // to fill the room.
    for (int width : {700, 1600}) {
        view.resize(width, 400);
        QApplication::processEvents();
        const int room = view.Site()->viewport()->width();
        int total = 0;
        for (int c = 0; c < view.ColumnCount(); ++c)
            total += view.Columns(c)->ActualWidth();
        // The columns together fill exactly the viewport's width, not the widget's, so nothing is
        // left over for a horizontal scroll bar.
        EXPECT_EQ(total, room) << width;
        for (int b = 0; b < view.BandCount(); ++b)
            EXPECT_NEAR(view.BandRect(b).width(), double(kBands[b].width) * room / designed, 1.0) << kBands[b].caption;
        EXPECT_FALSE(view.Site()->horizontalScrollBar()->isVisible());
    }
}

TEST_F(BandedViewTest, ImageColumnsShowThePictureOfEachValue)
{
    // Both columns had TcxImageComboBoxProperties set in SetUp, which is what makes these casts
    // hold.
    auto *result = static_cast<TcxImageComboBoxProperties *>(view.Columns(kResultIcon)->Properties());
    auto *action = static_cast<TcxImageComboBoxProperties *>(view.Columns(kActionIcon)->Properties());
    const struct {
        TcxImageComboBoxProperties *props;
        QVariant value;
        int image;
    } cases[] = {
        {result, 0.0, 0},  {result, 2.0, 2}, {result, 1.0, -1}, {result, QVariant(), -1},
        {action, 1.0, 2},  {action, 2.0, 1}, {action, 3.0, 0},  {action, QStringLiteral("3"), 0},
        {action, 4.0, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.props->ImageIndexOf(c.value), c.image) << c.value.toString().toStdString();

    showAndSettle(view);
    const QImage shot = view.Site()->viewport()->grab().toImage();
    // Reads the middle pixel of a cell. The 16-pixel solid picture covers it whenever the cell
    // shows one.
    auto middle = [&](int row, int column) {
        return shot.pixelColor(view.Site()->visualRect(view.DataController().Model()->index(row, column)).center());
    };
    // Rows cycle through result 0, 2, 1 and action 1, 2, 3 (row 0 is the current one).
    EXPECT_EQ(middle(1, kResultIcon), kGreen);
    // Row 2's result value is 1. With no picture, the middle pixel is the even-row background, so
    // even and odd follow the zero-based row index.
    EXPECT_EQ(middle(2, kResultIcon), kEvenColour) << "a value without an item shows no picture";
    EXPECT_EQ(middle(3, kResultIcon), kRed);
    EXPECT_EQ(middle(1, kActionIcon), kYellow);
    EXPECT_EQ(middle(2, kActionIcon), kRed);
    EXPECT_EQ(middle(3, kActionIcon), kGreen);
}

TEST_F(BandedViewTest, StyleSheetColoursReachEachPart)
{
    view.OptionsView.Footer = true;
    // A count footer under the first column gives the footer something to lay out.
    view.DataController().Summary().AddFooterItem(TcxSummaryKind::skCount, QStringLiteral("Total:,0"), view.Columns(0));
    view.LayoutChanged();
    showAndSettle(view);
    const QImage shot = view.grab().toImage();
    const QPoint header = view.Header()->viewport()->mapTo(&view, QPoint(0, 0));
    // The band rectangle is in header viewport coordinates, so it is shifted by the header
    // viewport's offset within the view. A point 4 by 3 pixels inside keeps clear of the band's
    // edges.
    const QRect band = view.BandRect(2).translated(header);
    EXPECT_EQ(shot.pixelColor(band.left() + 4, band.top() + 3), kBandColour);
    // The column header row starts one HeaderRowHeight below the top of the header, under the band
    // row.
    const int columnRowY = header.y() + view.HeaderRowHeight() + 3;
    EXPECT_EQ(shot.pixelColor(header.x() + columnLeft(kResultIcon) + 3, columnRowY), kHeaderColour);

    const QPoint rows = view.Site()->viewport()->mapTo(&view, QPoint(0, 0));
    auto cell = [&](int row) {
        return view.Site()->visualRect(view.DataController().Model()->index(row, 2)).translated(rows);
    };
    // Row 1 is odd and row 2 is even. Row 0 is left out because it is the current row, which takes
    // the selection colours.
    EXPECT_EQ(backgroundOf(shot, cell(1)), kOddColour);
    EXPECT_EQ(backgroundOf(shot, cell(2)), kEvenColour);
    const QPoint footer = view.Footer()->mapTo(&view, QPoint(0, 0));
    EXPECT_EQ(shot.pixelColor(footer.x() + view.Footer()->width() - 5, footer.y() + 2), kFooterColour);

    // The current row: selection colours with the focus, inactive ones without.
    view.Site()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(view.Site()->hasFocus());
    // The selection style's background, read from the current row while the site has the focus.
    EXPECT_EQ(backgroundOf(view.grab().toImage(), cell(0)), QColor(0x0A, 0x24, 0x6A));
    view.Site()->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(backgroundOf(view.grab().toImage(), cell(0)), kInactiveColour);
}

// The parts of a widget painted since the last look.
class PaintRecorder : public QObject {
public:
    // The filter only watches. It returns false, so the widget still receives and paints every
    // event.
    explicit PaintRecorder(QWidget *w) { w->installEventFilter(this); }
    // Paint regions build up here until a test resets them.
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// Another window taking the activation (a modal entry form opening over the
// list, the grid without the focus), then giving it back: the grid repaints
// its selected row, whose colours may follow the activation, and no other.
TEST_F(BandedViewTest, AnActivationChangeRepaintsTheSelectedRowOnly)
{
    QWidget list;
    // The line edit holds the list window's focus, so the grid's selected row is shown without the
    // focus.
    auto *plate = new QLineEdit(&list); // where the list's focus is
    view.setParent(&list);
    view.setGeometry(0, 30, 900, 370);
    view.show(); // hidden by the change of parent
    list.resize(900, 400);
    QWidget entryForm;
    entryForm.resize(200, 100);
    showAndSettle(entryForm);
    showAndSettle(list);
    QApplication::setActiveWindow(&list);
    plate->setFocus();
    // Gives the window system time to deliver the activation and focus events before the check.
    QTest::qWait(50);
    ASSERT_TRUE(list.isActiveWindow());

    QWidget *rows = view.Site()->viewport();
    // Row 0 runs from its first cell to its last, and the last model column is 12. The rectangle
    // is then cut to the visible rows.
    const QRect selectedRow =
        view.Site()
            ->visualRect(view.DataController().Model()->index(0, 0))
            .united(view.Site()->visualRect(view.DataController().Model()->index(0, int(std::size(kColumns)) - 1)))
            .intersected(rows->rect());
    PaintRecorder recorder(rows);
    // First the entry form takes the activation, then the list gets it back. Each pass starts with
    // an empty record and waits up to a second for the first paint.
    for (QWidget *active : {static_cast<QWidget *>(&entryForm), static_cast<QWidget *>(&list)}) {
        recorder.painted = {};
        QApplication::setActiveWindow(active);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder.painted.isEmpty(); }, 1000));
        QTest::qWait(30); // and nothing more after it
        EXPECT_FALSE(view.Site()->hasFocus());
        EXPECT_TRUE(recorder.painted.contains(selectedRow.adjusted(0, 0, -1, -1).center()));
        // Row 0 sits at the top of the viewport, so any painted pixel below its bottom would mean
        // that other rows were repainted too.
        EXPECT_TRUE(QRect(0, 0, rows->width(), selectedRow.bottom() + 1).contains(recorder.painted.boundingRect()))
            << "painted " << recorder.painted.boundingRect().height() << " px high";
    }
    // The list is a local widget and would delete its children when it is destroyed. Removing the
    // parent first keeps the fixture's view out of that deletion.
    view.setParent(nullptr);
}

TEST_F(BandedViewTest, FocusedColumnMovesInScreenOrderAndWraps)
{
    // With "Tipo" hidden, 12 columns are visible. FocusedColumnIndex counts visible columns, while
    // FocusedColumn()->Index() counts every column.
    view.Columns(3)->SetVisible(false); // "Tipo"
    showAndSettle(view);
    view.SetFocusedColumnIndex(0);
    QStringList visited;
    for (int i = 0; i < view.VisibleColumnCount(); ++i) {
        visited << view.FocusedColumn()->FieldName();
        // The site's current cell follows the focused column by its model column, not by its
        // visible position.
        EXPECT_EQ(view.Site()->currentIndex().column(), view.FocusedColumn()->Index());
        if (i + 1 < view.VisibleColumnCount()) {
            EXPECT_TRUE(view.FocusNextColumn(false));
        }
    }
    EXPECT_EQ(visited.size(), 12);
    EXPECT_FALSE(visited.contains(QStringLiteral("TIPO")));
    EXPECT_EQ(visited.last(), QStringLiteral("RAZAO"));
    // At the last visible column, a move without wrap fails and leaves the focus where it is.
    EXPECT_FALSE(view.FocusNextColumn(false)) << "no wrap asked";
    EXPECT_EQ(view.FocusedColumnIndex(), 11);
    EXPECT_TRUE(view.FocusNextColumn(true));
    EXPECT_EQ(view.FocusedColumnIndex(), 0);
    EXPECT_EQ(view.FocusedColumn()->FieldName(), QStringLiteral("ID"));
}

TEST_F(BandedViewTest, AHeaderClickNamesTheColumnAndTheBandRowIsNoColumn)
{
    QVector<TcxGridDBColumn *> clicked;
    view.OnColumnHeaderClick = [&](TcxGridDBTableView *sender, TcxGridDBColumn *column) {
        EXPECT_EQ(sender, &view);
        clicked << column;
    };
    showAndSettle(view);
    const int x = columnLeft(5) + 10; // "Status"
    // A click in the column row, which lies below the band row, is reported with the column under
    // it.
    QTest::mouseClick(view.Header()->viewport(), Qt::LeftButton, {}, QPoint(x, view.HeaderRowHeight() + 4));
    // A click in the band row above "Status" lands on the "Resultado" band. No column is reported,
    // so the vector must hold only the first click.
    QTest::mouseClick(view.Header()->viewport(), Qt::LeftButton, {}, QPoint(x, 4)); // on "Resultado"
    EXPECT_EQ(clicked, QVector<TcxGridDBColumn *>{view.Columns(5)});
}

TEST_F(BandedViewTest, AHiddenFirstColumnIsNeverTheFocusedOne)
{
    view.Columns(0)->SetVisible(false);
    showAndSettle(view);
    // Visible index 0 is now the second column, so the current cell's model column is 1, not the
    // hidden column 0.
    EXPECT_EQ(view.FocusedColumnIndex(), 0);
    EXPECT_EQ(view.FocusedColumn(), view.Columns(1));
    EXPECT_EQ(view.Site()->currentIndex().column(), 1);
}

class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Rows are handed out in batches, as a query's cursor hands them. The test below expects a
        // model of 100 rows after the first batch.
        data.Batch = TQuery::kFetchBatch; // handed out as a query's cursor hands them
        data.Columns = {{QStringLiteral("CODIGO_EMPRESA"), TFieldType::ftFloat},
                        {QStringLiteral("ESPECIE"), TFieldType::ftString},
                        {QStringLiteral("DATA"), TFieldType::ftDateTime}};
        addRows(1234);
        source.SetDataSet(&data);
        view.DataController().SetDataSource(&source);
        const char *captions[] = {"Empresa", "Espécie", "Data"};
        const int widths[] = {100, 50, 50};
        for (int i = 0; i < 3; ++i) {
            TcxGridDBColumn *c = view.CreateColumn();
            c->SetFieldName(data.Columns[i].name);
            c->SetCaption(QString::fromUtf8(captions[i]));
            c->SetWidth(widths[i]);
        }
        view.resize(500, 300);
    }

    // Each row holds i + 1, "NF" and the same fixed date and time. The tests call this only while
    // the dataset is closed, before reopening it.
    void addRows(int count)
    {
        data.Rows.clear();
        for (int i = 0; i < count; ++i)
            data.Rows.push_back({double(i + 1), QStringLiteral("NF"), QDateTime(QDate(2026, 12, 15), QTime(10, 30))});
    }

    TMemDataSet data;
    TDataSource source;
    TcxGridDBTableView view;
};

TEST_F(TableViewTest, FooterCountsEveryRecordUnderItsColumn)
{
    view.OptionsView.Footer = true;
    view.DataController().Summary().AddFooterItem(TcxSummaryKind::skCount, QStringLiteral("Total:,0"), view.Columns(0));
    view.LayoutChanged();
    // The footer item exists but the dataset is closed, so there is no text yet.
    EXPECT_EQ(view.DataController().Summary().FooterSummaryText(0), QString()) << "closed: no total";
    data.Open();
    showAndSettle(view);
    EXPECT_EQ(view.DataController().Summary().FooterSummaryText(0), QStringLiteral("Total:1.234"));
    // The count only needs the number of records, yet every batch has been fetched, and the model
    // holds all 1234 rows.
    EXPECT_EQ(data.FetchedCount(), 1234) << "a count needs every record";
    EXPECT_EQ(view.DataController().Model()->rowCount(), 1234);

    auto *footer = static_cast<TcxGridFooter *>(view.Footer());
    EXPECT_TRUE(footer->isVisible());
    const QRect item = footer->ItemRect(0);
    // The header section position is mapped from the site's viewport into view coordinates and
    // then made relative to the footer, so it can be compared with the footer item's left.
    const int columnX = view.Site()->viewport()->mapTo(&view, QPoint(view.Header()->sectionViewportPosition(0), 0)).x()
                        - footer->x();
    EXPECT_LE(std::abs(item.left() - columnX), 2);
    EXPECT_LE(std::abs(item.width() - view.Columns(0)->ActualWidth()), 2);

    // Closing, replacing the rows and reopening must recompute the total. The footer shows the new
    // count with no call from the view.
    data.Close();
    addRows(3);
    data.Open();
    EXPECT_EQ(view.DataController().Summary().FooterSummaryText(0), QStringLiteral("Total:3"));
}

TEST_F(TableViewTest, ADataSetGivenToTheSourceLaterIsFollowed)
{
    TDataSource late;
    view.DataController().SetDataSource(&late);
    // The dataset is opened while the source has no dataset, so the model stays empty.
    data.Open();
    EXPECT_EQ(view.DataController().Model()->rowCount(), 0);
    late.SetDataSet(&data);
    // Reopening after the source gets the dataset must reach the view through the source, which
    // was set first.
    data.Close();
    data.Open();
    EXPECT_EQ(view.DataController().DataSet(), &data);
    EXPECT_EQ(view.DataController().Model()->rowCount(), 100) << "the first batch";
}

TEST_F(TableViewTest, FitToWidthScalesColumnsAndPlainLayoutKeepsThem)
{
    data.Open();
    showAndSettle(view);
    EXPECT_EQ(view.Columns(0)->ActualWidth(), 100);
    EXPECT_EQ(view.Columns(1)->ActualWidth(), 50);

    view.OptionsView.ColumnAutoWidth = true;
    view.LayoutChanged();
    QApplication::processEvents();
    const int room = view.Site()->viewport()->width();
    EXPECT_EQ(view.Columns(0)->ActualWidth() + view.Columns(1)->ActualWidth() + view.Columns(2)->ActualWidth(), room);
    // Column 0 has 100 of the 200 designed pixels, so fit-to-width gives it half the room, within
    // a pixel of rounding.
    EXPECT_NEAR(view.Columns(0)->ActualWidth(), room / 2.0, 1.0);
    // Width() keeps the designed value and ActualWidth() holds the fitted one, so turning
    // fit-to-width off can go back to the design.
    EXPECT_EQ(view.Columns(0)->Width(), 100) << "the designed width stays";
}

TEST_F(TableViewTest, CellsShowFieldTextAndDateColumnsTheDateAlone)
{
    view.Columns(2)->SetPropertiesClass<TcxDateEditProperties>();
    data.Open();
    TDataSetModel *model = view.DataController().Model();
    // The model's display role shows the field's own text, time included. Only the column's date
    // properties cut the time off.
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), QStringLiteral("15/12/2026 10:30:00"))
        << "the field's own text";
    const TField *field = model->FieldOf(2);
    // ValueRole hands the raw QDateTime to DisplayText, which formats it for the column.
    EXPECT_EQ(view.Columns(2)->Properties()->DisplayText(model->data(model->index(0, 2), TDataSetModel::ValueRole),
                                                         field),
              QStringLiteral("15/12/2026"));
    // The float 5.0 shows as "5", with no decimals.
    EXPECT_EQ(model->data(model->index(4, 0)).toString(), QStringLiteral("5"));
    EXPECT_EQ(view.Columns(1)->HeaderText(), QStringLiteral("Espécie"));
}

TEST_F(TableViewTest, DoubleClicksRunThroughTheApplicationDispatcher)
{
    TApplication app;
    // Installing the application sends exceptions thrown in event handlers to OnException. It is
    // cleared again before app goes out of scope.
    SetApplication(&app);
    QStringList caught;
    app.OnException = [&](QObject *, const std::exception &e) { caught << ExceptionMessage(e); };
    data.Open();
    showAndSettle(view);

    QObject *sender = nullptr;
    view.OnDblClick = [&](QObject *s) { sender = s; };
    const QRect second = view.Site()->visualRect(view.DataController().Model()->index(1, 1));
    QTest::mouseDClick(view.Site()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(sender, &view);
    // RecNo counts from 1, so model row 1 is record 2.
    EXPECT_EQ(data.RecNo(), 2) << "the click also moved to the row";

    // The exception is thrown in the double-click handler. It reaches OnException once, and the
    // test goes on running.
    view.OnDblClick = [](QObject *) { throw Exception(QStringLiteral("falhou no duplo clique")); };
    QTest::mouseDClick(view.Site()->viewport(), Qt::LeftButton, {}, second.center());
    SetApplication(nullptr);
    EXPECT_EQ(caught, QStringList{QStringLiteral("falhou no duplo clique")});
}

TEST_F(TableViewTest, LeavingARecordWhoseEditCannotBePostedStaysOnIt)
{
    TApplication app;
    SetApplication(&app);
    int errors = 0;
    app.OnException = [&](QObject *, const std::exception &) { ++errors; };
    // With no cached updates and no update object, posting the edited record fails. That failure
    // is what the move below runs into.
    data.Open(); // no cache, no update object: a post fails
    showAndSettle(view);
    data.SetRecNo(3);
    data.Edit();
    // Moving to model row 7 has to leave record 3 first. The post fails there, and the dataset
    // stays on record 3.
    view.Site()->setCurrentIndex(view.DataController().Model()->index(7, 0));
    SetApplication(nullptr);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(data.RecNo(), 3);
    // Record 3 is model row 2, so the view's current cell is put back onto that row.
    EXPECT_EQ(view.Site()->currentIndex().row(), 2) << "the view goes back to the record the dataset kept";
}

TEST(TcxGrid, ShowsTheViewOfItsLevel)
{
    TcxGrid grid;
    // The view is created without a parent. Once the grid parents it, Qt deletes it with the grid.
    auto *view = new TcxGridDBBandedTableView;
    TcxGridLevel *level = grid.AddLevel();
    level->SetGridView(view);
    grid.resize(300, 200);
    showAndSettle(grid);
    EXPECT_EQ(grid.ActiveView(), view);
    EXPECT_EQ(view->parentWidget(), &grid);
    EXPECT_TRUE(view->isVisible());
    // The active view fills the whole grid.
    EXPECT_EQ(view->geometry(), grid.rect());
}

TEST(TcxRadioGroup, ItemsFillColumnByColumn)
{
    TcxRadioGroup group;
    // With two columns and five items, each column takes five divided by two rounded up, which is
    // three items.
    group.SetColumns(2);
    for (const char *caption : {"a", "b", "c", "d", "e"})
        group.AddItem(QString::fromLatin1(caption));
    showAndSettle(group);
    // Three per column: a b c in the first, d e in the second.
    for (int i : {1, 2})
        EXPECT_EQ(group.Buttons(i)->x(), group.Buttons(0)->x());
    EXPECT_GT(group.Buttons(3)->x(), group.Buttons(0)->x());
    EXPECT_EQ(group.Buttons(3)->y(), group.Buttons(0)->y());
    EXPECT_EQ(group.Buttons(4)->y(), group.Buttons(1)->y());
}

TEST(TcxRadioGroup, OnlyAUserPickRunsOnClick)
{
    TcxRadioGroup group;
    group.SetColumns(2);
    group.AddItem(QStringLiteral("Todas"));
    group.AddItem(QStringLiteral("Última por Placa (Equipamento)"));
    int clicks = 0;
    group.OnClick = [&](QObject *sender) {
        EXPECT_EQ(sender, &group);
        ++clicks;
    };
    // Choosing an item in code checks its button without running OnClick.
    group.SetItemIndex(1);
    showAndSettle(group);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(group.Buttons(1)->isChecked());

    QTest::mouseClick(group.Buttons(0), Qt::LeftButton);
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_EQ(clicks, 1);
    // Clicking the button that is already chosen changes nothing and runs no OnClick.
    QTest::mouseClick(group.Buttons(0), Qt::LeftButton); // already chosen
    EXPECT_EQ(clicks, 1);

    // -1 clears the choice, so no button stays checked. This still runs no OnClick.
    group.SetItemIndex(-1);
    EXPECT_FALSE(group.Buttons(0)->isChecked());
    EXPECT_FALSE(group.Buttons(1)->isChecked());
    EXPECT_EQ(clicks, 1);
}

TEST(TcxDateEdit, ShowsAndReadsDayMonthYear)
{
    TcxDateEdit edit;
    edit.SetDate(QDate(2026, 3, 5));
    // The date shows as day/month/year with two digits for the day and the month.
    EXPECT_EQ(edit.text(), QStringLiteral("05/03/2026"));
    showAndSettle(edit);
    const struct {
        const char *typed;
        QDate expected;
        const char *shown;
    } cases[] = {
        {"15/12/2026", QDate(2026, 12, 15), "15/12/2026"}, {"1/2/27", QDate(2027, 2, 1), "01/02/2027"},
        {"07082026", QDate(2026, 8, 7), "07/08/2026"},     {"310126", QDate(2026, 1, 31), "31/01/2026"},
        {"31/02/2026", QDate(2026, 1, 31), "31/01/2026"}, // no such day: the previous date stays
        {"amanhã", QDate(2026, 1, 31), "31/01/2026"},      {"", QDate(), ""},
    };
    for (const auto &c : cases) {
        edit.setText(QString::fromUtf8(c.typed));
        // Return commits the typed text. Without it the date would not be read.
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_EQ(edit.Date(), c.expected) << c.typed;
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown)) << c.typed;
    }
}

TEST(TcxDateEdit, CalendarPickTakesTheDate)
{
    TcxDateEdit edit;
    showAndSettle(edit);
    // DropDown creates the calendar. Emitting clicked stands for the user's pick.
    edit.DropDown();
    ASSERT_NE(edit.Calendar(), nullptr);
    emit edit.Calendar()->clicked(QDate(2026, 7, 1));
    EXPECT_EQ(edit.Date(), QDate(2026, 7, 1));
    EXPECT_EQ(edit.text(), QStringLiteral("01/07/2026"));
}

class DBDateEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data.Columns = {{QStringLiteral("DATA_CONFERENCIA"), TFieldType::ftDateTime}};
        // The first record has a date and a time, and the second record is null.
        data.Rows = {{QDateTime(QDate(2026, 12, 15), QTime(8, 0))}, {QVariant()}};
        // With cached updates the post succeeds, unlike the table view test, where an uncached
        // post fails.
        data.CachedUpdates = true;
        source.SetDataSet(&data);
        data.Open();
        edit.SetDataSource(&source);
        edit.SetDataField(QStringLiteral("DATA_CONFERENCIA"));
    }
    // Sets the text and presses Return, which commits it to the field.
    void type(const QString &text)
    {
        edit.setText(text);
        QTest::keyClick(&edit, Qt::Key_Return);
    }

    TMemDataSet data;
    TDataSource source;
    TcxDBDateEdit edit;
};

TEST_F(DBDateEditTest, ShowsTheFieldAndWritesTheEnteredDate)
{
    // The field's 08:00 time is not shown.
    EXPECT_EQ(edit.text(), QStringLiteral("15/12/2026"));
    data.Next();
    EXPECT_EQ(edit.text(), QString()) << "a null date shows empty";
    data.Prior();
    type(QStringLiteral("02/01/2027"));
    // Committing a date while browsing puts the dataset into edit mode. The field receives the
    // date at midnight.
    EXPECT_EQ(data.State(), TDataSetState::dsEdit);
    EXPECT_EQ(data.FieldByName(QStringLiteral("DATA_CONFERENCIA"))->Value().toDateTime(),
              QDateTime(QDate(2027, 1, 2), QTime(0, 0)));
    data.Post();
    EXPECT_EQ(edit.text(), QStringLiteral("02/01/2027"));
    // An empty entry writes null into the field. It does not leave the old date.
    type(QString());
    EXPECT_TRUE(data.FieldByName(QStringLiteral("DATA_CONFERENCIA"))->IsNull());
}

TEST_F(DBDateEditTest, ADataSourceThatMayNotEditKeepsTheField)
{
    // Without AutoEdit, the typed date cannot put the dataset into edit mode.
    source.AutoEdit = false;
    type(QStringLiteral("02/01/2027"));
    EXPECT_EQ(data.State(), TDataSetState::dsBrowse);
    // The edit shows the field's date again and drops what was typed.
    EXPECT_EQ(edit.text(), QStringLiteral("15/12/2026"));
    EXPECT_EQ(data.FieldByName(QStringLiteral("DATA_CONFERENCIA"))->Value().toDateTime().date(), QDate(2026, 12, 15));
}

} // namespace
