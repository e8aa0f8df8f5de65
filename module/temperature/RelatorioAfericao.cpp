/*
 * Builds the gauging sheet once, in the constructor: a page header with the logo, the title, the
 * vehicle fields, the three verdict rows and the section bars; a detail band with the stretching
 * note; and a footer with the system name, the user, the issue time and the page count. Every
 * data-bound item is collected in textosDados_ so that LigaDados can point them, the report and
 * the note at the data source's current data set, both at construction and before each run. The
 * header band's BeforePrint calls PreencheCabecalho. It uses the queries LeiturasDoCabecalho
 * handed out if the caller opened them, and otherwise reads the logo and the user itself.
 */
#include "RelatorioAfericao.h"

#include "Rotinas.h"
#include "TDataSource.h"
#include "TQuery.h"
#include "TRpReport.h"

namespace {

// Positions in millimetres from the top-left corner of the printable area.
constexpr double kMargem = 6.35;
constexpr double kFimRotulos = 57.7;    // labels are right-aligned up to here
constexpr double kInicioValores = 59.0; // values start here
constexpr double kLarguraValores = 120.4;
constexpr double kLarguraStatus = 29.6;
constexpr double kInicioFaixa = 99.7; // expected range and deviation beside a verdict
constexpr double kLarguraFaixa = 79.6;
constexpr double kAlturaTexto = 4.0;
constexpr double kLarguraBarra = 188.6;
constexpr double kAlturaBarra = 5.6;

// Applied only to the value items whose field starts with TEMPERATURA_, so 3.25 shows with one
// decimal and the degree suffix.
const QString kFormatoTemperatura = QStringLiteral("0.0 Cº");

QFont arial(double pontos, bool negrito = false, bool italico = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    f.setItalic(italico);
    return f;
}

// Every plain label on the sheet gets the same fixed height, so the vertical positions in the
// field tables below are the only thing that spaces the rows.
TRpLabel *texto(TRpBand *band, const QString &nome, const QString &caption, double left, double top, double width,
                const QFont &font)
{
    auto *l = band->Add<TRpLabel>(nome);
    l->Caption = caption;
    l->Font = font;
    l->Left = left;
    l->Top = top;
    l->Width = width;
    l->Height = kAlturaTexto;
    return l;
}

// A bold label whose text ends where the values begin.
TRpLabel *rotulo(TRpBand *band, const QString &nome, const QString &caption, double top)
{
    auto *l = texto(band, nome, caption, 0, top, kFimRotulos, arial(9, true));
    l->Alignment = TRpAlignment::taRightJustify;
    return l;
}

// The item is named after its field with a ppDB prefix, so each field may appear only once per
// band. Without a left and a width it lands in the values column at full width.
TRpDBText *valor(TRpBand *band, const QString &campo, double top, double left = kInicioValores,
                 double width = kLarguraValores)
{
    auto *t = band->Add<TRpDBText>(QStringLiteral("ppDB") + campo);
    t->DataField = campo;
    t->Font = arial(9);
    t->Left = left;
    t->Top = top;
    t->Width = width;
    t->Height = kAlturaTexto;
    return t;
}

// A grey bar across the sheet with its section title centred in it.
void barra(TRpBand *band, const QString &nome, const QString &titulo, double left, double top)
{
    auto *fundo = band->Add<TRpShape>(QStringLiteral("ppShape") + nome);
    fundo->Brush = QColor(0xC3, 0xC3, 0xC3);
    fundo->Pen = QColor(); // no outline
    fundo->Left = left;
    fundo->Top = top;
    fundo->Width = kLarguraBarra;
    fundo->Height = kAlturaBarra;

    const QFont font = arial(9, true);
    auto *l = texto(band, QStringLiteral("ppLbl") + nome, titulo, left, 0, kLarguraBarra, font);
    // The label is moved down by half the space the font's line leaves in the 5.6 mm bar. For
    // instance, a 3.6 mm line on the bar at 48.7 starts at 49.7, leaving 1 mm above and below.
    l->Top = top + (kAlturaBarra - Rp::LineHeightMm(font)) / 2;
    l->Alignment = TRpAlignment::taCenter;
}

TRpLine *linha(TRpBand *band, const QString &nome, double top, double width)
{
    auto *l = band->Add<TRpLine>(nome);
    l->Position = TRpLinePosition::lpTop;
    l->Weight = 0.75;
    l->Top = top;
    l->Width = width;
    return l;
}

} // namespace

