/*
 * Builds the module's data module: the language dispatcher, the TDatabase for "Data_Base", the
 * grid localizer, the style repository and three image lists, all parented to it. The database's
 * AfterConnect handler opens role VERAN_USER, runs the session's NLS routine and then sets the
 * company: the one last passed to SetEmpresa, else the DEFAULT COMPANY parameter, else 1.
 * SetEmpresa sets the company on the open session and remembers it for later connections.
 * RolePasswordSetting reads the role password from the same two environment settings the host
 * reads.
 */
#include "U_Datamodule_Library.h"

#include "EDatabaseError.h"
#include "FormatSettings.h"
#include "TApplication.h"
#include "TQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// The destructor resets it only while it still points to the instance being destroyed, so a newer
// instance is not lost.
TDataModule_Library *DataModule_Library = nullptr;

namespace {

// Design-time connection parameters; the deployment supplies server, user and
// password (left empty here, so libpq's own settings apply).
const QStringList kDesignParams = {
    QStringLiteral("SERVER NAME="),
    QStringLiteral("NET PROTOCOL=TNS"),
    QStringLiteral("OPEN MODE=READ/WRITE"),
    QStringLiteral("SCHEMA CACHE SIZE=8"),
    QStringLiteral("LANGDRIVER=BLLT1PT0"),
    QStringLiteral("SQLQRYMODE=SERVER"),
    QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
    QStringLiteral("SCHEMA CACHE TIME=-1"),
    QStringLiteral("MAX ROWS=-1"),
    QStringLiteral("BATCH COUNT=200"),
    QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
    QStringLiteral("SCHEMA CACHE DIR="),
    QStringLiteral("ENABLE BCD=FALSE"),
    QStringLiteral("ENABLE INTEGERS=FALSE"),
    QStringLiteral("LIST SYNONYMS=NONE"),
    QStringLiteral("ROWSET SIZE=20"),
    QStringLiteral("BLOBS TO CACHE=6144"),
    QStringLiteral("BLOB SIZE=8192"),
    QStringLiteral("USER NAME="),
    QStringLiteral("PASSWORD="),
    QStringLiteral("DEFAULT COMPANY=1"),
};

// Each statement gets its own query on "Data_Base", freed when the function returns; bind runs
// before ExecSQL so the parameters are set first.
void execBlock(const QString &sql, const std::function<void(TQuery &)> &bind = {})
{
    TQuery q;
    q.DatabaseName = QStringLiteral("Data_Base");
    q.SQL().Add(sql);
    if (bind)
        bind(q);
    q.ExecSQL();
}

// A number written with the module's decimal separator; anything else is not one.
bool parseModuleNumber(const QString &text, double &value)
{
    const QString t = text.trimmed();
    // Examples with ',' as separator: "1,5" gives 1.5; "1.5" and "1.000,5" are rejected for
    // holding the other separator; blank text is rejected.
    const QChar sep = FormatSettings().DecimalSeparator;
    const QChar other = sep == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    if (t.isEmpty() || t.contains(other))
        return false;
    bool ok = false;
    value = QString(t).replace(sep, QLatin1Char('.')).toDouble(&ok);
    return ok;
}

TcxStyle style(const char *background, const char *text, bool verdana, bool bold = false, bool font = true)
{
    TcxStyle s;
    s.Color = QColor(QLatin1String(background));
    // A null text colour leaves TextColor as a default TcxStyle has it.
    if (text)
        s.TextColor = QColor(QLatin1String(text));
    // Verdana styles use 11-pixel type and Tahoma ones 13; passing font as false clears
    // AssignsFont.
    s.Font = verdana ? QFont(QStringLiteral("Verdana")) : QFont(QStringLiteral("Tahoma"));
    s.Font.setPixelSize(verdana ? 11 : 13);
    s.Font.setBold(bold);
    s.AssignsFont = font;
    return s;
}

} // namespace

