// The listing of any grid over a real query, read back from real PDFs and
// rendered pages.
#include "PdfProbe.h"
#include "Rotinas.h"
#include "RpDevices.h"
#include "TDBGrid.h"
#include "TDataSetModel.h"
#include "TDataSource.h"
#include "TDatabase.h"
#include "TQuery.h"
#include "TRpPreview.h"
#include "TRpViewer.h"
#include "TSpeedButton.h"
#include "TcxGridDBBandedTableView.h"
#include "TcxGridDBTableView.h"
#include "ModuleFixture.h"
#include "U_Listagem5.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The demo's recent gaugings of every company (keys 1 .. 200; company 1's
// older history lies below) with their plates: 200 rows, a text, a number, a
// date and a number with a decimal.
const char *kGaugings = R"(SELECT T.ID_EQUIPAMENTO_CTL_TEMPERATURA "Código",
       E.NUMERO_PLACA "Placa",
       T.NOME_MOTORISTA "Motorista",
       T.DATA_CONFERENCIA "Data",
       T.TEMPERATURA_VEICULO "Temperatura"
  FROM VERAN_FRO.EQUIPAMENTO_CTL_TEMPERATURA T, VERAN_FRO.EQUIPAMENTO E
 WHERE E.CODIGO_EQUIPAMENTO = T.CODIGO_EQUIPAMENTO
   AND T.ID_EQUIPAMENTO_CTL_TEMPERATURA BETWEEN 1 AND :ultimo
 ORDER BY T.ID_EQUIPAMENTO_CTL_TEMPERATURA)";

// Picks the kind of control a listing is built from; list() branches on it, and the tests compare
// what each kind prints differently, such as hidden columns and alignment.
enum class Source { Grid, TableView, BandedView };
// Gives a label for failure messages; any value that is neither Grid nor TableView reads as
// "banded view".
const char *nameOf(Source s)
{
    return s == Source::Grid ? "data grid" : s == Source::TableView ? "table view" : "banded view";
}

// One column to build: the dataset field, the caption, the width in pixels and whether it starts
// hidden. The grid branch of list() uses only field, width and hidden; title reaches only the
// views.
struct Column {
    const char *field;
    const char *title;
    int width;
    bool hidden = false;
};