// The data source is held through a QPointer, so LigaDados sees null rather than a dangling
// pointer if the source is destroyed first.
RelatorioAfericao::RelatorioAfericao(TDataSource *dsRelatorio, QObject *owner)
    : QObject(owner),
      ppRelatorio(new TRpReport(this)),
      ppHeaderBand1(nullptr),
      ppDetailBand1(nullptr),
      ppFooterBand1(nullptr),
      ppLogoEmpresa(nullptr),
      pplblNomeUsuario(nullptr),
      dsRelatorio_(dsRelatorio)
{
    TRpReport &r = *ppRelatorio;
    r.setObjectName(QStringLiteral("ppRelatorio"));
    r.Title = QStringLiteral("Aferição Temperatura Veicular");
    r.Page = TRpPageSetup{};
    r.Page.MarginTop = r.Page.MarginBottom = r.Page.MarginLeft = r.Page.MarginRight = kMargem;
    r.Font = arial(9);

    // ---------------------------------------------------------------- header
    TRpBand *h = ppHeaderBand1 = r.AddBand(TRpBandKind::bkPageHeader, QStringLiteral("ppHeaderBand1"), 107.7);
    // The header is filled just before it prints rather than here, because the logo and the user
    // name are read from the database at print time.
    h->BeforePrint = [this](QObject *) { PreencheCabecalho(); };

    ppLogoEmpresa = h->Add<TRpImage>(QStringLiteral("ppLogoEmpresa"));
    ppLogoEmpresa->Left = 0;
    ppLogoEmpresa->Top = 1.1;
    ppLogoEmpresa->Width = 40.7;
    ppLogoEmpresa->Height = 16.4;
    ppLogoEmpresa->Stretch = true;
    ppLogoEmpresa->MaintainAspectRatio = true;
    ppLogoEmpresa->Center = true;

    // The title is right-aligned in a 120 mm box whose right edge sits at 193.7 mm, so its left
    // edge is at 73.7 mm.
    const double fimTitulo = 193.7, larguraTitulo = 120;
    auto *titulo = texto(h, QStringLiteral("ppLblTitulo"), QStringLiteral("Aferição Temperatura Veicular"),
                         fimTitulo - larguraTitulo, 12.4, larguraTitulo, arial(12, true));
    titulo->Height = 5.3;
    titulo->Alignment = TRpAlignment::taRightJustify;
    linha(h, QStringLiteral("ppLineTitulo"), 18.3, 197.4);

    struct Campo {
        double top;
        const char *rotulo;
        const char *campo;
    };
    const Campo veiculo[] = {
        {20.9, "Data:", "DATA_CONFERENCIA"},
        {25.1, "Veículo:", "DESCRICAO_EQUIPAMENTO"},
        {29.4, "Transportadora:", "P_RAZAO_TRANSPORTADORA"},
        {33.6, "Motorista:", "P_NOME_MOTORISTA"},
        {37.8, "Horímetro:", "ODOMETRO_HORIMETRO"},
        {42.1, "Marca Equipamento:", "MARCA_EQUIPAMENTO_FRIO"},
        {56.6, "Horário de Finalização:", "HORA_FINALIZACAO"},
        {60.9, "Temperatura Final do Veículo:", "TEMPERATURA_VEICULO"},
        {65.1, "Temperatura Final do Termômetro:", "TEMPERATURA_TERMOMETRO"},
    };
    // Each field gets a right-aligned bold label ending at 57.7 mm and a value from 59 mm on the
    // same top. Every value item is kept so that LigaDados can rebind it.
    for (const Campo &c : veiculo) {
        const QString campo = QString::fromLatin1(c.campo);
        rotulo(h, QStringLiteral("ppLbl") + campo, QString::fromUtf8(c.rotulo), c.top);
        TRpDBText *t = valor(h, campo, c.top);
        if (campo.startsWith(QLatin1String("TEMPERATURA_")))
            t->DisplayFormat = kFormatoTemperatura;
        textosDados_.push_back(t);
    }
    barra(h, QStringLiteral("Afericao"), QStringLiteral("Aferição"), 5.0, 48.7);
    barra(h, QStringLiteral("Laudo"), QStringLiteral("Laudo Final"), 5.0, 73.0);

    const Campo laudo[] = {
        {81.0, "Resfriado Mercado Interno:", "RESFRIADO"},
        {85.2, "Congelado Mercado Interno", "CONGELADO_MI"},
        {89.4, "Congelado Mercado Externo:", "CONGELADO_ME"},
    };
    // Each storage range produces three items on one line: its label, the STATUS_ field in a
    // narrow column, and the DESCRICAO_TEMP_ field in grey italics from 99.7 mm for the expected
    // range and deviation.
    for (const Campo &c : laudo) {
        const QString faixa = QString::fromLatin1(c.campo);
        rotulo(h, QStringLiteral("ppLblStatus") + faixa, QString::fromUtf8(c.rotulo), c.top);
        textosDados_.push_back(valor(h, QStringLiteral("STATUS_") + faixa, c.top, kInicioValores, kLarguraStatus));
        TRpDBText *descricao = valor(h, QStringLiteral("DESCRICAO_TEMP_") + faixa, c.top, kInicioFaixa, kLarguraFaixa);
        descricao->Font.setItalic(true);
        descricao->FontColor = QColor(0xAD, 0xAD, 0xAD);
        textosDados_.push_back(descricao);
    }
    rotulo(h, QStringLiteral("ppLblValidade"), QStringLiteral("Validade:"), 96.0);
    // The validity date uses the narrow status width, like the verdicts above it.
    textosDados_.push_back(valor(h, QStringLiteral("DATA_PROXIMA_ACAO"), 96.0, kInicioValores, kLarguraStatus));
    // This bar closes the header at 102.1 + 5.6 = 107.7 mm, which is the header band's height, so
    // the note in the detail band follows directly under it.
    barra(h, QStringLiteral("Observacao"), QStringLiteral("Observação"), kMargem, 102.1);

    // ---------------------------------------------------------------- detail
    ppDetailBand1 = r.AddBand(TRpBandKind::bkDetail, QStringLiteral("ppDetailBand1"), 17.7);
    ppObservacao_ = ppDetailBand1->Add<TRpDBMemo>(QStringLiteral("ppDBMemoObservacao"));
    ppObservacao_->DataField = QStringLiteral("OBSERVACAO");
    ppObservacao_->Font = arial(8);
    ppObservacao_->Left = kMargem;
    ppObservacao_->Top = 0.6;
    ppObservacao_->Width = kLarguraBarra;
    ppObservacao_->Height = 16.4;
    ppObservacao_->WordWrap = true;
    ppObservacao_->Stretch = true; // long notes make the band taller

    // ---------------------------------------------------------------- footer
    TRpBand *f = ppFooterBand1 = r.AddBand(TRpBandKind::bkPageFooter, QStringLiteral("ppFooterBand1"), 4.5);
    // The line is sized to the printable width and also aligned to the band width, so it spans the
    // footer whatever the page setup.
    linha(f, QStringLiteral("ppLineRodape"), 0, r.Page.PrintableWidth())->AlignToBand = TRpBandAlign::baWidth;
    const double topoRodape = 0.7;
    const QFont rodape = arial(8);
    texto(f, QStringLiteral("ppLblSistema"), QStringLiteral("TALVOREN - Software"), 0.5, topoRodape, 40, rodape)
        ->AutoSize = true;
    texto(f, QStringLiteral("ppLblUsuario"), QStringLiteral("Usuário:"), 69.6, topoRodape, 10, rodape)->AutoSize = true;
    // The caption is a placeholder that PreencheCabecalho replaces before each header prints.
    pplblNomeUsuario = texto(f, QStringLiteral("pplblNomeUsuario"), QStringLiteral("NomeUsuario"), 80.4, topoRodape, 45,
                             rodape);
    pplblNomeUsuario->AutoSize = true;
    texto(f, QStringLiteral("ppLblEmissao"), QStringLiteral("Emissão:"), 128.9, topoRodape, 11, rodape)->AutoSize =
        true;

    auto *emissao = f->Add<TRpSystemData>(QStringLiteral("ppSystemEmissao"));
    emissao->Data = TRpSystemDataKind::sdDateTime;
    emissao->Font = rodape;
    emissao->Left = 141.0;
    emissao->Top = topoRodape;
    emissao->Height = kAlturaTexto;

    // Starts at 186.3 mm while it fits; a longer wording grows to the left so
    // that it never passes the right margin.
    auto *pagina = f->Add<TRpSystemData>(QStringLiteral("ppSystemPagina"));
    pagina->Data = TRpSystemDataKind::sdPageNofM;
    pagina->Font = rodape;
    pagina->Left = 186.3;
    pagina->Top = topoRodape;
    pagina->Height = kAlturaTexto;
    // Right alignment to the band makes the item grow leftwards when its text is longer than the
    // space from 186.3 mm.
    pagina->AlignToBand = TRpBandAlign::baRight;

    // The data set is looked up again at every run: the list form may set or
    // replace its query after building the sheet.
    r.BeforePrint = [this](QObject *) { LigaDados(); };
    // Called here as well as before each run, so a report previewed without a run still has its
    // items bound to whatever data set exists now.
    LigaDados();
}

