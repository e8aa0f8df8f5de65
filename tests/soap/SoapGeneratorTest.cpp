// soapgen on definitions that must stop the build: each mistake is reported with
// the file and line at fault, and nothing is generated for the unit.

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct GeneratorRun {
    int exitCode;
    QString errors;
};

GeneratorRun soapgen(const QTemporaryDir &dir, const QString &unit, const QString &definition)
{
    const QString settings = dir.filePath(QStringLiteral("Settings.soapdef"));
    QFile s(settings);
    EXPECT_TRUE(s.open(QIODevice::WriteOnly));
    s.write("setting HOST \"http://h\"\n");
    s.close();
    const QString path = dir.filePath(unit + QStringLiteral(".soapdef"));
    QFile d(path);
    EXPECT_TRUE(d.open(QIODevice::WriteOnly));
    d.write(definition.toUtf8());
    d.close();

    QProcess process;
    process.start(QStringLiteral(SOAPGEN_PATH), {dir.filePath(QStringLiteral("out")), settings, path});
    EXPECT_TRUE(process.waitForFinished(10000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

TEST(SoapGenerator, AcceptsAMinimalUnit)
{
    QTemporaryDir dir;
    const GeneratorRun run = soapgen(dir, QStringLiteral("Mini"), QStringLiteral(
        "unit Mini\nnamespace svc = HOST + \"/x\"\n"
        "interface IMini {00000000-0000-0000-0000-000000000000}\n"
        "  namespace svc\n  encoding \"utf-8\"\n  action \"\"\n"
        "  op Ping(texto: string): Resposta\nend\n"
        "class Resposta in svc element\n  Texto: string 1\nend\n"));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out/Mini.h"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out/Mini.cpp"))));
}

TEST(SoapGenerator, ReportsMistakesWithFileAndLine)
{
    struct Case {
        const char *mistake;
        const char *definition;
        const char *message; // expected after "Unit.soapdef:<line>: "
    };
    const Case cases[] = {
        {"unknown member type", "unit U\nclass A in \"urn:a\"\n  x: Nada 0\nend\n", "3: unknown type 'Nada'"},
        {"item on a non-array", "unit U\nclass A in \"urn:a\"\n  x: string 1 item \"y\"\nend\n",
         "3: 'item' names array items"},
        {"unbounded scalar", "unit U\nclass A in \"urn:a\"\n  x: int 2\nend\n", "3: flag 2 (unbounded)"},
        {"element without a class", "unit U\nelement A\n", "2: element needs a data class"},
        {"clashing C++ names", "unit U\nclass A in \"urn:a\"\n  Id: int 0\n  SetId: int 0\nend\n",
         "4: member SetId clashes"},
        {"unknown namespace", "unit U\nclass A in nowhere\nend\n", "2: unknown namespace or setting 'nowhere'"},
        {"unit named after another file", "unit V\n", "1: unit V must live in V.soapdef"},
        {"registration of no parameter",
         "unit U\ninterface I {00000000-0000-0000-0000-000000000000}\n namespace \"urn:i\"\n"
         " encoding \"\"\n action \"\"\n op F(a: int): int\n  param b flags 4\nend\n",
         "6: 'param b' is neither a parameter nor the result element FResult"},
        {"missing end", "unit U\nclass A in \"urn:a\"\n  x: int 0\n", "2: missing 'end'"},
        {"unbalanced parenthesis", "unit U\ninterface I {00000000-0000-0000-0000-000000000000}\n op F(a: int\n",
         "3: unbalanced '('"},
        {"malformed identifier", "unit U\ninterface I {E24CA0A5-92F0-51BF}\nend\n", "2: malformed interface identifier"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mistake);
        QTemporaryDir dir;
        const GeneratorRun run = soapgen(dir, QStringLiteral("U"), QString::fromUtf8(c.definition));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(QStringLiteral("U.soapdef:"))) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.message))) << run.errors.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out/U.h"))));
    }
}

// A library of shared types and a unit that uses it: the unit's registration names
// the library's classes (each followed by its element class), arrays and enumerations.
struct Definition {
    const char *name;
    const char *text;
};

