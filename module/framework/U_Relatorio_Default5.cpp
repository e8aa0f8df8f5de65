/*
 * Builds the framework's default report page in code. The constructor sets page, font and print
 * defaults, then adds a page-header band (logo, title, rule) and a page-footer band (rule, product
 * line, issue date and time, page number), using the local helpers for fonts, rules and footer
 * texts. The logo loads on demand: the report's and the header band's before-print hooks both call
 * CarregaLogotipo. That method uses the image's Tag as a done-flag and falls back to an empty
 * picture. LeLogotipo is bound to LogotipoEmpresa at construction and is public, so it can be
 * rebound.
 */
#include "U_Relatorio_Default5.h"

#include "Rotinas.h"

namespace {

// Uses setPointSizeF so that fractional sizes, such as those Rp::PxToPt returns, are kept.
QFont arial(double points, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A horizontal rule across the whole band.
TRpLine *rule(TRpBand *band, const QString &name, int top)
{
    auto *line = band->Add<TRpLine>(name);
    line->AlignToBand = TRpBandAlign::baWidth;
    line->SetTopPx(top);
    line->SetHeightPx(1);
    line->Weight = 0.75;
    return line;
}

// Serves both labels and system-data fields: each gets the 10-point footer font, auto-size and a
// 16-pixel height, so callers set only the left position and the content.
template <class T>
T *footerText(TRpBand *band, const QString &name, int left, int top)
{
    auto *t = band->Add<T>(name);
    t->Font = arial(10);
    t->AutoSize = true;
    t->SetLeftPx(left);
    t->SetTopPx(top);
    t->SetHeightPx(16);
    return t;
}

} // namespace

// The before-print hooks are lambdas that call the virtual handlers, so a derived report's
// overrides are the ones that run.
TF_Relatorio_Default5::TF_Relatorio_Default5(QObject *owner) : TRpReport(owner), LeLogotipo(&LogotipoEmpresa)
{
    setObjectName(QStringLiteral("F_Relatorio_Default5"));
    Title = QStringLiteral("Visualização");
    Page = TRpPageSetup{}; // A4 portrait, 10 mm all round
    Font = arial(Rp::PxToPt(13));
    PrintIfEmpty = true;
    PreviewMaximized = true;
    BeforePrint = [this](QObject *s) { QuickRepBeforePrint(s); };

    QRBand2 = AddBand(TRpBandKind::bkPageHeader, QStringLiteral("QRBand2"));
    QRBand2->SetHeightPx(56);
    QRBand2->BeforePrint = [this](QObject *s) { QRBand2BeforePrint(s); };
    QRImage1 = QRBand2->Add<TRpImage>(QStringLiteral("QRImage1"));
    QRImage1->SetBoundsPx(4, 2, 145, 47);
    QRImage1->Stretch = true;
    QRLabel1 = QRBand2->Add<TRpLabel>(QStringLiteral("QRLabel1"));
    QRLabel1->Caption = QStringLiteral("Título do Relatório");
    QRLabel1->Font = arial(Rp::PxToPt(19));
    QRLabel1->AutoSize = true;
    // Right band alignment with right justification keeps the auto-sized title's right edge at the
    // band's, so a longer title grows leftwards.
    QRLabel1->AlignToBand = TRpBandAlign::baRight;
    QRLabel1->Alignment = TRpAlignment::taRightJustify;
    QRLabel1->SetTopPx(22);
    QRLabel1->SetHeightPx(24);
    QRShape2 = rule(QRBand2, QStringLiteral("QRShape2"), 49);

    QRBand4 = AddBand(TRpBandKind::bkPageFooter, QStringLiteral("QRBand4"));
    QRBand4->SetHeightPx(33);
    ShapeRodape = rule(QRBand4, QStringLiteral("ShapeRodape"), 4);
    // One shared top places every footer text below the rule drawn at 4 px.
    constexpr int footerTop = 12;
    QRLabel4 = footerText<TRpLabel>(QRBand4, QStringLiteral("QRLabel4"), 0, footerTop);
    QRLabel4->Caption = QStringLiteral(" VERAN - Sistemas Corporativos");
    QRLabel4->AlignToBand = TRpBandAlign::baLeft;
    QRLabel5 = footerText<TRpLabel>(QRBand4, QStringLiteral("QRLabel5"), 388, footerTop);
    QRLabel5->Caption = QStringLiteral("Emissão:");
    QRSysData1 = footerText<TRpSystemData>(QRBand4, QStringLiteral("QRSysData1"), 446, footerTop);
    QRSysData1->Data = TRpSystemDataKind::sdDateTime;
    QRLabel6 = footerText<TRpLabel>(QRBand4, QStringLiteral("QRLabel6"), 624, footerTop);
    QRLabel6->Caption = QStringLiteral("Página:");
    QRSysData2 = footerText<TRpSystemData>(QRBand4, QStringLiteral("QRSysData2"), 660, footerTop);
    QRSysData2->Data = TRpSystemDataKind::sdPageNumber;
    QRSysData2->AlignToBand = TRpBandAlign::baRight;
    QRSysData2->Alignment = TRpAlignment::taRightJustify;
}

// Both hooks load the logo; the Tag check makes whichever call comes second return at once.
void TF_Relatorio_Default5::QuickRepBeforePrint(QObject *) { CarregaLogotipo(); }

void TF_Relatorio_Default5::QRBand2BeforePrint(QObject *) { CarregaLogotipo(); }

void TF_Relatorio_Default5::CarregaLogotipo()
{
    // A hidden image is never loaded, and a nonzero Tag means loading was already tried.
    if (!QRImage1->Visible || QRImage1->Tag != 0)
        return;
    // Set before reading, so a failing reader is not called again for each later header band.
    QRImage1->Tag = 1;
    try {
        // An empty LeLogotipo yields an empty picture instead of calling an empty std::function,
        // which would throw std::bad_function_call.
        QRImage1->Picture = LeLogotipo ? LeLogotipo() : QImage();
    } catch (...) {
        // Catches everything: whatever reading the logo raised, printing goes on without it.
        QRImage1->Picture = QImage();
    }
}