class ListagemTest : public ModuleFixture {
protected:
    // Google Test runs SetUpTestSuite before it builds any fixture, so the shared database is
    // already set when it is handed to ModuleFixture here.
    ListagemTest() : ModuleFixture(db) {}
    // A single database serves every test in the suite, so state set in it persists between tests;
    // SetUp sets company 1 again each time, after the logo test switches to company 2.
    static void SetUpTestSuite() { db = new TestDatabase(QStringLiteral("listagem")); }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }

    void SetUp() override
    {
        app->OnException = nullptr; // an error is a box too, as the user sees it
        db->Exec(QStringLiteral("select veran.pkg_veran__set_empresa(1)")); // the company with a logo
        query.DatabaseName = QStringLiteral("Data_Base");
        query.SQL().SetText(QString::fromUtf8(kGaugings));
        // Binding :ultimo to 200 limits the query to keys 1 .. 200, the 200 rows that the page and
        // key checks count on.
        query.ParamByName(QStringLiteral("ultimo")).SetAsFloat(200);
        query.Open();
        // The views read the query through this data source, while the grid's model is given the
        // query directly.
        source.SetDataSet(&query);
        // Each test starts from a new report form; tests that build more than one listing delete
        // and recreate it first, so nothing from an earlier list() carries over.
        F_Listagem5 = new TF_Listagem5(Application());
    }
    void TearDown() override
    {
        // The form holds the query as its DataSet, so it is deleted before the controls it was
        // built from and before the query is closed.
        delete F_Listagem5;
        F_Listagem5 = nullptr;
        views.clear();
        grid.reset();
        query.Close();
    }

    // Builds the grid or view with these columns and lists it.
    void list(Source source_, const std::vector<Column> &columns, bool withData = true)
    {
        switch (source_) {
        case Source::Grid: {
            grid = std::make_unique<TDBGrid>();
            auto *model = new TDataSetModel(grid.get());
            // Without data the model still gets its field names but no dataset; the empty-listing
            // test expects the report's DataSet to stay null in this case.
            if (withData)
                model->SetDataSet(&query);
            QStringList fields;
            for (const Column &c : columns)
                fields << QString::fromUtf8(c.field);
            // The field names give the model its columns in the order of the specs, so column
            // index i below refers to columns[i].
            model->SetFieldNames(fields);
            grid->setModel(model);
            for (int i = 0; i < int(columns.size()); ++i) {
                grid->setColumnWidth(i, columns[i].width);
                grid->setColumnHidden(i, columns[i].hidden);
            }
            F_Listagem5->CriaRelatorio(grid.get());
            break;
        }
        case Source::TableView:
        case Source::BandedView: {
            // The banded view is created as its own type but held through the table view type, so
            // one vector can own both kinds.
            std::unique_ptr<TcxGridDBTableView> view;
            if (source_ == Source::TableView)
                view = std::make_unique<TcxGridDBTableView>();
            else
                view = std::make_unique<TcxGridDBBandedTableView>();
            if (withData)
                view->DataController().SetDataSource(&source);
            for (const Column &c : columns) {
                // For a banded view the call goes through the banded type, so that type's own
                // CreateColumn is the one used.
                TcxGridDBColumn *col = source_ == Source::TableView
                                           ? view->CreateColumn()
                                           : static_cast<TcxGridDBBandedTableView *>(view.get())->CreateColumn();
                col->SetFieldName(QString::fromUtf8(c.field));
                col->SetCaption(QString::fromUtf8(c.title));
                col->SetWidth(c.width);
                col->SetVisible(!c.hidden);
            }
            // The report overload is picked by static type, so the banded view is cast back to
            // reach its own CriaRelatorio.
            if (source_ == Source::TableView)
                F_Listagem5->CriaRelatorio(view.get());
            else
                F_Listagem5->CriaRelatorio(static_cast<TcxGridDBBandedTableView *>(view.get()));
            // The view is kept in views until TearDown, so it outlives this function just as grid
            // does.
            views.push_back(std::move(view));
            break;
        }
        }
        // The caption is set after the report is built; the PDF checks look for this title on
        // every page.
        F_Listagem5->QRLabel1->Caption = QStringLiteral("Listagem Aferições");
    }

    // Prepare() builds the report and SavePdf writes it into the temporary directory; with the
    // default name each call overwrites the previous file.
    QString pdf(const QString &name = QStringLiteral("listagem.pdf"))
    {
        const QString path = dir.filePath(name);
        Rp::SavePdf(*F_Listagem5->Prepare(), path);
        return path;
    }

    // Reads the header band's items as labels, in band order, which is left to right in these
    // tests.
    QStringList titles() const
    {
        QStringList t;
        for (TRpItem *item : F_Listagem5->ColumnHeaderBand1->Items())
            t << static_cast<TRpLabel *>(item)->Caption;
        return t;
    }

    // title(i) and value(i) are taken as the same column, so the tests need the header and detail
    // bands to hold one item per printed column in the same order.
    TRpLabel *title(int i) const { return static_cast<TRpLabel *>(F_Listagem5->ColumnHeaderBand1->Items().at(i)); }
    TRpDBText *value(int i) const { return static_cast<TRpDBText *>(F_Listagem5->DetailBand1->Items().at(i)); }

    static TestDatabase *db;
    TQuery query;
    TDataSource source;
    std::unique_ptr<TDBGrid> grid;
    std::vector<std::unique_ptr<TcxGridDBTableView>> views;
    QTemporaryDir dir;
};

