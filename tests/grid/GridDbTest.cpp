// The grid stand-ins over real queries: rows fetched in batches as the view
// scrolls, the current row and the current record kept together, the data
// radio group's edit round trip to the database, and a rendered gauging list.
#include "TDatabase.h"
#include "TDataSource.h"
#include "TImageList.h"
#include "TQuery.h"
#include "TUpdateSQL.h"
#include "TcxGridDBBandedTableView.h"
#include "TcxRadioGroup.h"
#include "ModuleFixture.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The database is created once for the whole suite in SetUpTestSuite, which runs before any test
// object is built, so the constructor passes the already-made pointer to ModuleFixture.
class GridDbTest : public ModuleFixture {
protected:
    GridDbTest() : ModuleFixture(db) {}
    static void SetUpTestSuite() { db = new TestDatabase(QStringLiteral("grid")); }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void TearDown() override
    {
        // The view is destroyed first, then the query it reads through source. A transaction still
        // open at the end is rolled back, so the shared database goes back to its previous state
        // for the next test.
        view.reset();
        query.reset();
        if (database->InTransaction())
            database->Rollback();
    }

    // Each call replaces the previous query. The data source is pointed at the new one before
    // Open, so views attached to source see it being opened.
    TQuery &openQuery(const QString &sql)
    {
        query = std::make_unique<TQuery>();
        query->DatabaseName = QStringLiteral("Data_Base");
        query->SQL().SetText(sql);
        source.SetDataSet(query.get());
        query->Open();
        return *query;
    }

    // A view with one column per field name, shown.
    TcxGridDBTableView &showView(const QStringList &fields, int width = 600, int height = 300)
    {
        view = std::make_unique<TcxGridDBTableView>();
        view->DataController().SetDataSource(&source);
        for (const QString &f : fields)
            view->CreateColumn()->SetFieldName(f);
        view->resize(width, height);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // Lets the first fetch and paint run before the test checks the counts.
        QApplication::processEvents();
        return *view;
    }

    TDataSetModel *model() const { return view->DataController().Model(); }

    void scrollToEnd()
    {
        // Moving the scrollbar to its maximum makes the view ask for more rows. The first test
        // shows that each call reads exactly one more batch.
        QScrollBar *bar = view->Site()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QApplication::processEvents();
    }

    static TestDatabase *db;
    // The single data source of each test. Views and the radio group attach to it, and openQuery
    // or reopen point it at the current query.
    TDataSource source;
    std::unique_ptr<TQuery> query;
    std::unique_ptr<TcxGridDBTableView> view;
};

TestDatabase *GridDbTest::db = nullptr;

// Ten thousand rows numbered from 1 by the PostgreSQL generate_series, so row index n holds codigo
// n+1 and nome "item n+1". The tests ask for the fields in upper case.
const QString kTenThousand = QStringLiteral(
    "select g as codigo, 'item ' || g as nome, date '2026-01-01' + g as dia, g / 4.0 as valor "
    "from generate_series(1, 10000) g order by g");

TEST_F(GridDbTest, ALargeQueryIsReadInBatchesAsTheViewScrolls)
{
    TQuery &q = openQuery(kTenThousand);
    showView({QStringLiteral("CODIGO"), QStringLiteral("NOME")});
    EXPECT_FALSE(q.AllFetched());
    EXPECT_EQ(q.FetchedCount(), TQuery::kFetchBatch) << "showing the view read no more than the first batch";
    EXPECT_EQ(model()->rowCount(), q.FetchedCount());

    scrollToEnd();
    EXPECT_EQ(q.FetchedCount(), 2 * TQuery::kFetchBatch);
    EXPECT_EQ(model()->rowCount(), q.FetchedCount());
    // Row index 150 is the 151st row; it lies in the second batch, which the scroll above has just
    // fetched.
    EXPECT_EQ(model()->data(model()->index(150, 1)).toString(), QStringLiteral("item 151"));

    // At most 200 scrolls, each reading one batch, until the whole result is in. Then all 10000
    // rows are in the model and the last one has codigo 10000.
    for (int i = 0; i < 200 && !q.AllFetched(); ++i)
        scrollToEnd();
    EXPECT_TRUE(q.AllFetched());
    EXPECT_EQ(model()->rowCount(), 10000);
    EXPECT_EQ(model()->data(model()->index(9999, 0)).toString(), QStringLiteral("10000"));
}

