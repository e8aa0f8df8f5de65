// The banded report engine: layout into pages, items, formats and outputs.
#include "TMemDataSet.h"
#include "PdfProbe.h"
#include "QtPrinters.h"
#include "RpDevices.h"
#include "RpFormat.h"
#include "ModuleFixture.h"
#include "TRpReport.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A report with the four kinds of band over a dataset of numbered rows.
struct ListReport {
    TMemDataSet data;
    TRpReport report;
    // Pointers to the bands that AddBand returned. They are kept so tests can add items or events
    // after construction.
    TRpBand *header, *columns, *detail, *footer;
    TRpDBText *name;
    TRpSystemData *pageOf;

    explicit ListReport(int rows)
    {
        data.Columns = {{QStringLiteral("nome"), TFieldType::ftString}, {QStringLiteral("valor"), TFieldType::ftFloat}};
        for (int i = 1; i <= rows; ++i)
            data.Rows.push_back({QStringLiteral("Linha%1").arg(i, 2, 10, QLatin1Char('0')), i * 1.5});
        data.Open();
        report.DataSet = &data;
        report.Title = QStringLiteral("Lista");
        header = report.AddBand(TRpBandKind::bkPageHeader, QStringLiteral("header"), 10);
        header->Add<TRpLabel>()->Caption = QStringLiteral("Cabeçalho");
        columns = report.AddBand(TRpBandKind::bkColumnHeader, QStringLiteral("columns"), 6);
        columns->Add<TRpLabel>()->Caption = QStringLiteral("Colunas");
        detail = report.AddBand(TRpBandKind::bkDetail, QStringLiteral("detail"), 10);
        name = detail->Add<TRpDBText>(QStringLiteral("name"));
        name->DataSet = &data;
        name->DataField = QStringLiteral("nome");
        name->Width = 40;
        footer = report.AddBand(TRpBandKind::bkPageFooter, QStringLiteral("footer"), 8);
        pageOf = footer->Add<TRpSystemData>(QStringLiteral("pageOf"));
        pageOf->Data = TRpSystemDataKind::sdPageNofM;
        // Page N of M aligned to the band's right edge, so the end of its text stays put whatever
        // its width.
        pageOf->AlignToBand = TRpBandAlign::baRight;
    }
};

// Writes the prepared pages to name inside dir. Calls that keep the default name overwrite the
// earlier file.
QString savePdf(const TRpPreparedReport &pages, const QTemporaryDir &dir, const QString &name = QStringLiteral("r.pdf"))
{
    const QString path = dir.filePath(name);
    Rp::SavePdf(pages, path);
    return path;
}

// Rows named on a page, in order.
QStringList rowsOn(const TRpPreparedReport &pages, int index)
{
    // Keeps only texts that are a whole row name, which leaves out the header, column header and
    // footer texts.
    return pages.PageTexts(index).filter(QRegularExpression(QStringLiteral("^Linha\\d+$")));
}

const TRpDrawCommand *textCommand(const TRpPreparedPage &page, const QString &text)
{
    // First text command whose text matches exactly, or null when the page has none.
    for (const TRpDrawCommand &c : page.commands)
        if (c.kind == TRpDrawCommand::Text && c.text == text)
            return &c;
    return nullptr;
}

// ---------------------------------------------------------------- pagination