TDataModule_Library::TDataModule_Library(QObject *owner)
    : QObject(owner),
      siLangDispatcher_Main(new TsiLangDispatcher(this)),
      Database1(new TDatabase(this)),
      cxLocalizer(new TcxLocalizer(this)),
      Main_StyleRepository(new TcxStyleRepository(this)),
      imageListVeiculos(new TImageList(256, 150, this)),
      ImageListCheckListVeiculos(new TImageList(256, 150, this)),
      ImageListPneus(new TImageList(48, 70, this))
{
    setObjectName(QStringLiteral("DataModule_Library"));
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    siLangDispatcher_Main->LangNames = {QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                                        QStringLiteral("English")};
    siLangDispatcher_Main->LangCodes = {QStringLiteral("pt"), QStringLiteral("es"), QStringLiteral("en")};
    siLangDispatcher_Main->FilePrefix = QStringLiteral(":/i18n/afericao_");
    // Message boxes speak the active language too.
    connect(siLangDispatcher_Main, &TsiLangDispatcher::LanguageChanged, this, [](int language) {
        if (TApplication *app = Application())
            app->Language = language;
    });

    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->DatabaseName = QStringLiteral("Data_Base");
    Database1->DriverName = QStringLiteral("ORACLE");
    Database1->LoginPrompt = false;
    Database1->SessionName = QStringLiteral("Default");
    Database1->Params.Assign(kDesignParams);
    // Wrapped in a lambda so the handler runs as a member with access to empresa_.
    Database1->AfterConnect = [this](TDatabase *sender) { Database1AfterConnect(sender); };
    // Where lists read on past their first batch: the deployment's reading
    // side (a standby, a pooler's reading pool); unset, the host's connection.
    Database1->ReadingConnInfo = qEnvironmentVariable("AFERICAO_LEITURA_CONNINFO");
    // What the ERP's session routines keep in the session and the lists read.
    Database1->CarriedSettings = {QStringLiteral("veran.empresa"), QStringLiteral("veran.nls_numeric_characters")};
    Database1->ApplicationName = QStringLiteral("afericao");
    // The ERP's routine that opens a role to the login by its password.
    Database1->RoleGate = QStringLiteral("veran.verifica_senha_papel");
    // Read through a function on each use, so a changed or missing setting shows up when the
    // password is needed, not at construction.
    Database1->RolePassword = [] { return RolePasswordSetting(); };

    cxLocalizer->setObjectName(QStringLiteral("cxLocalizer"));
    Main_StyleRepository->setObjectName(QStringLiteral("Main_StyleRepository"));
    // Only the two 256 by 150 image lists are marked transparent; ImageListPneus keeps its
    // default.
    buildStyles();
    imageListVeiculos->Transparent = true;
    ImageListCheckListVeiculos->Transparent = true;

    // A failure of the creation handler is shown and creation goes on.
    TApplication *app = Application();
    // Without an application object the creation handler runs directly, and its exceptions reach
    // whoever constructs this module.
    if (app)
        app->Dispatch(this, [this] { DataModuleCreate(this); });
    else
        DataModuleCreate(this);
}

TDataModule_Library::~TDataModule_Library()
{
    // Closing lets an adopted connection go; only a self-made one is finished.
    Database1->Close();
    if (DataModule_Library == this)
        DataModule_Library = nullptr;
}

QString TDataModule_Library::TranslationFilePath()
{
    // The translation file is looked up beside the executable, not in the working directory.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
}

void TDataModule_Library::DataModuleCreate(QObject *)
{
    const QString path = TranslationFilePath();
    // Without the file the localizer stays inactive and nothing is reported.
    if (!QFileInfo::exists(path))
        return;
    cxLocalizer->LoadFromFile(path);
    cxLocalizer->SetLanguage(1);
    cxLocalizer->Active = true;
}

void TDataModule_Library::Database1AfterConnect(TDatabase *Sender)
{
    // The password travels only as a bound value (the driver takes it out of the text).
    execBlock(QStringLiteral("SET ROLE VERAN_USER IDENTIFIED BY ") + RolePasswordSetting());
    execBlock(QStringLiteral("BEGIN VERAN.SET_NLS_PARAMETERS; END;"));
    double empresa = 1;
    // A value from SetEmpresa wins; otherwise "DEFAULT COMPANY=3" gives 3, while an empty or
    // unparsable value such as "abc" falls back to 1.
    if (empresa_)
        empresa = *empresa_;
    else if (!parseModuleNumber(Sender->Params.Value(QStringLiteral("DEFAULT COMPANY")), empresa))
        empresa = 1;
    // The company is bound as a float parameter, not written into the block's text.
    execBlock(QStringLiteral("BEGIN VERAN.PKG_VERAN.SET_EMPRESA(:empresa); END;"),
              [empresa](TQuery &q) { q.ParamByName(QStringLiteral("empresa")).SetAsFloat(empresa); });
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    execBlock(QStringLiteral("BEGIN VERAN.PKG_VERAN.SET_EMPRESA(:empresa); END;"),
              [codigo_empresa](TQuery &q) { q.ParamByName(QStringLiteral("empresa")).SetAsFloat(codigo_empresa); });
    // Remembered only after the block succeeded, so a failed call keeps the previous company for
    // later reconnects.
    empresa_ = codigo_empresa;
}