TEST_F(GridDbTest, CurrentRowAndCurrentRecordMoveTogether)
{
    TQuery &q = openQuery(kTenThousand);
    TcxGridDBTableView &v = showView({QStringLiteral("CODIGO"), QStringLiteral("NOME")});
    EXPECT_EQ(v.Site()->currentIndex().row(), 0);

    // view -> dataset: keys and clicks
    v.Site()->setFocus();
    // RecNo counts from 1 and the view starts at row 0, so two Down presses reach row 2, which is
    // record 3. The click on row index 5 makes it record 6, "item 6".
    QTest::keyClick(v.Site(), Qt::Key_Down);
    QTest::keyClick(v.Site(), Qt::Key_Down);
    EXPECT_EQ(q.RecNo(), 3);
    const QRect sixth = v.Site()->visualRect(model()->index(5, 1));
    QTest::mouseClick(v.Site()->viewport(), Qt::LeftButton, {}, sixth.center());
    EXPECT_EQ(q.RecNo(), 6);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("item 6"));

    // dataset -> view, also to a record beyond the rows fetched so far
    q.SetRecNo(250);
    // Record 250 is view row 249. The model must have fetched at least 250 rows to show it, but
    // not the whole result.
    EXPECT_EQ(v.Site()->currentIndex().row(), 249);
    EXPECT_GE(model()->rowCount(), 250);
    EXPECT_EQ(v.Site()->currentIndex().column(), 1) << "the focused column stays";
    q.Next();
    EXPECT_EQ(v.Site()->currentIndex().row(), 250);
    EXPECT_EQ(model()->data(v.Site()->currentIndex()).toString(), QStringLiteral("item 251"));
    EXPECT_FALSE(q.AllFetched());

    // reopening starts again at the first row
    q.Close();
    // Closing empties the model. Reopening fetches only the first batch again and puts the current
    // row back at 0.
    EXPECT_EQ(model()->rowCount(), 0);
    q.Open();
    EXPECT_EQ(model()->rowCount(), TQuery::kFetchBatch);
    EXPECT_EQ(v.Site()->currentIndex().row(), 0);
}