TestDatabase *ListagemTest::db = nullptr;

// Widths 80, 100, 200, 120 and 90 with 10-pixel gaps put the columns at 1, 91, 201, 411 and 541,
// which the first test checks.
const std::vector<Column> kFiveColumns = {
    {"Código", "Código", 80},           {"Placa", "Placa", 100}, {"Motorista", "Motorista", 200}, {"Data", "Data", 120},
    {"Temperatura", "Temperatura", 90},
};

TEST_F(ListagemTest, ColumnsThatFitPrintInPortraitWithTheFooterAtItsPlaces)
{
    list(Source::Grid, kFiveColumns);
    EXPECT_FALSE(F_Listagem5->Page.Landscape());
    EXPECT_EQ(F_Listagem5->DataSet, &query);

    // Left to right from 1, 10 pixels apart; values under their titles, bold titles.
    const int lefts[] = {1, 91, 201, 411, 541};
    // This is an ASSERT so that the index loop below never runs over a band with the wrong items.
    ASSERT_EQ(titles(), (QStringList{"Código", "Placa", "Motorista", "Data", "Temperatura"}));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(title(i)->LeftPx(), lefts[i]) << i;
        EXPECT_EQ(title(i)->WidthPx(), kFiveColumns[i].width) << i;
        EXPECT_TRUE(title(i)->Font.bold());
        EXPECT_FALSE(title(i)->AutoSize);
        EXPECT_EQ(value(i)->LeftPx(), lefts[i]);
        EXPECT_EQ(value(i)->WidthPx(), kFiveColumns[i].width);
        EXPECT_EQ(value(i)->DataField, QString::fromUtf8(kFiveColumns[i].field));
        EXPECT_EQ(value(i)->DataSet, &query);
    }
    EXPECT_EQ(F_Listagem5->ColumnHeaderBand1->Color, QColor(0xC0, 0xC0, 0xC0));
    // These are the portrait footer positions; the landscape test expects each of them moved right
    // by 328 pixels.
    EXPECT_EQ(F_Listagem5->QRLabel5->LeftPx(), 393);
    EXPECT_EQ(F_Listagem5->QRSysData1->LeftPx(), 451);
    EXPECT_EQ(F_Listagem5->QRLabel6->LeftPx(), 624);

    const QString file = pdf();
    const QSizeF size = PdfProbe::PageSize(file);
    EXPECT_LT(size.width(), size.height()) << "portrait";
    const int pages = PdfProbe::Pages(file);
    EXPECT_GE(pages, 4) << "200 rows of 17 pixels";
    for (int p = 1; p <= pages; ++p) {
        const QString text = PdfProbe::Text(file, p);
        // Each page must repeat the title, the company line, the footer labels and the column
        // titles, not only the first.
        for (const char *expected : {"Listagem Aferições", "VERAN - Sistemas Corporativos",
                                     "Emissão:", "Página:", "Código", "Placa", "Motorista", "Temperatura"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << "page " << p << ": " << expected;
    }
    // Every row once: the keys 1 .. 200 in order over the pages.
    QList<int> keys;
    const auto words = PdfProbe::Words(file);
    // The key column spans 1 .. 81 pixels, so right-aligned keys end 10 mm plus 81 pixels from the
    // page's left edge, in points. Words ending within 1.5 pt of that are taken as keys, and
    // toInt() > 0 drops text such as "Código", which converts to 0.
    const double keyRight = (10 + Rp::PxToMm(1 + 80)) * PdfProbe::kPtPerMm;
    for (const PdfProbe::Word &w : words)
        if (std::abs(w.xMax - keyRight) < 1.5 && w.text.toInt() > 0)
            keys << w.text.toInt();
    QList<int> expected;
    for (int k = 1; k <= 200; ++k)
        expected << k;
    // The list must be exactly 1 .. 200 in order: a row lost or printed twice at a page break
    // would show here.
    EXPECT_EQ(keys, expected) << "the numeric key is right-aligned in its column on every row";
    // No message box may have been raised while the listing was built and printed.
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ListagemTest, OverflowTurnsLandscapeOnceAndDropsWhatStillDoesNotFit)
{
    // 1, 211, 421 fit portrait; 631 + 200 overflows it: landscape (band 1047).
    // Then 841 + 300 overflows even landscape and is left out, while the
    // narrower column after it, at 841 + 150, fits.
    list(Source::TableView, {{"Código", "Código", 200},
                             {"Placa", "Placa", 200},
                             {"Motorista", "Motorista", 200},
                             {"Data", "Data", 200},
                             {"Temperatura", "Largona", 300},
                             {"Placa", "Estreita", 150}});
    EXPECT_TRUE(F_Listagem5->Page.Landscape());
    // 1047 pixels is the landscape band width, the one that 841 + 150 still fits inside and 841 +
    // 300 does not.
    EXPECT_EQ(F_Listagem5->DetailBand1->WidthPx(), 1047);
    EXPECT_EQ(titles(), (QStringList{"Código", "Placa", "Motorista", "Data", "Estreita"}));
    // The detail band also holds five items, so the dropped column is missing from the values as
    // well as from the titles.
    EXPECT_EQ(F_Listagem5->DetailBand1->Items().size(), 5u);
    // The narrower column takes the place, 841, that the dropped one would have had.
    EXPECT_EQ(title(4)->LeftPx(), 841);
    EXPECT_EQ(value(4)->LeftPx(), 841);
    // 393 + 328 = 721, the offset at which "Emissão:" is found in the PDF below.
    EXPECT_EQ(F_Listagem5->QRLabel5->LeftPx(), 393 + 328);
    EXPECT_EQ(F_Listagem5->QRSysData1->LeftPx(), 451 + 328);
    EXPECT_EQ(F_Listagem5->QRLabel6->LeftPx(), 624 + 328);

    const QString file = pdf();
    const QSizeF size = PdfProbe::PageSize(file);
    // These are A4 in points, 297 by 210 mm, lying on its side.
    EXPECT_NEAR(size.width(), 841.89, 0.5);
    EXPECT_NEAR(size.height(), 595.28, 0.5);
    const QString first = PdfProbe::Text(file, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("Estreita")));
    EXPECT_FALSE(first.contains(QStringLiteral("Largona")));
    // The footer moved with the page: "Emissão:" starts 721 pixels into the band.
    const auto words = PdfProbe::Words(file);
    const PdfProbe::Word *emissao = PdfProbe::Find(words, QStringLiteral("Emissão:"), 1);
    ASSERT_TRUE(emissao);
    // The expected x is the 10 mm left margin plus 721 pixels, converted to points.
    EXPECT_NEAR(emissao->xMin, (10 + Rp::PxToMm(721)) * PdfProbe::kPtPerMm, 1.5);
    // The page number is still flush with the landscape band's right edge.
    const PdfProbe::Word *pagina = PdfProbe::Find(words, QStringLiteral("Página:"), 1);
    ASSERT_TRUE(pagina);
    // The rightmost word on the same line as "Página:" (top within 1 pt) is the page number; it
    // must end at 297 - 10 mm, the right margin of the landscape page.
    double lastRight = 0;
    for (const PdfProbe::Word &w : words)
        if (w.page == 1 && std::abs(w.yMin - pagina->yMin) < 1)
            lastRight = std::max(lastRight, w.xMax);
    EXPECT_NEAR(lastRight, (297 - 10) * PdfProbe::kPtPerMm, 1.5);
}