TEST(ReportLayout, DetailsFlowOverPagesUnderHeadersAndAboveFooters)
{
    ListReport r(60);
    // Moves the dataset to record 7, so the last check can show that Prepare puts it back.
    r.data.SetRecNo(7);
    const auto pages = r.report.Prepare();

    // 297 - 2 * 10 margins - 10 header - 6 column header - 8 footer = 253 mm: 25 rows of 10 mm.
    ASSERT_EQ(pages->PageCount(), 3);
    // First and last row expected on each page: 25 rows a page give 1-25, 26-50 and then 51-60.
    const int expected[][2] = {{1, 25}, {26, 50}, {51, 60}};
    for (int p = 0; p < 3; ++p) {
        const QStringList rows = rowsOn(*pages, p);
        ASSERT_EQ(rows.size(), expected[p][1] - expected[p][0] + 1) << "page " << p + 1;
        EXPECT_EQ(rows.first(), QStringLiteral("Linha%1").arg(expected[p][0], 2, 10, QLatin1Char('0')));
        EXPECT_EQ(rows.last(), QStringLiteral("Linha%1").arg(expected[p][1], 2, 10, QLatin1Char('0')));
        const TRpPreparedPage &page = pages->Page(p);
        const TRpDrawCommand *head = textCommand(page, QStringLiteral("Cabeçalho"));
        const TRpDrawCommand *cols = textCommand(page, QStringLiteral("Colunas"));
        const TRpDrawCommand *foot = textCommand(page, QStringLiteral("Página %1 de 3").arg(p + 1));
        ASSERT_TRUE(head && cols && foot) << "page " << p + 1;
        // Header at the 10 mm top margin, column header at 10 + 10 = 20, first row at 20 + 6 = 26,
        // footer at 297 - 10 - 8 = 279.
        EXPECT_DOUBLE_EQ(head->rect.top(), 10);
        EXPECT_DOUBLE_EQ(cols->rect.top(), 20);
        EXPECT_DOUBLE_EQ(foot->rect.top(), 297 - 10 - 8);
        EXPECT_DOUBLE_EQ(textCommand(page, rows.first())->rect.top(), 26);
        // The 25th row ends at 26 + 25 * 10 = 276 mm, which is inside the 279 mm footer top.
        EXPECT_LE(textCommand(page, rows.last())->rect.top() + 10, 297 - 10 - 8 + 1e-9);
        // Page N of M keeps its right edge on the band's right edge, whatever its width.
        EXPECT_NEAR(foot->rect.right(), 200, 1e-9);
    }
    EXPECT_EQ(r.data.RecNo(), 7) << "the dataset is left on its record";
}

TEST(ReportLayout, EmptyAndMissingDatasets)
{
    {
        ListReport r(0);
        const auto pages = r.report.Prepare();
        // Page bands print on a single page even with no rows, because PrintIfEmpty is on by
        // default.
        ASSERT_EQ(pages->PageCount(), 1) << "an empty dataset still prints its page";
        EXPECT_EQ(pages->PageTexts(0), (QStringList{"Cabeçalho", "Colunas", "Página 1 de 1"}));
        r.report.PrintIfEmpty = false;
        EXPECT_EQ(r.report.Prepare()->PageCount(), 0);
    }
    {
        ListReport r(3);
        // Without a dataset the detail band prints nothing, while the page and column headers and
        // the footer still print once.
        r.report.DataSet = nullptr;
        const auto pages = r.report.Prepare();
        ASSERT_EQ(pages->PageCount(), 1);
        EXPECT_EQ(pages->PageTexts(0), (QStringList{"Cabeçalho", "Colunas", "Página 1 de 1"}));
    }
    {
        ListReport r(2);
        r.data.Close();
        EXPECT_EQ(rowsOn(*r.report.Prepare(), 0), (QStringList{"Linha01", "Linha02"})) << "a closed dataset is opened";
        // Prepare opens a closed dataset for the run and closes it again afterwards.
        EXPECT_FALSE(r.data.Active()) << "and closed again";
    }
}

TEST(ReportLayout, BeforePrintEventsRunPerRunPerPageAndPerRecord)
{
    // 30 rows at 25 a page make two pages.
    ListReport r(30); // two pages
    int runs = 0, headers = 0;
    r.report.BeforePrint = [&](QObject *) { ++runs; };
    r.header->BeforePrint = [&](QObject *) { ++headers; };
    // The parity label is added after name, so in the page texts its caption directly follows each
    // row's name. Left = 50 places it beside name.
    auto *parity = r.detail->Add<TRpLabel>(QStringLiteral("parity"));
    parity->Left = 50;
    r.detail->BeforePrint = [&](QObject *) {
        const int n = r.data.RecNo();
        parity->Caption = n % 2 ? QStringLiteral("ímpar") : QStringLiteral("par");
        // Visible is set again on every record, so hiding record 3 does not hide record 4 and
        // later ones.
        r.detail->Visible = n != 3; // a band may leave itself out
    };
    const auto pages = r.report.Prepare();
    EXPECT_EQ(runs, 1);
    // The header's event fires once for each page produced.
    EXPECT_EQ(headers, pages->PageCount());
    const QStringList texts = pages->PageTexts(0);
    EXPECT_FALSE(texts.contains(QStringLiteral("Linha03")));
    const int at = int(texts.indexOf(QStringLiteral("Linha04")));
    ASSERT_GE(at, 0);
    EXPECT_EQ(texts.at(at + 1), QStringLiteral("par"));
    EXPECT_EQ(texts.at(texts.indexOf(QStringLiteral("Linha05")) + 1), QStringLiteral("ímpar"));
}

