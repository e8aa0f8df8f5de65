#pragma once

#include "TForm.h"
#include "TRpPreparedReport.h"

class QLabel;
class TRpReport;
class TRpViewer;
class TSpeedButton;

// A report's own preview window: the viewer with buttons to zoom (whole page,
// 100 %, page width), page through, print and save as PDF, and a status line.
// It opens maximized and shows the whole page.
class TRpPreviewWindow : public TForm {
    Q_OBJECT
public:
    explicit TRpPreviewWindow(TRpReport *report, QObject *owner = nullptr);

    void ShowPages(TRpPreparedReportPtr pages);

    TRpViewer *Viewer;
    TSpeedButton *B_PaginaInteira, *B_TamanhoNormal, *B_LarguraPagina;
    TSpeedButton *B_Primeira, *B_Anterior, *B_Proxima, *B_Ultima;
    TSpeedButton *B_Imprimir, *B_SalvarPdf, *B_Fechar;
    QLabel *L_Status;

    // Asks for a file name and writes the pages there as a PDF.
    void SalvarPdf();

private:
    TSpeedButton *button(const QString &name, const QString &caption, const QString &hint, QWidget *bar);
    TRpReport *report_;
};