TEST_F(ListagemTest, WithoutADatasetOnlyHeaderAndFooterPrint)
{
    for (Source s : {Source::Grid, Source::TableView, Source::BandedView}) {
        // The form is rebuilt for each source so that the bands do not keep items from the
        // previous loop pass.
        delete F_Listagem5;
        F_Listagem5 = new TF_Listagem5(Application());
        list(s, kFiveColumns, /*withData=*/false);
        EXPECT_EQ(F_Listagem5->DataSet, nullptr) << nameOf(s);
        // With no dataset, no column items are created at all: no titles and no value fields.
        EXPECT_TRUE(F_Listagem5->ColumnHeaderBand1->Items().empty()) << nameOf(s);
        EXPECT_TRUE(F_Listagem5->DetailBand1->Items().empty()) << nameOf(s);
        const QString file = pdf();
        // There are no detail rows, so one page holds the header and the footer.
        EXPECT_EQ(PdfProbe::Pages(file), 1) << nameOf(s);
        const QString text = PdfProbe::Text(file);
        EXPECT_TRUE(text.contains(QStringLiteral("Listagem Aferições"))) << nameOf(s);
        EXPECT_TRUE(text.contains(QStringLiteral("VERAN - Sistemas Corporativos"))) << nameOf(s);
        // The absence of "Placa" shows that no column title printed.
        EXPECT_FALSE(text.contains(QStringLiteral("Placa"))) << nameOf(s);
    }
}