void RelatorioAfericao::LigaDados()
{
    // With no data source, or one already destroyed, every item is bound to null rather than to a
    // stale data set.
    TDataSet *ds = dsRelatorio_ ? dsRelatorio_->DataSet() : nullptr;
    ppRelatorio->DataSet = ds;
    for (TRpDBText *t : textosDados_)
        t->DataSet = ds;
    ppObservacao_->DataSet = ds;
}

RelatorioAfericao::~RelatorioAfericao() = default;

// The logo query is handed out only while the logo has not been attempted yet (tag 0); the user
// query is handed out every time. Each call replaces any queries from an earlier call that were
// never consumed.
std::vector<TQuery *> RelatorioAfericao::LeiturasDoCabecalho()
{
    std::vector<TQuery *> leituras;
    if (ppLogoEmpresa->Visible && ppLogoEmpresa->Tag == 0) {
        logotipo_ = ConsultaLogotipoEmpresa();
        leituras.push_back(logotipo_.get());
    }
    usuario_ = ConsultaUsuarioBanco();
    leituras.push_back(usuario_.get());
    return leituras;
}

// Moving both members into locals consumes them: the next header finds them null and reads for
// itself, so a pre-read result serves exactly one header.
void RelatorioAfericao::PreencheCabecalho()
{
    // What was read with the gauging serves once; otherwise it is read now.
    const std::unique_ptr<TQuery> logotipo = std::move(logotipo_), usuario = std::move(usuario_);
    if (ppLogoEmpresa->Visible && ppLogoEmpresa->Tag == 0) {
        // The tag is set before the read, so a read that throws is not retried on later headers or
        // runs.
        ppLogoEmpresa->Tag = 1;
        // A missing or unreadable logo leaves the image empty, without a message.
        try {
            // The pre-read query is used only if the caller actually opened it; a query left
            // closed falls back to reading the logo now.
            ppLogoEmpresa->Picture = logotipo && logotipo->Active() ? LogotipoLido(*logotipo) : LogotipoEmpresa();
        } catch (...) { // catches everything: whatever the logo raised, the sheet prints without it
            ppLogoEmpresa->Picture = QImage();
        }
    }
    // The user name has no tag and is filled at every header, from the opened query when there is
    // one, otherwise read now.
    pplblNomeUsuario->Caption = usuario && usuario->Active() ? UsuarioLido(*usuario) : UsuarioBanco();
}