// ---------------------------------------------------------------- memos

struct MemoReport {
    // A single 6 mm detail band whose memo sits 1 mm down in a 30 x 5 mm box. The 15 mm footer has
    // no items, so only memo lines appear as text.
    TMemDataSet data;
    TRpReport report;
    TRpBand *detail;
    TRpDBMemo *memo;

    explicit MemoReport(const QStringList &texts)
    {
        data.Columns = {{QStringLiteral("obs"), TFieldType::ftString}};
        for (const QString &t : texts)
            data.Rows.push_back({t});
        data.Open();
        report.DataSet = &data;
        detail = report.AddBand(TRpBandKind::bkDetail, QStringLiteral("detail"), 6);
        memo = detail->Add<TRpDBMemo>(QStringLiteral("memo"));
        memo->DataSet = &data;
        memo->DataField = QStringLiteral("obs");
        memo->Top = 1;
        memo->Width = 30;
        memo->Height = 5;
        memo->Stretch = true;
        report.AddBand(TRpBandKind::bkPageFooter, QStringLiteral("footer"), 15);
    }
};

TEST(ReportMemo, GrowsWithItsTextWrappingWholeWordsAndKeepingEmptyLines)
{
    // The first paragraph is too long for 30 mm and must wrap. The blank line between the two
    // paragraphs must survive as an empty line.
    const QString text = QStringLiteral("Temperatura conferida na doca três antes do carregamento\n\nsem ressalvas");
    MemoReport r({text, QStringLiteral("seguinte")});
    const auto pages = r.report.Prepare();
    const TRpPreparedPage &page = pages->Page(0);
    std::vector<const TRpDrawCommand *> lines;
    for (const TRpDrawCommand &c : page.commands)
        if (c.kind == TRpDrawCommand::Text)
            lines.push_back(&c);
    // At least four memo lines plus the next record's single line.
    ASSERT_GE(lines.size(), 5u);
    const TRpDrawCommand *next = lines.back();
    EXPECT_EQ(next->text, QStringLiteral("seguinte"));
    lines.pop_back();

    QStringList printed;
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")));
    for (const TRpDrawCommand *line : lines) {
        printed << line->text;
        // Every line fits the 30 mm width, measured with the line's own font.
        EXPECT_LE(Rp::TextWidthMm(line->font, line->text), 30 + 1e-6) << qPrintable(line->text);
        for (const QString &w : line->text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_TRUE(words.contains(w)) << "a word was broken: " << qPrintable(w);
    }
    // Index greater than 0: the empty line exists and is not the first one.
    EXPECT_GT(printed.indexOf(QString()), 0) << "the empty line is kept";
    // Joining the lines back gives the original words in order, so none was lost, added or
    // reordered.
    EXPECT_EQ(printed.join(QLatin1Char(' ')).simplified(), text.simplified());
    // The band grew: the next record starts where the memo ends.
    const double lineHeight = Rp::LineHeightMm(r.memo->Font);
    // The test expects the next record at the 10 mm top margin plus the memo's 1 mm offset, its
    // lines, and 1 mm more.
    EXPECT_NEAR(next->rect.top(), 10 + 1 + lines.size() * lineHeight + 1, 1e-6);
}

TEST(ReportMemo, WithoutStretchItIsCutAtItsBox)
{
    MemoReport r({QStringLiteral("um dois três quatro cinco seis sete oito nove dez onze doze treze")});
    r.memo->Stretch = false;
    // Exactly two lines' height, so the 13 words are cut to the two lines that fit.
    r.memo->Height = Rp::LineHeightMm(r.memo->Font) * 2;
    const QStringList texts = r.report.Prepare()->PageTexts(0);
    EXPECT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("um dois")));
}