TEST_F(ListagemTest, HiddenColumnsPrintFromGridAndTableViewButNotFromBandedView)
{
    // The hidden column sits in the middle, so the titles show whether it was skipped or kept in
    // its place.
    const std::vector<Column> columns = {{"Código", "Código", 80},
                                         {"Placa", "Placa", 130, /*hidden=*/true},
                                         {"Motorista", "Motorista", 200}};
    const struct {
        Source source;
        QStringList titles;
    } cases[] = {
        {Source::Grid, {"Código", "Placa", "Motorista"}},
        {Source::TableView, {"Código", "Placa", "Motorista"}},
        {Source::BandedView, {"Código", "Motorista"}},
    };
    for (const auto &c : cases) {
        delete F_Listagem5;
        F_Listagem5 = new TF_Listagem5(Application());
        list(c.source, columns);
        EXPECT_EQ(titles(), c.titles) << nameOf(c.source);
        // A hidden column of a data grid keeps its designed width.
        if (c.source != Source::BandedView) {
            // Index 1 is "Placa" only where the hidden column printed; in the banded view index 1
            // is "Motorista", so that case is skipped.
            EXPECT_EQ(title(1)->WidthPx(), 130) << nameOf(c.source);
        }
        const QString text = PdfProbe::Text(pdf(), 1);
        EXPECT_EQ(text.contains(QStringLiteral("Placa")), c.titles.contains(QStringLiteral("Placa")))
            << nameOf(c.source);
        // The plate of the record the query is currently on appears in the text only where the
        // hidden column printed.
        const QString plate = query.FieldByName(QStringLiteral("Placa"))->AsString();
        EXPECT_EQ(text.contains(plate), c.titles.contains(QStringLiteral("Placa"))) << nameOf(c.source);
    }
}