void TDataModule_Library::buildStyles()
{
    auto &s = Main_StyleRepository->Styles;
    // Styles 1 to 11 use Verdana and 12 to 23 Tahoma; several names share identical settings.
    for (const char *n : {"cxStyle1", "cxStyle3"})
        s[QLatin1String(n)] = style("#FFFFFF", "#000000", true);
    s[QStringLiteral("cxStyle2")] = style("#F1F0ED", "#000000", true);
    for (const char *n : {"cxStyle4", "cxStyle9"})
        s[QLatin1String(n)] = style("#D4D0C8", "#000000", true);
    s[QStringLiteral("cxStyle5")] = style("#808080", "#D4D0C8", true);
    s[QStringLiteral("cxStyle6")] = style("#3A6EA5", "#FFFFFF", true);
    s[QStringLiteral("cxStyle7")] = style("#DEDEBC", nullptr, true);
    for (const char *n : {"cxStyle8", "cxStyle11"})
        s[QLatin1String(n)] = style("#0A246A", "#FFFFFF", true);
    s[QStringLiteral("cxStyle10")] = style("#FFFFFF", "#0A246A", true);
    s[QStringLiteral("cxStyle12")] = style("#D4D0C8", "#000000", false);
    s[QStringLiteral("cxStyle13")] = style("#FFFFFF", "#000000", false);
    s[QStringLiteral("cxStyle14")] = style("#D4D0C8", "#000000", false, false, false);
    s[QStringLiteral("cxStyle15")] = style("#FFFFFF", "#000000", false, false, false);
    s[QStringLiteral("cxStyle16")] = style("#D4D0C8", "#000000", false);
    s[QStringLiteral("cxStyle17")] = style("#808080", "#D4D0C8", false);
    s[QStringLiteral("cxStyle18")] = style("#3A6EA5", "#FFFFFF", false, true);
    for (const char *n : {"cxStyle19", "cxStyle21"})
        s[QLatin1String(n)] = style("#D4D0C8", "#000000", false, true);
    for (const char *n : {"cxStyle20", "cxStyle23"})
        s[QLatin1String(n)] = style("#0A246A", "#FFFFFF", false);
    s[QStringLiteral("cxStyle22")] = style("#FFFFFF", "#0A246A", false);

    TcxStyleSheet sheet;
    sheet.Caption = QStringLiteral("Windows Standard");
    sheet.Styles = {{QStringLiteral("Content"), QStringLiteral("cxStyle1")},
                    {QStringLiteral("ContentEven"), QStringLiteral("cxStyle2")},
                    {QStringLiteral("ContentOdd"), QStringLiteral("cxStyle3")},
                    {QStringLiteral("Inactive"), QStringLiteral("cxStyle8")},
                    {QStringLiteral("Selection"), QStringLiteral("cxStyle11")},
                    {QStringLiteral("Footer"), QStringLiteral("cxStyle4")},
                    {QStringLiteral("Group"), QStringLiteral("cxStyle5")},
                    {QStringLiteral("GroupByBox"), QStringLiteral("cxStyle6")},
                    {QStringLiteral("Header"), QStringLiteral("cxStyle7")},
                    {QStringLiteral("Indicator"), QStringLiteral("cxStyle9")},
                    {QStringLiteral("Preview"), QStringLiteral("cxStyle10")}};
    // Default is assigned before BandHeader is added, and Default2 after it.
    Main_StyleRepository->StyleSheets[QStringLiteral("Default")] = sheet;
    sheet.Styles[QStringLiteral("BandHeader")] = QStringLiteral("cxStyle12");
    Main_StyleRepository->StyleSheets[QStringLiteral("Default2")] = sheet;
}

QString RolePasswordSetting()
{
    const QString file = qEnvironmentVariable("AFERICAO_ROLE_PASSWORD_FILE");
    // The file wins over the variable; a file that is empty after trimming falls through to
    // AFERICAO_ROLE_PASSWORD, while an unreadable one throws.
    if (!file.isEmpty()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Não foi possível ler a senha do papel VERAN_USER no arquivo "
                                           "indicado por AFERICAO_ROLE_PASSWORD_FILE (%1).")
                                .arg(f.errorString()));
        // Surrounding whitespace is dropped, so a file holding "abc" and a newline yields "abc".
        const QString password = QString::fromUtf8(f.readAll()).trimmed();
        if (!password.isEmpty())
            return password;
    }
    const QString password = qEnvironmentVariable("AFERICAO_ROLE_PASSWORD");
    if (password.isEmpty())
        throw Exception(QStringLiteral("Senha do papel VERAN_USER não configurada: defina "
                                       "AFERICAO_ROLE_PASSWORD_FILE ou AFERICAO_ROLE_PASSWORD."));
    return password;
}
