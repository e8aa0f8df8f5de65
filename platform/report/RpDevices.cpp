/*
 * Sends prepared report pages to a printer, a PDF file or an in-memory PDF. layoutOf turns each
 * page's paper size in millimetres into a margin-free Qt page layout. Each output sets the first
 * page's layout before its painter starts, and sets the next page's layout before each newPage, so
 * pages keep their own paper and orientation. Pages draw through DrawPage at the device's pixels
 * per millimetre. PrintPages chooses between the printer dialog and a PDF fallback through
 * DeviceHooks.
 */
#include "RpDevices.h"

#include "Exception.h"
#include "RpTypes.h"
#include "TApplication.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace {

QPageLayout layoutOf(const TRpPreparedPage &page)
{
    const QSizeF paper = page.paper;
    // A page wider than it is tall counts as landscape, and QPageSize gets the upright size; for
    // example 297×210 mm becomes a 210×297 mm page in landscape.
    const bool landscape = paper.width() > paper.height();
    const QSizeF upright = landscape ? paper.transposed() : paper;
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace

namespace Rp {

TDeviceHooks &DeviceHooks()
{
    // The default hooks are built once, on the first call. Callers get a reference, so a hook they
    // replace stays replaced for every later output.
    static TDeviceHooks hooks{
        [] { return QPrinterInfo::availablePrinterNames(); },
        [](QPrinter &printer, QWidget *parent) {
            QPrintDialog dialog(&printer, parent);
            return dialog.exec() == QDialog::Accepted;
        },
        [](QWidget *parent, const QString &suggested) {
            return QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar como PDF"), suggested,
                                                QStringLiteral("Arquivo PDF (*.pdf)"));
        },
    };
    return hooks;
}

QString SuggestedPdfName(const QString &title)
{
    QString name = title.trimmed();
    // Characters that common file systems forbid become underscores after trimming; for example
    // "Vendas 01/02" is offered as "Vendas 01_02.pdf" in the home folder.
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("Relatorio");
    return QDir::home().filePath(name + QStringLiteral(".pdf"));
}

namespace {

// Draws every page into the writer; `target` names it in the error.
void drawPdf(QPdfWriter &writer, const TRpPreparedReport &pages, const QString &target)
{
    writer.setTitle(pages.Title);
    const TApplication *app = Application();
    // Without an application object the PDF's creator stays empty.
    writer.setCreator(app ? app->DocumentCreator : QString());
    // The layout is set before painter.begin because beginning the painter opens the first page.
    if (pages.PageCount() > 0)
        writer.setPageLayout(layoutOf(pages.Page(0)));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(target));
    // resolution() is in dots per inch, so dividing by 25.4 gives device pixels per millimetre;
    // for example 1200 dpi gives about 47.2.
    const double pxPerMm = writer.resolution() / kMmPerInch;
    for (int i = 0; i < pages.PageCount(); ++i) {
        // Page 0 already has its layout, so each later page sets its own layout just before
        // newPage starts it.
        if (i > 0) {
            writer.setPageLayout(layoutOf(pages.Page(i)));
            writer.newPage();
        }
        pages.DrawPage(painter, i, pxPerMm);
    }
    painter.end();
}

} // namespace

void SavePdf(const TRpPreparedReport &pages, const QString &fileName)
{
    QPdfWriter writer(fileName);
    drawPdf(writer, pages, fileName);
}

QByteArray PdfDocument(const TRpPreparedReport &pages)
{
    // The writer writes into this buffer, and the PDF is finished when drawPdf ends its painter,
    // so the data can be read while the writer still exists.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // With no file name, the report title names the target in the error message.
    drawPdf(writer, pages, pages.Title);
    return buffer.data();
}

void PrintOn(QPrinter &printer, const TRpPreparedReport &pages)
{
    // With full-page mode the painter's origin is the paper corner, matching the margin-free page
    // layouts.
    printer.setFullPage(true);
    if (pages.PageCount() > 0)
        printer.setPageLayout(layoutOf(pages.Page(0)));
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(QStringLiteral("Não foi possível imprimir em \"%1\".").arg(printer.printerName()));
    const double pxPerMm = printer.resolution() / kMmPerInch;
    for (int i = 0; i < pages.PageCount(); ++i) {
        if (i > 0) {
            printer.setPageLayout(layoutOf(pages.Page(i)));
            printer.newPage();
        }
        pages.DrawPage(painter, i, pxPerMm);
    }
    painter.end();
}

bool PrintPages(const TRpPreparedReport &pages, QWidget *parent)
{
    TDeviceHooks &hooks = DeviceHooks();
    // Without an installed printer the user is offered a PDF. Without an application object there
    // is no dialog to ask with, so this raises instead.
    if (hooks.PrinterNames().isEmpty()) {
        TApplication *app = Application();
        if (!app)
            throw Exception(QStringLiteral("Não há impressora instalada."));
        const int answer = app->MessageDlg(
            QStringLiteral("Não há impressora instalada.\nDeseja salvar o relatório em um arquivo PDF?"),
            MB_YESNO | MB_ICONQUESTION);
        if (answer != mrYes)
            return false;
        QString fileName = hooks.PdfFileName(parent, SuggestedPdfName(pages.Title));
        if (fileName.isEmpty())
            return false;
        // ".pdf" is added only when the chosen name lacks it, ignoring case, so "x.PDF" is kept as
        // it is.
        if (!fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            fileName += QStringLiteral(".pdf");
        SavePdf(pages, fileName);
        return true;
    }
    // The layout is set before the dialog so that the dialog opens on the report's paper and
    // orientation.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(pages.Title);
    if (pages.PageCount() > 0)
        printer.setPageLayout(layoutOf(pages.Page(0)));
    // A cancelled dialog prints nothing and returns false.
    if (!hooks.PrintDialog(printer, parent))
        return false;
    PrintOn(printer, pages);
    return true;
}

} // namespace Rp