TEST_F(ListagemTest, TextsAndDatesAreRightAlignedOnlyFromTheViews)
{
    const struct {
        Source source;
        bool text, number, date;
    } cases[] = {
        {Source::Grid, false, true, false},
        {Source::TableView, true, true, true},
        {Source::BandedView, true, true, true},
    };
    // Maps the expected flag to right or left alignment for the table of cases.
    const auto right = [](bool r) { return r ? TRpAlignment::taRightJustify : TRpAlignment::taLeftJustify; };
    for (const auto &c : cases) {
        delete F_Listagem5;
        F_Listagem5 = new TF_Listagem5(Application());
        // The last two have no field: none named, or one the dataset does not have.
        list(c.source, {{"Placa", "Placa", 150},
                        {"Código", "Código", 80},
                        {"Data", "Data", 160},
                        {"", "Sem campo", 100},
                        {"Inexistente", "Fora", 60}});
        // A column with no field, or with a field the dataset lacks, is expected to be
        // left-aligned in every source.
        const TRpAlignment expected[] = {right(c.text), right(c.number), right(c.date), TRpAlignment::taLeftJustify,
                                         TRpAlignment::taLeftJustify};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(title(i)->Alignment, expected[i]) << nameOf(c.source) << " column " << i;
            EXPECT_EQ(value(i)->Alignment, expected[i]) << nameOf(c.source) << " column " << i;
        }
        // On paper: the first row's plate ends at its column's right edge, or starts at its left.
        const QString plate = [&] {
            // Moving to the first record gives the plate of the row printed first on page 1.
            query.First();
            return query.FieldByName(QStringLiteral("Placa"))->AsString();
        }();
        const auto words = PdfProbe::Words(pdf());
        const PdfProbe::Word *w = PdfProbe::Find(words, plate, 1);
        ASSERT_TRUE(w) << nameOf(c.source);
        // The columns without a field print their titles and nothing under them.
        const double left = (10 + Rp::PxToMm(421)) * PdfProbe::kPtPerMm;
        const double right = (10 + Rp::PxToMm(591)) * PdfProbe::kPtPerMm;
        // The search is done by the printed caption because a grid shows "Inexistente" here while
        // the views show "Fora"; this word's bottom is the top of the area checked below.
        const PdfProbe::Word *fora = PdfProbe::Find(words, title(4)->Caption, 1); // a grid titles it by its field
        ASSERT_TRUE(fora) << nameOf(c.source);
        // The footer's top is the page height less the 10 mm margin and the 33-pixel footer,
        // measured from the top in points.
        const double footer = (297 - 10 - Rp::PxToMm(33)) * PdfProbe::kPtPerMm;
        int under = 0;
        for (const PdfProbe::Word &word : words)
            under += word.page == 1 && word.yMin > fora->yMax && word.yMax < footer && word.xMax > left
                     && word.xMin < right;
        EXPECT_EQ(under, 0) << nameOf(c.source);
        // A right-aligned plate ends at the column's right edge, 1 + 150 pixels; a left-aligned
        // one starts at 1 pixel.
        if (c.text)
            EXPECT_NEAR(w->xMax, (10 + Rp::PxToMm(1 + 150)) * PdfProbe::kPtPerMm, 1.5) << nameOf(c.source);
        else
            EXPECT_NEAR(w->xMin, (10 + Rp::PxToMm(1)) * PdfProbe::kPtPerMm, 1.5) << nameOf(c.source);
    }
}

// ---------------------------------------------------------------- the logo