TEST(ReportMemo, TallerThanAPageContinuesOnTheNextBetweenLines)
{
    QStringList many;
    for (int i = 1; i <= 150; ++i)
        many << QStringLiteral("nota%1").arg(i);
    MemoReport r({QStringLiteral("antes"), many.join(QLatin1Char('\n')), QStringLiteral("depois")});
    const auto pages = r.report.Prepare();
    ASSERT_GE(pages->PageCount(), 2);
    QStringList all;
    // 297 - 10 margin - 15 footer = 272 mm.
    const double footerTop = 297 - 10 - 15;
    for (int p = 0; p < pages->PageCount(); ++p)
        for (const TRpDrawCommand &c : pages->Page(p).commands)
            if (c.kind == TRpDrawCommand::Text) {
                all << c.text;
                EXPECT_LE(c.rect.bottom(), footerTop + 1e-6) << "page " << p + 1 << ": " << qPrintable(c.text);
                EXPECT_GE(c.rect.top(), 10 - 1e-6);
            }
    // No line is lost or repeated at the page breaks, and the records keep their order around the
    // memo.
    EXPECT_EQ(all, QStringList{"antes"} + many + QStringList{"depois"}) << "every line once, in order";
}

// ---------------------------------------------------------------- formats

TEST(ReportFormat, DatesThroughPictures)
{
    // 45 ms checks that zzz pads milliseconds to three digits.
    const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9, 45));
    const struct {
        const char *format;
        const char *text;
    } cases[] = {
        {"dd/mm/yyyy", "05/03/2024"},
        {"d/m/yy", "5/3/24"},
        {"dd/mm/yyyy hh:nn:ss", "05/03/2024 07:08:09"},
        {"hh:mm", "07:08"},
        {"dd 'de' mmmm", "05 de março"},
        {"hh:nn:ss.zzz", "07:08:09.045"},
    };
    // The cases cover mm read as minutes right after hh, nn as minutes, quoted literal text and
    // mmmm as the month's name.
    for (const auto &c : cases)
        EXPECT_EQ(Rp::FormatDateTime(QString::fromUtf8(c.format), when), QString::fromUtf8(c.text)) << c.format;
}

TEST(ReportFormat, DataTextsUseTheirDisplayFormat)
{
    ListReport r(2);
    r.name->DataField = QStringLiteral("valor");
    // The format prints a comma decimal separator: 1.5 becomes "1,50 kg" and 3.0 becomes "3,00
    // kg".
    r.name->DisplayFormat = QStringLiteral("0.00 kg");
    const QStringList texts = r.report.Prepare()->PageTexts(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("1,50 kg")));
    EXPECT_TRUE(texts.contains(QStringLiteral("3,00 kg")));
    // A field the dataset lacks makes Prepare throw.
    r.name->DataField = QStringLiteral("nao_existe");
    EXPECT_ANY_THROW(r.report.Prepare());
}

TEST(ReportFormat, SystemDataTexts)
{
    ListReport r(1);
    const struct {
        TRpSystemDataKind kind;
        const char *caption;
        const char *pattern;
    } cases[] = {
        {TRpSystemDataKind::sdDateTime, "", "^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"},
        {TRpSystemDataKind::sdDate, "Emissão: ", "^Emissão: \\d\\d/\\d\\d/\\d{4}$"},
        {TRpSystemDataKind::sdPageNumber, "Pag.: ", "^Pag\\.: 1$"},
        {TRpSystemDataKind::sdPageCount, "", "^1$"},
        {TRpSystemDataKind::sdPageNofM, "", "^Página 1 de 1$"},
    };
    // One report is reused for every case. With one row and no item after it, the footer item's
    // text is the last one on the page, and Caption is printed before the value.
    for (const auto &c : cases) {
        r.pageOf->Data = c.kind;
        r.pageOf->Caption = QString::fromUtf8(c.caption);
        const QString printed = r.report.Prepare()->PageTexts(0).last();
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.pattern)).match(printed).hasMatch()) << qPrintable(printed);
    }
}

// ---------------------------------------------------------------- images and shapes