GeneratorRun soapgenFiles(const QTemporaryDir &dir, const QList<Definition> &definitions)
{
    QStringList arguments{dir.filePath(QStringLiteral("out")), dir.filePath(QStringLiteral("Settings.soapdef"))};
    QFile s(arguments[1]);
    EXPECT_TRUE(s.open(QIODevice::WriteOnly));
    s.write("setting HOST \"http://h\"\n");
    s.close();
    for (const Definition &d : definitions) {
        const QString path = dir.filePath(QString::fromLatin1(d.name) + QStringLiteral(".soapdef"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(d.text);
        f.close();
        arguments << path;
    }
    QProcess process;
    process.start(QStringLiteral(SOAPGEN_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(10000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

const char *const kLibrary = "library Lib\nnamespace lib = HOST + \"/lib\"\n"
                             "class Pessoa in lib element\n  Nome: string 5\nend\n"
                             "array ArrayOfPessoa in lib of Pessoa\nenum Tipo in lib: A B\n";

TEST(SoapGenerator, UnitsRegisterTheSharedTypesTheyName)
{
    QTemporaryDir dir;
    const GeneratorRun run = soapgenFiles(dir, {{"Lib", kLibrary},
        {"Use", "unit Use\nuse Lib\ninterface I {00000000-0000-0000-0000-000000000000}\n"
                "  namespace lib\n  encoding \"\"\n  action \"\"\n  op F(p: Pessoa, t: Tipo): ArrayOfPessoa\n"
                "    param p namespace lib flags 4\nend\nregister Tipo Pessoa\n"}});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QFile source(dir.filePath(QStringLiteral("out/Use.cpp")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(source.readAll());
    const qsizetype tipo = text.indexOf(QStringLiteral("RegisterXSInfo(::Lib::TypeInfo_Tipo"));
    const qsizetype pessoa = text.indexOf(QStringLiteral("RegisterXSClass(::Lib::Pessoa::StaticInfo"));
    const qsizetype element = text.indexOf(QStringLiteral("RegisterXSClass(::Lib::Pessoa2::StaticInfo"));
    EXPECT_TRUE(tipo >= 0 && pessoa > tipo && element > pessoa) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("ArrayOfPessoa::StaticInfo,"))); // not named: not registered
    // The library registers nothing by itself.
    QFile library(dir.filePath(QStringLiteral("out/Lib.h")));
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(library.readAll()).contains(QStringLiteral("void Register(")));
}

TEST(SoapGenerator, ReportsMistakesWithSharedTypes)
{
    struct Case {
        const char *mistake;
        QList<Definition> files;
        const char *message;
    };
    const Case cases[] = {
        {"register an unknown type", {{"Lib", kLibrary}, {"Use", "unit Use\nuse Lib\nregister Nada\n"}},
         "Use.soapdef:3: 'Nada' is no type of a used library"},
        {"register an element class", {{"Lib", kLibrary}, {"Use", "unit Use\nuse Lib\nregister Pessoa2\n"}},
         "Use.soapdef:3: 'Pessoa2' is an element class"},
        {"register twice", {{"Lib", kLibrary}, {"Use", "unit Use\nuse Lib\nregister Tipo\nregister Tipo\n"}},
         "Use.soapdef:4: 'Tipo' registered twice"},
        {"library given after its user", {{"Use", "unit Use\nuse Lib\n"}, {"Lib", kLibrary}},
         "Use.soapdef:2: unknown library 'Lib'"},
        {"library with an interface",
         {{"Lib", "library Lib\ninterface I {00000000-0000-0000-0000-000000000000}\n namespace \"urn:i\"\n"
                  " encoding \"\"\n action \"\"\nend\n"}},
         "Lib.soapdef:2: a library declares types only"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mistake);
        QTemporaryDir dir;
        const GeneratorRun run = soapgenFiles(dir, c.files);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(QString::fromLatin1(c.message))) << run.errors.toStdString();
    }
}

} // namespace