TEST_F(ListagemTest, TheLogoIsReadOncePerReportAndACompanyWithoutOnePrintsSilently)
{
    int reads = 0;
    list(Source::Grid, kFiveColumns);
    // The reader is replaced after list() but before Prepare(), so it counts every read while
    // still returning the real logo.
    F_Listagem5->LeLogotipo = [&] {
        ++reads;
        return LogotipoEmpresa();
    };
    // Prepare() runs twice and the first result is kept; reads must still be 1 after both runs and
    // across several pages.
    const auto first = F_Listagem5->Prepare();
    F_Listagem5->Prepare();
    // At least two pages are required, so the count of one read covers more than one page.
    ASSERT_GE(first->PageCount(), 2);
    EXPECT_EQ(reads, 1) << "once per report, not per page or per run";
    EXPECT_FALSE(F_Listagem5->QRImage1->Picture.isNull());

    // A logo box, 145 x 61 design pixels from (4, 2): the stretched logo fills it.
    const auto logoInk = [](const QImage &page) {
        int ink = 0;
        // The page image's width stands for the 210 mm of A4 portrait. The rectangle runs from 8
        // to 145 pixels across and from 6 to 58 pixels down, inside the logo box, so only the
        // logo's ink is counted.
        const double k = page.width() / 210.0; // pixels a millimetre
        for (int y = qRound((10 + Rp::PxToMm(6)) * k); y < qRound((10 + Rp::PxToMm(58)) * k); ++y)
            for (int x = qRound((10 + Rp::PxToMm(8)) * k); x < qRound((10 + Rp::PxToMm(145)) * k); ++x)
                ink += page.pixelColor(x, y) != QColor(Qt::white);
        return ink;
    };
    // Index 1 is the second page, since index 0 is rendered as the first page further down, so
    // this shows the logo is printed beyond page one.
    EXPECT_GT(logoInk(first->RenderPage(1, 96)), 1000) << "the logo prints on every page";

    // Company 2 has no logo: the report prints without one, and nobody is told.
    db->Exec(QStringLiteral("select veran.pkg_veran__set_empresa(2)"));
    delete F_Listagem5;
    F_Listagem5 = new TF_Listagem5(Application());
    list(Source::Grid, kFiveColumns);
    const auto without = F_Listagem5->Prepare();
    EXPECT_TRUE(F_Listagem5->QRImage1->Picture.isNull());
    // When no logo is found, the image's Tag is expected to be 1.
    EXPECT_EQ(F_Listagem5->QRImage1->Tag, 1);
    EXPECT_EQ(logoInk(without->RenderPage(0, 96)), 0);
    EXPECT_TRUE(messages.isEmpty());

    // A failing read is swallowed the same way.
    delete F_Listagem5;
    F_Listagem5 = new TF_Listagem5(Application());
    list(Source::Grid, kFiveColumns);
    // A reader that throws must not stop Prepare(), and the image stays empty.
    F_Listagem5->LeLogotipo = []() -> QImage { throw std::runtime_error("sem conexão"); };
    EXPECT_NO_THROW(F_Listagem5->Prepare());
    EXPECT_TRUE(F_Listagem5->QRImage1->Picture.isNull());
}

// ---------------------------------------------------------------- the whole road