QImage solid(int w, int h, QColor color)
{
    // Format_RGB32 has no alpha, so the fill colour is exactly what is drawn.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

TEST(ReportImage, PlacementInItsBox)
{
    TRpReport report;
    TRpBand *band = report.AddBand(TRpBandKind::bkPageHeader, QStringLiteral("h"), 20);
    auto *image = band->Add<TRpImage>();
    image->Picture = solid(64, 32, Qt::red); // 2:1
    // 2000 dots a metre is 2 a millimetre, so the 64 x 32 picture's own size is 32 x 16 mm.
    image->Picture.setDotsPerMeterX(2000);   // 2 dots a millimetre at its own size
    image->Picture.setDotsPerMeterY(2000);
    const QRectF box(0, 1.1, 40.7, 16.4);
    // Stretching with kept aspect is limited by height: 16.4 / 16 = 1.025, so the width is 32 *
    // 1.025 = 32.8. Centred, x = (40.7 - 32.8) / 2 = 3.95. Without Center it sits at x = 0.
    // Without aspect it fills the box. Without Stretch it keeps its 32 x 16 mm at the box origin.
    const struct {
        bool stretch, aspect, center;
        QRectF expected;
    } cases[] = {
        {true, true, true, QRectF((40.7 - 32.8) / 2, 1.1, 32.8, 16.4)},
        {true, true, false, QRectF(0, 1.1, 32.8, 16.4)},
        {true, false, false, box},
        {false, false, false, QRectF(0, 1.1, 32, 16)},
    };
    for (const auto &c : cases) {
        image->Stretch = c.stretch;
        image->MaintainAspectRatio = c.aspect;
        image->Center = c.center;
        const QRectF got = image->PictureRect(box);
        EXPECT_NEAR(got.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(got.y(), c.expected.y(), 1e-9);
        EXPECT_NEAR(got.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(got.height(), c.expected.height(), 1e-9);
    }
}

TEST(ReportImage, RenderedPageShowsPictureBarAndLine)
{
    TRpReport report;
    // Zero margins make band millimetres equal page millimetres, so at() can use band coordinates.
    report.Page.MarginLeft = report.Page.MarginTop = 0;
    TRpBand *band = report.AddBand(TRpBandKind::bkPageHeader, QStringLiteral("h"), 40);
    auto *image = band->Add<TRpImage>();
    image->Picture = solid(64, 32, Qt::red);
    image->Stretch = image->MaintainAspectRatio = image->Center = true;
    image->Left = 0;
    image->Top = 0;
    image->Width = 40;
    image->Height = 10; // the picture is 20 x 10 mm, centred from x = 10 mm
    auto *bar = band->Add<TRpShape>();
    bar->Brush = QColor(0xC3, 0xC3, 0xC3);
    bar->Pen = QColor();
    bar->Top = 20;
    bar->Left = 5;
    bar->Width = 100;
    bar->Height = 5;
    auto *line = band->Add<TRpLine>();
    // baWidth stretches the line across the band's full width, which is why x = 150 mm is on it.
    line->AlignToBand = TRpBandAlign::baWidth;
    line->Top = 30;
    line->Weight = 2;

    const QImage page = report.Prepare()->RenderPage(0, 254); // 10 pixels a millimetre
    // Colour of the pixel at a millimetre position, rounded to the nearest pixel at 10 pixels a
    // millimetre.
    const auto at = [&](double xMm, double yMm) { return page.pixelColor(qRound(xMm * 10), qRound(yMm * 10)); };
    EXPECT_EQ(at(20, 5), QColor(Qt::red));
    EXPECT_EQ(at(5, 5), QColor(Qt::white)) << "left of the centred picture";
    EXPECT_EQ(at(35, 5), QColor(Qt::white)) << "right of it";
    // The bar spans x 5 to 105 mm and y 20 to 25 mm, so (50, 22.5) is inside it and (3, 22.5) is
    // left of it.
    EXPECT_EQ(at(50, 22.5), QColor(0xC3, 0xC3, 0xC3));
    EXPECT_EQ(at(3, 22.5), QColor(Qt::white));
    EXPECT_EQ(at(150, 30.3), QColor(Qt::black)) << "the line runs across the band";
    EXPECT_EQ(at(150, 31.5), QColor(Qt::white));
}

// ---------------------------------------------------------------- PDF output

TEST(ReportPdf, TextPagesAndOrientationReadBack)
{
    QTemporaryDir dir;
    ListReport r(60);
    const QString portrait = savePdf(*r.report.Prepare(), dir, QStringLiteral("portrait.pdf"));
    EXPECT_EQ(PdfProbe::Pages(portrait), 3);
    const QSizeF a4 = PdfProbe::PageSize(portrait);
    // A4, 210 x 297 mm, is 595.28 x 841.89 points; 0.5 pt of tolerance.
    EXPECT_NEAR(a4.width(), 595.28, 0.5);
    EXPECT_NEAR(a4.height(), 841.89, 0.5);
    // Page 2 holds rows 26 to 50 under the same page bands.
    const QString page2 = PdfProbe::Text(portrait, 2);
    EXPECT_TRUE(page2.contains(QStringLiteral("Cabeçalho")));
    EXPECT_TRUE(page2.contains(QStringLiteral("Linha26")));
    EXPECT_TRUE(page2.contains(QStringLiteral("Linha50")));
    EXPECT_FALSE(page2.contains(QStringLiteral("Linha51")));
    EXPECT_TRUE(page2.contains(QStringLiteral("Página 2 de 3")));

    // Landscape swaps the page's width and height.
    r.report.Page.Orientation = TRpOrientation::poLandscape;
    const QString landscape = savePdf(*r.report.Prepare(), dir, QStringLiteral("landscape.pdf"));
    const QSizeF turned = PdfProbe::PageSize(landscape);
    EXPECT_NEAR(turned.width(), 841.89, 0.5);
    EXPECT_NEAR(turned.height(), 595.28, 0.5);
    // 210 - 20 - 10 - 6 - 8 = 156 mm: 15 rows a page.
    EXPECT_EQ(PdfProbe::Pages(landscape), 4);
}

TEST(ReportPdf, AlignmentsLandWhereTheyShould)
{
    QTemporaryDir dir;
    ListReport r(1);
    r.name->Left = 50;
    r.name->Width = 60;
    r.name->Alignment = TRpAlignment::taRightJustify;
    r.pageOf->Data = TRpSystemDataKind::sdPageNumber;
    // Orientation changes the page width, so the footer's expected right edge is computed again
    // for each orientation.
    for (TRpOrientation orientation : {TRpOrientation::poPortrait, TRpOrientation::poLandscape}) {
        r.report.Page.Orientation = orientation;
        const double pageWidth = r.report.Page.PageWidth();
        const auto words = PdfProbe::Words(savePdf(*r.report.Prepare(), dir));
        const PdfProbe::Word *value = PdfProbe::Find(words, QStringLiteral("Linha01"));
        const PdfProbe::Word *count = PdfProbe::Find(words, QStringLiteral("1"));
        ASSERT_TRUE(value && count);
        // 10 mm margin + 50 mm Left + 60 mm Width puts the right edge at 120 mm, about 340.2 pt,
        // within 1.5 pt.
        EXPECT_NEAR(value->xMax, (10 + 50 + 60) * PdfProbe::kPtPerMm, 1.5) << "right-justified in its box";
        // In portrait the band ends at 210 - 10 = 200 mm, about 566.9 pt.
        EXPECT_NEAR(count->xMax, (pageWidth - 10) * PdfProbe::kPtPerMm, 1.5) << "flush with the band's right edge";
    }
}

// ---------------------------------------------------------------- printing

class ReportPrinting : public ModuleFixture {
protected:
    void SetUp() override
    {
        saved = Rp::DeviceHooks();
        app->OnException = nullptr; // an error is a box too, as the user sees it
        // The fixture's answer is mrYes here, so the offer to save a PDF is accepted unless a test
        // says otherwise.
        answer = mrYes;
        // Replaces the file dialog: it records each suggested name and returns chosen, which each
        // test sets before printing.
        Rp::DeviceHooks().PdfFileName = [this](QWidget *, const QString &suggested) {
            suggestions << suggested;
            return chosen;
        };
    }
    void TearDown() override { Rp::DeviceHooks() = saved; }

    Rp::TDeviceHooks saved;
    QStringList suggestions;
    QString chosen;
    QTemporaryDir dir;
};

TEST_F(ReportPrinting, WithoutPrinterTheUserIsToldAndMaySaveAPdf)
{
    Rp::DeviceHooks().PrinterNames = [] { return QStringList(); };
    ListReport r(30);
    r.report.DeviceType = QStringLiteral("Printer");
    // chosen has no extension, and the checks below read the file with ".pdf" added.
    chosen = dir.filePath(QStringLiteral("listagem")); // the extension is added
    r.report.Print();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("impressora")));
    // The low four bits of the box's flags hold its button set, which must be Yes/No.
    EXPECT_EQ(boxes[0].flags & 0x0F, unsigned(MB_YESNO));
    // The suggestion is the report Title "Lista" as a PDF in the home directory.
    EXPECT_EQ(suggestions, QStringList{QDir::home().filePath(QStringLiteral("Lista.pdf"))});
    // 30 rows at 25 a page make two pages.
    EXPECT_EQ(PdfProbe::Pages(chosen + QStringLiteral(".pdf")), 2);
    EXPECT_TRUE(PdfProbe::Text(chosen + QStringLiteral(".pdf")).contains(QStringLiteral("Linha30")));

    // Declining saves nothing and asks for no file.
    answer = mrNo;
    boxes.clear();
    suggestions.clear();
    chosen = dir.filePath(QStringLiteral("recusado.pdf"));
    r.report.Print();
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(suggestions.isEmpty());
    EXPECT_FALSE(QFile::exists(chosen));
}

TEST_F(ReportPrinting, WithAPrinterThePagesGoThroughThePrintDialog)
{
    Rp::DeviceHooks().PrinterNames = [] { return QStringList{QStringLiteral("Doca")}; };
    const QString out = dir.filePath(QStringLiteral("impresso.pdf"));
    bool accept = true;
    int dialogs = 0;
    // docName comes from the report Title and the orientation from its page. Sending the printer's
    // output to a PDF file lets the printed pages be read back.
    Rp::DeviceHooks().PrintDialog = [&](QPrinter &printer, QWidget *) {
        ++dialogs;
        EXPECT_EQ(printer.docName(), QStringLiteral("Lista"));
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
        printer.setOutputFormat(QPrinter::PdfFormat); // stands for the chosen printer
        printer.setOutputFileName(out);
        return accept;
    };
    // Landscape fits 15 rows a page, so 20 rows make two pages and Linha20 is on page 2.
    ListReport r(20);
    r.report.Page.Orientation = TRpOrientation::poLandscape;
    r.report.DeviceType = QStringLiteral("Printer");
    r.report.Print();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(PdfProbe::Pages(out), 2);
    EXPECT_GT(PdfProbe::PageSize(out).width(), PdfProbe::PageSize(out).height());
    EXPECT_TRUE(PdfProbe::Text(out, 2).contains(QStringLiteral("Linha20")));

    QFile::remove(out);
    // A false return cancels the dialog.
    accept = false;
    r.report.Print();
    EXPECT_EQ(dialogs, 2);
    EXPECT_FALSE(QFile::exists(out)) << "a cancelled dialog prints nothing";
}

// A PDF names as its creator what the application says, and nothing of its
// own when the application names none.
TEST_F(ReportPrinting, PdfNamesTheApplicationsDocumentCreator)
{
    ListReport r(3);
    r.report.DeviceType = QStringLiteral("PDF");
    // A named creator, then none. The empty case expects no Creator value, or no Creator line at
    // all.
    for (const QString &creator : {QStringLiteral("Frota - Sistemas"), QString()}) {
        SCOPED_TRACE(creator.toStdString());
        app->DocumentCreator = creator;
        r.report.TextFileName = dir.filePath(QStringLiteral("criador.pdf"));
        r.report.Print();
        const QRegularExpressionMatch named = QRegularExpression(QStringLiteral("^Creator: *(.*)$"),
                                                                 QRegularExpression::MultilineOption)
                                                  .match(PdfProbe::Info(r.report.TextFileName));
        // A missing Creator line counts as an empty creator.
        EXPECT_EQ(named.hasMatch() ? named.captured(1).trimmed() : QString(), creator);
    }
}

TEST_F(ReportPrinting, PdfDeviceWritesTheNamedFile)
{
    ListReport r(3);
    r.report.DeviceType = QStringLiteral("PDF");
    r.report.TextFileName = dir.filePath(QStringLiteral("direto.pdf"));
    r.report.Print();
    EXPECT_TRUE(PdfProbe::Text(r.report.TextFileName).contains(QStringLiteral("Linha03")));
    // A path inside directories that do not exist makes Print throw.
    r.report.TextFileName = dir.filePath(QStringLiteral("nao/existe/x.pdf"));
    EXPECT_ANY_THROW(r.report.Print());
}

} // namespace
