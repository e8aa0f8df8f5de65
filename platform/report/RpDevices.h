#pragma once

#include "TRpPreparedReport.h"

#include <QStringList>
#include <functional>

class QPrinter;
class QWidget;

// Where prepared pages go besides the screen: a printer or a PDF file.
namespace Rp {

// Writes every page into a PDF file; raises when the file cannot be written.
void SavePdf(const TRpPreparedReport &pages, const QString &fileName);
// The same PDF in memory, for a caller that writes it out itself.
QByteArray PdfDocument(const TRpPreparedReport &pages);

// Draws every page on a printer that is already set up.
void PrintOn(QPrinter &printer, const TRpPreparedReport &pages);

// Prints with the printer dialog. With no printer installed the user is told
// so and may save a PDF instead. False when nothing was printed or saved.
bool PrintPages(const TRpPreparedReport &pages, QWidget *parent);

// What the output asks of the machine and of the user; tests replace them.
struct TDeviceHooks {
    std::function<QStringList()> PrinterNames;                                     // installed printers
    std::function<bool(QPrinter &printer, QWidget *parent)> PrintDialog;           // false: cancelled
    std::function<QString(QWidget *parent, const QString &suggested)> PdfFileName; // empty: cancelled
};
TDeviceHooks &DeviceHooks();

// The name a saved PDF is offered under: the title, or "Relatorio".
QString SuggestedPdfName(const QString &title);

} // namespace Rp
