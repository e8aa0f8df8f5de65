#pragma once

#include "TRpReport.h"

#include <QImage>
#include <functional>

// The framework's default report page: A4 portrait, 10 mm margins; a page
// header with the company logo, the title and a rule; a page footer with the
// product line, the issue date and time and the page number. Header and footer
// print on every page, and the report prints even over an empty dataset.
// Positions are design pixels (96 to the inch), the bands 718 wide.
class TF_Relatorio_Default5 : public TRpReport {
    Q_OBJECT
public:
    explicit TF_Relatorio_Default5(QObject *owner = nullptr);

    TRpBand *QRBand2;          // page header
    TRpImage *QRImage1;        // the company logo
    TRpLabel *QRLabel1;        // the title
    TRpLine *QRShape2;         // rule under the header
    TRpBand *QRBand4;          // page footer
    TRpLine *ShapeRodape;      // rule over the footer
    TRpLabel *QRLabel4;        // product line
    TRpLabel *QRLabel5;        // "Emissão:"
    TRpSystemData *QRSysData1; // issue date and time
    TRpLabel *QRLabel6;        // "Página:"
    TRpSystemData *QRSysData2; // page number

    virtual void QuickRepBeforePrint(QObject *Sender);
    virtual void QRBand2BeforePrint(QObject *Sender);

    // Puts the current company's logo into QRImage1, once per report (its tag
    // remembers it); no logo or a failure leaves the picture empty.
    void CarregaLogotipo();
    // Where the logo comes from: LogotipoEmpresa.
    std::function<QImage()> LeLogotipo;
};
