/*
 * Builds the preview window in code: a toolbar row of speed buttons above a TRpViewer and a status
 * label. Each button's OnClick forwards to a viewer call or to the window's own PDF saving and
 * closing. The viewer holds the pages on show: ShowPages hands them in and SalvarPdf reads them
 * back. The viewer's status changes are copied into the label. Keyboard shortcuts click the
 * matching button rather than calling the viewer, so a key and its button run the same handler.
 */
#include "TRpPreview.h"
#include "TApplication.h"

#include "RpDevices.h"
#include "TRpReport.h"
#include "TRpViewer.h"
#include "TSpeedButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

TRpPreviewWindow::TRpPreviewWindow(TRpReport *report, QObject *owner) : TForm(owner), report_(report)
{
    setObjectName(QStringLiteral("RpPreviewWindow"));
    // With no report or an empty title the caption falls back to a fixed text. With no report the
    // window also opens maximized.
    SetCaption(report && !report->Title.isEmpty() ? report->Title : QStringLiteral("Visualização"));
    resize(900, 680);
    if (!report || report->PreviewMaximized)
        setWindowState(Qt::WindowMaximized);

    auto *column = new QVBoxLayout(this);
    // With no margins or spacing, the bar, viewer and status line stack edge to edge.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    column->addWidget(bar);

    // Each button is appended to the bar's layout in call order, which makes this the toolbar's
    // left-to-right order. The stretch added after them packs them to the left.
    B_PaginaInteira = button(QStringLiteral("B_PaginaInteira"), QStringLiteral("Inteira"),
                             QStringLiteral("Página inteira"), bar);
    B_TamanhoNormal = button(QStringLiteral("B_TamanhoNormal"), QStringLiteral("100%"),
                             QStringLiteral("Tamanho normal"), bar);
    B_LarguraPagina = button(QStringLiteral("B_LarguraPagina"), QStringLiteral("Largura"),
                             QStringLiteral("Largura da página"), bar);
    B_Primeira = button(QStringLiteral("B_Primeira"), QStringLiteral("Primeira"), QStringLiteral("Primeira página"),
                        bar);
    B_Anterior = button(QStringLiteral("B_Anterior"), QStringLiteral("Anterior"), QStringLiteral("Página anterior"),
                        bar);
    B_Proxima = button(QStringLiteral("B_Proxima"), QStringLiteral("Próxima"), QStringLiteral("Próxima página"), bar);
    B_Ultima = button(QStringLiteral("B_Ultima"), QStringLiteral("Última"), QStringLiteral("Última página"), bar);
    B_Imprimir = button(QStringLiteral("B_Imprimir"), QStringLiteral("&Imprimir"),
                        QStringLiteral("Imprimir o relatório"), bar);
    B_SalvarPdf = button(QStringLiteral("B_SalvarPdf"), QStringLiteral("Sa&lvar"), QStringLiteral("Salvar como PDF"),
                         bar);
    B_Fechar = button(QStringLiteral("B_Fechar"), QStringLiteral("&Fechar"), QStringLiteral("Fechar a janela"), bar);
    row->addStretch(1);

    B_PaginaInteira->SetGlyph(StandardIcon(this, QStyle::SP_TitleBarNormalButton));
    B_TamanhoNormal->SetGlyph(StandardIcon(this, QStyle::SP_FileDialogDetailedView));
    B_LarguraPagina->SetGlyph(StandardIcon(this, QStyle::SP_TitleBarMaxButton));
    B_Primeira->SetGlyph(StandardIcon(this, QStyle::SP_MediaSkipBackward));
    B_Anterior->SetGlyph(StandardIcon(this, QStyle::SP_MediaSeekBackward));
    B_Proxima->SetGlyph(StandardIcon(this, QStyle::SP_MediaSeekForward));
    B_Ultima->SetGlyph(StandardIcon(this, QStyle::SP_MediaSkipForward));
    B_Imprimir->SetGlyph(StandardIcon(this, QStyle::SP_FileIcon));
    B_SalvarPdf->SetGlyph(StandardIcon(this, QStyle::SP_DialogSaveButton));
    B_Fechar->SetGlyph(StandardIcon(this, QStyle::SP_DialogCloseButton));

    Viewer = new TRpViewer(this);
    Viewer->setObjectName(QStringLiteral("Viewer"));
    Viewer->SetReport(report);
    // The viewer starts at whole page, the same setting that B_PaginaInteira restores.
    Viewer->SetZoomSetting(TRpZoomSetting::zsWholePage);
    column->addWidget(Viewer, 1);

    L_Status = new QLabel(this);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    column->addWidget(L_Status);
    // The label is refreshed from the viewer on each of its status changes.
    Viewer->OnStatusChange = [this](QObject *) { L_Status->setText(Viewer->Status()); };

    B_PaginaInteira->OnClick = [this](QObject *) { Viewer->SetZoomSetting(TRpZoomSetting::zsWholePage); };
    // 100 % is set as a percentage, not as one of the zoom settings.
    B_TamanhoNormal->OnClick = [this](QObject *) { Viewer->SetZoomPercentage(100); };
    B_LarguraPagina->OnClick = [this](QObject *) { Viewer->SetZoomSetting(TRpZoomSetting::zsPageWidth); };
    B_Primeira->OnClick = [this](QObject *) { Viewer->FirstPage(); };
    B_Anterior->OnClick = [this](QObject *) { Viewer->PriorPage(); };
    B_Proxima->OnClick = [this](QObject *) { Viewer->NextPage(); };
    B_Ultima->OnClick = [this](QObject *) { Viewer->LastPage(); };
    B_Imprimir->OnClick = [this](QObject *) { Viewer->Print(); };
    B_SalvarPdf->OnClick = [this](QObject *) { SalvarPdf(); };
    B_Fechar->OnClick = [this](QObject *) { Close(); };

    // Keys of the window: Esc closes, Page Up / Page Down turn pages.
    const struct {
        QKeySequence key;
        TSpeedButton *button;
    } keys[] = {{QKeySequence(Qt::Key_Escape), B_Fechar},
                {QKeySequence(Qt::Key_PageDown), B_Proxima},
                {QKeySequence(Qt::Key_PageUp), B_Anterior},
                {QKeySequence(Qt::CTRL | Qt::Key_P), B_Imprimir}};
    for (const auto &k : keys) {
        auto *shortcut = new QShortcut(k.key, this);
        TSpeedButton *target = k.button;
        // The key goes through the button's Click, so it runs the same OnClick as a mouse click.
        // Passing the button as receiver drops the connection if the button is destroyed.
        connect(shortcut, &QShortcut::activated, target,
                [target] { DispatchEvent(target, [target] { target->Click(); }); });
    }
}

// The bar must already have a layout; here the constructor creates the row before any button.
TSpeedButton *TRpPreviewWindow::button(const QString &name, const QString &caption, const QString &hint, QWidget *bar)
{
    auto *b = new TSpeedButton(bar);
    b->setObjectName(name);
    b->SetCaption(caption);
    b->SetHint(hint);
    bar->layout()->addWidget(b);
    return b;
}

// The shared pointer is moved on to the viewer, which keeps the pages alive while they are shown.
void TRpPreviewWindow::ShowPages(TRpPreparedReportPtr pages) { Viewer->ShowPages(std::move(pages)); }

void TRpPreviewWindow::SalvarPdf()
{
    const TRpPreparedReportPtr pages = Viewer->Pages();
    // Without pages in the viewer there is nothing to save.
    if (!pages)
        return;
    QString fileName = Rp::DeviceHooks().PdfFileName(this, Rp::SuggestedPdfName(pages->Title));
    // An empty name from the hook ends it without writing anything.
    if (fileName.isEmpty())
        return;
    // The extension is added unless it is already there in any case: "vendas" becomes
    // "vendas.pdf", and "VENDAS.PDF" is left as it is.
    if (!fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    Rp::SavePdf(*pages, fileName);
}