TEST_F(GridDbTest, CellsShowTextInTheModulesFormats)
{
    openQuery(QStringLiteral("select date '2026-12-15' as dia, 1234.5 as valor, cast(null as varchar(10)) as nada"));
    showView({QStringLiteral("DIA"), QStringLiteral("VALOR"), QStringLiteral("NADA"), QStringLiteral("NAO_EXISTE")});
    // Dates show as day/month/year and numbers use the comma as decimal separator with right
    // alignment. A null value shows as an empty string, and a column whose field does not exist
    // gives an invalid value.
    EXPECT_EQ(model()->data(model()->index(0, 0)).toString(), QStringLiteral("15/12/2026"));
    EXPECT_EQ(model()->data(model()->index(0, 1)).toString(), QStringLiteral("1234,5"));
    EXPECT_EQ(model()->data(model()->index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
    EXPECT_EQ(model()->data(model()->index(0, 2)).toString(), QString());
    EXPECT_FALSE(model()->data(model()->index(0, 3)).isValid()) << "a column without its field stays empty";
    query->FieldByName(QStringLiteral("DIA"))->DisplayLabel = QStringLiteral("Dia da aferição");
    EXPECT_EQ(view->Columns(0)->HeaderText(), QStringLiteral("Dia da aferição")) << "no caption: the field's label";
    view->Columns(0)->SetCaption(QStringLiteral("Data"));
    EXPECT_EQ(view->Columns(0)->HeaderText(), QStringLiteral("Data"));
}

TEST_F(GridDbTest, DataRadioGroupEditsTheFieldAndTheDatabaseKeepsIt)
{
    // Picks the lowest id whose tipo_equipamento is 1, so the group starts on "Carreta" and a
    // click on "Truk" is a real change.
    const QString id = db->Scalar(QStringLiteral(
        "select min(id_equipamento_ctl_temperatura) from veran_fro.equipamento_ctl_temperatura where tipo_equipamento = 1"));
    ASSERT_FALSE(id.isEmpty());
    TUpdateSQL update;
    // The modify statement finds the row by its old key value and writes the new type.
    update.ModifySQL.SetText(
        QStringLiteral("update veran_fro.equipamento_ctl_temperatura set tipo_equipamento = :tipo_equipamento "
                       "where id_equipamento_ctl_temperatura = :OLD_id_equipamento_ctl_temperatura"));
    auto reopen = [&] {
        // The old query is destroyed before its replacement is made, so update.DataSet and source
        // are set again each time; otherwise they would still point at the destroyed query.
        query.reset();
        query = std::make_unique<TQuery>();
        query->DatabaseName = QStringLiteral("Data_Base");
        query->SQL().SetText(QStringLiteral(
            "select id_equipamento_ctl_temperatura, tipo_equipamento from veran_fro.equipamento_ctl_temperatura "
            "where id_equipamento_ctl_temperatura = :id"));
        query->ParamByName(QStringLiteral("id")).SetAsFloat(id.toDouble());
        // With cached updates, Post only keeps the change locally; ApplyUpdates runs the modify
        // statement and CommitUpdates then clears the cache.
        query->CachedUpdates = true;
        query->UpdateObject = &update;
        update.DataSet = query.get();
        source.SetDataSet(query.get());
        query->Open();
    };
    reopen();

    TcxDBRadioGroup group;
    group.SetColumns(3);
    // Items pair a caption with a stored value, so ItemIndex is the position of the item whose
    // value matches the field: value 1 is position 1 and value 2 is position 0.
    group.SetItems({{QStringLiteral("Truk"), 2}, {QStringLiteral("Carreta"), 1}, {QStringLiteral("Outros"), 3}});
    group.SetDataSource(&source);
    group.SetDataField(QStringLiteral("TIPO_EQUIPAMENTO"));
    group.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));
    EXPECT_EQ(group.ItemIndex(), 1) << "value 1 is \"Carreta\"";

    // A click on button 0 puts the dataset into edit and writes that item's value, 2, into the
    // field.
    QTest::mouseClick(group.Buttons(0), Qt::LeftButton);
    EXPECT_EQ(query->State(), TDataSetState::dsEdit);
    EXPECT_EQ(query->FieldByName(QStringLiteral("TIPO_EQUIPAMENTO"))->AsInteger(), 2);
    EXPECT_EQ(group.ItemIndex(), 0);
    query->Post();
    query->ApplyUpdates();
    query->CommitUpdates();
    // Read back straight from the database, which shows that the change was written to the row.
    EXPECT_EQ(db->Scalar(QStringLiteral("select tipo_equipamento from veran_fro.equipamento_ctl_temperatura "
                                        "where id_equipamento_ctl_temperatura = ")
                         + id),
              QStringLiteral("2"));

    reopen();
    // Attached again so the group reads the newly opened query.
    group.SetDataSource(&source);
    EXPECT_EQ(group.ItemIndex(), 0) << "read back: \"Truk\"";

    // Read-only: a click changes neither the field nor the choice.
    group.SetReadOnly(true);
    QTest::mouseClick(group.Buttons(2), Qt::LeftButton);
    EXPECT_EQ(query->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_TRUE(group.Buttons(0)->isChecked());

    // A value no item has shows no choice; a closed dataset neither.
    db->Exec(QStringLiteral("update veran_fro.equipamento_ctl_temperatura set tipo_equipamento = 3 "
                            "where id_equipamento_ctl_temperatura = ")
             + id);
    // The row now holds 3 and the items offer only 2 and 1, so no button matches and ItemIndex is
    // -1, as it also is once the dataset is closed.
    group.SetItems({{QStringLiteral("Truk"), 2}, {QStringLiteral("Carreta"), 1}});
    reopen();
    group.SetDataSource(&source);
    EXPECT_EQ(group.ItemIndex(), -1);
    query->Close();
    EXPECT_EQ(group.ItemIndex(), -1);
}

// The gauging list's look on the demo data, written to the build folder.
TEST_F(GridDbTest, RenderedBandedViewShowsBandsHeadersAndIcons)
{
    openQuery(QStringLiteral(
        "select id_equipamento_ctl_temperatura, data_conferencia, codigo_equipamento, tipo_equipamento, "
        "temperatura_veiculo, case when temperatura_veiculo between -25 and 5 then 2 else 0 end as icone_resultado, "
        "codigo_motorista, nome_motorista, sequencial_transportadora "
        "from veran_fro.equipamento_ctl_temperatura order by id_equipamento_ctl_temperatura desc"));

    TcxStyleRepository styles;
    // Each style gets the Tahoma face at 13 pixels. A null text colour leaves the text colour
    // unset, as in the header style.
    auto style = [](const char *background, const char *text) {
        TcxStyle s;
        s.Color = QColor(QLatin1String(background));
        if (text)
            s.TextColor = QColor(QLatin1String(text));
        s.Font = QFont(QStringLiteral("Tahoma"));
        s.Font.setPixelSize(13);
        return s;
    };
    styles.Styles = {{QStringLiteral("cxStyle2"), style("#FFFFFF", "#000000")},
                     {QStringLiteral("cxStyle3"), style("#F1F0ED", "#000000")},
                     {QStringLiteral("cxStyle8"), style("#DEDEBC", nullptr)},
                     {QStringLiteral("cxStyle12"), style("#0A246A", "#FFFFFF")},
                     {QStringLiteral("cxStyle13"), style("#D4D0C8", "#000000")}};
    TcxStyleSheet sheet;
    sheet.Caption = QStringLiteral("Windows Standard");
    // Maps the view's style element names to the named styles above, so bands, captions, alternate
    // rows and the selection each get a known colour that can be counted in the picture.
    sheet.Styles = {{QStringLiteral("Content"), QStringLiteral("cxStyle2")},
                    {QStringLiteral("ContentEven"), QStringLiteral("cxStyle3")},
                    {QStringLiteral("ContentOdd"), QStringLiteral("cxStyle2")},
                    {QStringLiteral("Inactive"), QStringLiteral("cxStyle12")},
                    {QStringLiteral("Selection"), QStringLiteral("cxStyle12")},
                    {QStringLiteral("Header"), QStringLiteral("cxStyle8")},
                    {QStringLiteral("BandHeader"), QStringLiteral("cxStyle13")}};
    styles.StyleSheets[QStringLiteral("Default2")] = sheet;

    // Three solid 16-by-16 images at indexes 0 to 2: red, yellow and a green of (0,160,0). Only
    // values 0 and 2 are mapped to icons below, so the pixel count looks for red and green.
    TImageList icons(16, 16);
    for (const QColor &c : {QColor(Qt::red), QColor(Qt::yellow), QColor(0, 160, 0)}) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(c);
        icons.Add(image);
    }

    auto banded = std::make_unique<TcxGridDBBandedTableView>();
    TcxGridDBBandedTableView &v = *banded;
    // All the setup runs between BeginUpdate and EndUpdate, and the view is shown only after
    // EndUpdate.
    v.BeginUpdate();
    v.DataController().SetDataSource(&source);
    v.OptionsView.ColumnAutoWidth = true;
    v.SetStyleSheet(&styles, QStringLiteral("Default2"));
    const struct {
        const char *caption;
        int width;
    } bands[] = {{"Aferição", 382}, {"Resultado", 199}, {"Motorista", 236}, {"Transporte", 247}};
    for (const auto &b : bands)
        v.AddBand(QString::fromUtf8(b.caption), b.width);
    const struct {
        int band;
        const char *caption;
        const char *field;
        int width;
    } columns[] = {
        {0, "Código", "ID_EQUIPAMENTO_CTL_TEMPERATURA", 49},
        {0, "Data", "DATA_CONFERENCIA", 74},
        {0, "Equipamento", "CODIGO_EQUIPAMENTO", 99},
        {0, "Tipo", "TIPO_EQUIPAMENTO", 80},
        {0, "Temperatura", "TEMPERATURA_VEICULO", 80},
        {1, "..", "ICONE_RESULTADO", 32},
        {2, "Código", "CODIGO_MOTORISTA", 56},
        {2, "Nome", "NOME_MOTORISTA", 181},
        {3, "Código", "SEQUENCIAL_TRANSPORTADORA", 72},
    };
    for (const auto &c : columns) {
        TcxGridDBBandedColumn *column = v.CreateColumn();
        column->SetBandIndex(c.band);
        column->SetCaption(QString::fromUtf8(c.caption));
        column->SetFieldName(QString::fromLatin1(c.field));
        column->SetWidth(c.width);
        column->SetHeaderAlignmentHorz(Qt::AlignHCenter);
    }
    // Column 1 holds DATA_CONFERENCIA and column 5 ICONE_RESULTADO, following the order of the
    // columns table.
    v.Columns(1)->SetPropertiesClass<TcxDateEditProperties>();
    auto *icon = v.Columns(5)->SetPropertiesClass<TcxImageComboBoxProperties>();
    icon->Images = &icons;
    icon->AddItem(0, 0);
    icon->AddItem(2, 2);
    v.EndUpdate();
    v.resize(1000, 420);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    QApplication::processEvents();

    // The picture is saved next to the test executable and read back, so the checks run on the
    // file as it was written.
    const QImage shot = v.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("grid-banded-view.png"));
    ASSERT_TRUE(shot.save(path));
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());

    int bandPixels = 0, headerPixels = 0, evenPixels = 0, iconPixels = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x) {
            // OR-ing with 0xFF000000 forces full alpha, so the pixel compares equal to QColor::rgb
            // values, which are always opaque.
            const QRgb p = saved.pixel(x, y) | 0xFF000000;
            colours.insert(p);
            bandPixels += p == QColor(0xD4, 0xD0, 0xC8).rgb();
            headerPixels += p == QColor(0xDE, 0xDE, 0xBC).rgb();
            evenPixels += p == QColor(0xF1, 0xF0, 0xED).rgb();
            iconPixels += p == QColor(Qt::red).rgb() || p == QColor(0, 160, 0).rgb();
        }
    const int bandRow = v.HeaderRowHeight();
    // The band colour must cover more than the viewport width times the header row height less 6
    // pixel rows, which leaves room for borders and text.
    EXPECT_GT(bandPixels, v.Site()->viewport()->width() * (bandRow - 6)) << "a band row across the view";
    EXPECT_GT(headerPixels, v.Site()->viewport()->width() * (bandRow - 6)) << "a column caption row";
    EXPECT_GT(evenPixels, 1000) << "alternate rows";
    // More red and green pixels than three whole 16-by-16 icons hold, which is 768.
    EXPECT_GT(iconPixels, 16 * 16 * 3) << "result icons";
    // More than 20 distinct colours means text was drawn with shading, not just flat fills.
    EXPECT_GT(colours.size(), 20) << "text drawn, not flat colour";
    // The band row lies above the column captions.
    const QPoint header = v.Header()->viewport()->mapTo(&v, QPoint(0, 0));
    // A pixel 3 pixels inside the first band's rectangle has the band colour, and the pixel one
    // header row lower has the caption colour, so the bands sit above the column captions.
    EXPECT_EQ(saved.pixelColor(header.x() + v.BandRect(0).left() + 3, header.y() + 3), QColor(0xD4, 0xD0, 0xC8));
    EXPECT_EQ(saved.pixelColor(header.x() + 3, header.y() + bandRow + 3), QColor(0xDE, 0xDE, 0xBC));
}

} // namespace