TEST_F(ListagemTest, AMultiPageListingPreviewsPagesZoomsAndSavesAsPdf)
{
    // The hooks are global; they are copied here and written back at the end, so the file name
    // override does not stay on for other tests.
    const Rp::TDeviceHooks saved = Rp::DeviceHooks();
    const QString saveAs = dir.filePath(QStringLiteral("salvo"));
    // The save dialog is replaced by a name without an extension; the file read back below has
    // ".pdf" added to it.
    Rp::DeviceHooks().PdfFileName = [&](QWidget *, const QString &) { return saveAs; };
    list(Source::Grid, kFiveColumns);
    // The body height is 297 mm less 20 mm of margins and the 66 + 20 + 33 pixels of header,
    // column band and footer. Dividing it by the 17-pixel row and truncating gives whole rows per
    // page.
    const int rowsPerPage = int((297 - 20 - Rp::PxToMm(66 + 20 + 33)) / Rp::PxToMm(17));

    bool shown = false;
    // The test needs Preview() to run its own event loop until the window closes; the zero timer
    // fires inside that loop, and shown must be true once Preview() returns.
    QTimer::singleShot(0, [&] {
        TRpPreviewWindow *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TRpPreviewWindow *>(w); p && p->isVisible())
                window = p;
        // If no preview window is visible, shown stays false and the ASSERT after Preview() fails.
        if (!window)
            return;
        shown = true;
        EXPECT_EQ(window->Caption(), QStringLiteral("Visualização"));
        EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
        TRpViewer *viewer = window->Viewer;
        EXPECT_EQ(viewer->ZoomSetting(), TRpZoomSetting::zsWholePage) << "zoomed to fit";
        // This is a ceiling division: 200 rows need ceil(200 / rowsPerPage) pages.
        EXPECT_EQ(viewer->PageCount(), (200 + rowsPerPage - 1) / rowsPerPage);
        QTest::mouseClick(window->B_Ultima, Qt::LeftButton);
        // AbsolutePageNo counts from 1 here, so the last page equals PageCount().
        EXPECT_EQ(viewer->AbsolutePageNo(), viewer->PageCount());
        QTest::mouseClick(window->B_Anterior, Qt::LeftButton);
        EXPECT_EQ(viewer->AbsolutePageNo(), viewer->PageCount() - 1);
        QTest::mouseClick(window->B_LarguraPagina, Qt::LeftButton);
        EXPECT_EQ(viewer->ZoomSetting(), TRpZoomSetting::zsPageWidth);
        QTest::mouseClick(window->B_TamanhoNormal, Qt::LeftButton);
        EXPECT_EQ(viewer->ZoomPercentage(), 100);
        QTest::mouseClick(window->B_SalvarPdf, Qt::LeftButton);
        QTest::mouseClick(window->B_Fechar, Qt::LeftButton);
        // If the close button left the window open, it is closed directly so that Preview() can
        // return.
        if (window->isVisible())
            window->Close();
    });
    F_Listagem5->Preview();
    ASSERT_TRUE(shown);

    const QString file = saveAs + QStringLiteral(".pdf");
    const int pages = PdfProbe::Pages(file);
    EXPECT_EQ(pages, (200 + rowsPerPage - 1) / rowsPerPage);
    EXPECT_LT(PdfProbe::PageSize(file).width(), PdfProbe::PageSize(file).height());
    const QString last = PdfProbe::Text(file, pages);
    // The word boundary after the number stops a larger number that begins with the same digits
    // from matching.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Página:\\s+%1\\b").arg(pages)).match(last).hasMatch())
        << qPrintable(last);
    // The key 200 must print on the last page, so the final row is not lost.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\b200\\b")).match(last).hasMatch());

    // The first page as an image: logo, title, column band and footer where they belong.
    const QImage page = F_Listagem5->Prepared()->RenderPage(0, 96);
    // Setting LISTAGEM_PNG saves the rendered page to that path for a look by eye.
    const QString png = qEnvironmentVariable("LISTAGEM_PNG");
    if (!png.isEmpty())
        page.save(png);
    // Counts matching pixels in the rectangle; QRect's right and bottom are inclusive, so the
    // loops cover exactly width by height pixels.
    const auto count = [&](QRect area, const std::function<bool(QColor)> &wanted) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += wanted(page.pixelColor(x, y));
        return n;
    };
    const int m = qRound(10 / 25.4 * 96); // the 10 mm margin in pixels
    const auto dark = [](QColor c) { return c.lightness() < 100; };
    const auto notWhite = [](QColor c) { return c != QColor(Qt::white); };
    // m is round(37.8) = 38, and offsets from it are design pixels, since the page is rendered at
    // 96 dpi.
    EXPECT_GT(count(QRect(m + 10, m + 6, 130, 50), notWhite), 2000) << "logo";
    EXPECT_GT(count(QRect(m + 500, m + 40, 218, 25), dark), 50) << "title, at the right";
    // The column band starts 66 pixels below the top margin and is filled silver.
    EXPECT_GT(count(QRect(m + 1, m + 66 + 1, 716, 18), [](QColor c) { return c == QColor(0xC0, 0xC0, 0xC0); }), 5000)
        << "silver column band";
    // The footer's top edge lies 33 pixels above the bottom margin; three rows around it must hold
    // the frame line.
    const int footerTop = page.height() - m - 33;
    EXPECT_GT(count(QRect(m, footerTop - 1, 718, 3), [](QColor c) { return c.lightness() < 200; }), 600)
        << "the footer's frame line";
    EXPECT_GT(count(QRect(m, footerTop + 4, 250, 14), dark), 50) << "the product line";
    // Puts back the device hooks copied at the start of the test.
    Rp::DeviceHooks() = saved;
}

} // namespace
