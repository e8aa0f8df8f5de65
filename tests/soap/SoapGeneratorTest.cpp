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

// Writes a one-line settings file defining HOST, writes the definition to a file named after the
// unit, runs soapgen on the two and returns its exit code and standard error. The file name
// follows the unit, so "unit Mini" lands in Mini.soapdef; a mismatch is itself an error.
// EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's ASSERT macros only work in functions
// that return void.
GeneratorRun soapgen(const QTemporaryDir &dir, const QString &unit, const QString &definition)
{
    // The settings file is rewritten for every run because definitions build namespaces from HOST,
    // as in `namespace svc = HOST + "/x"`.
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
    // Argument order is output directory, settings file, then the unit file. Generated files are
    // looked for under dir/out.
    process.start(QStringLiteral(SOAPGEN_PATH), {dir.filePath(QStringLiteral("out")), settings, path});
    // The wait is 10000 ms. If it times out, the failure is recorded but the function still
    // returns whatever exit code and stderr the process has.
    EXPECT_TRUE(process.waitForFinished(10000));
    // Only standard error is kept, since that is where diagnostics go. Standard output is dropped.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

// A unit with one namespace, one interface carrying namespace, encoding, action and a single op,
// and the class that op returns. It is the baseline that must produce both Mini.h and Mini.cpp.
TEST(SoapGenerator, AcceptsAMinimalUnit)
{
    QTemporaryDir dir;
    const GeneratorRun run = soapgen(dir, QStringLiteral("Mini"),
                                     QStringLiteral("unit Mini\nnamespace svc = HOST + \"/x\"\n"
                                                    "interface IMini {00000000-0000-0000-0000-000000000000}\n"
                                                    "  namespace svc\n  encoding \"utf-8\"\n  action \"\"\n"
                                                    "  op Ping(texto: string): Resposta\nend\n"
                                                    "class Resposta in svc element\n  Texto: string 1\nend\n"));
    // Streaming the errors means a failing run shows soapgen's own diagnostics.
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
        {"malformed identifier", "unit U\ninterface I {E24CA0A5-92F0-51BF}\nend\n",
         "2: malformed interface identifier"},
    };
    // Each case gets its own temporary directory, so output left by one case cannot satisfy or
    // spoil the next case's check that out/U.h is absent.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mistake);
        QTemporaryDir dir;
        const GeneratorRun run = soapgen(dir, QStringLiteral("U"), QString::fromUtf8(c.definition));
        // The exit code must be exactly 1, not just nonzero.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(QStringLiteral("U.soapdef:"))) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.message))) << run.errors.toStdString();
        // The header's absence is the evidence that nothing was generated for the unit.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out/U.h"))));
    }
}

// A library of shared types and a unit that uses it: the unit's registration names
// the library's classes (each followed by its element class), arrays and enumerations.
struct Definition {
    const char *name;
    const char *text;
};

// Like soapgen, but for several definition files passed in list order, and with a part count for
// libraries. The order matters: a unit listed before the library it uses fails with "unknown
// library".
GeneratorRun soapgenFiles(const QTemporaryDir &dir, const QList<Definition> &definitions, int libraryParts = 1)
{
    // The positions are fixed: 0 is the flag, 1 its count, 2 the output directory and 3 the
    // settings file. The next line reuses arguments[3] to write that file.
    QStringList arguments{QStringLiteral("--library-parts"), QString::number(libraryParts),
                          dir.filePath(QStringLiteral("out")), dir.filePath(QStringLiteral("Settings.soapdef"))};
    QFile s(arguments[3]);
    EXPECT_TRUE(s.open(QIODevice::WriteOnly));
    s.write("setting HOST \"http://h\"\n");
    s.close();
    for (const Definition &d : definitions) {
        const QString path = dir.filePath(QString::fromLatin1(d.name) + QStringLiteral(".soapdef"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(d.text);
        f.close();
        // Definition paths are appended after the settings file, keeping the caller's order.
        arguments << path;
    }
    QProcess process;
    process.start(QStringLiteral(SOAPGEN_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(10000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

// Reads a generated file from out/. If it cannot be opened, the expectation fails and readAll
// yields empty text, so later contains checks fail rather than crash.
QString generated(const QTemporaryDir &dir, const QString &name)
{
    QFile file(dir.filePath(QStringLiteral("out/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// A library with one element class, an array of it and a two-value enum. It is shared by the
// registration test and the shared-type mistake cases.
const char *const kLibrary = "library Lib\nnamespace lib = HOST + \"/lib\"\n"
                             "class Pessoa in lib element\n  Nome: string 5\nend\n"
                             "array ArrayOfPessoa in lib of Pessoa\nenum Tipo in lib: A B\n";

TEST(SoapGenerator, UnitsRegisterTheSharedTypesTheyName)
{
    QTemporaryDir dir;
    const GeneratorRun run = soapgenFiles(
        dir, {{"Lib", kLibrary},
              {"Use", "unit Use\nuse Lib\ninterface I {00000000-0000-0000-0000-000000000000}\n"
                      "  namespace lib\n  encoding \"\"\n  action \"\"\n  op F(p: Pessoa, t: Tipo): ArrayOfPessoa\n"
                      "    param p namespace lib flags 4\nend\nregister Tipo Pessoa\n"}});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The registration is a table of type rows, in the order the registry receives them.
    const QString text = generated(dir, QStringLiteral("Use.cpp"));
    const qsizetype tipo = text.indexOf(QStringLiteral("{SoapTable::TypeKind::Info, &::Lib::TypeInfo_Tipo, "));
    const qsizetype pessoa = text.indexOf(QStringLiteral("{SoapTable::TypeKind::Class, &::Lib::TypeInfo_Pessoa, "));
    const qsizetype element = text.indexOf(QStringLiteral("{SoapTable::TypeKind::Class, &::Lib::TypeInfo_Pessoa2, "));
    // indexOf gives -1 when a row is missing, so this one condition checks that all three rows
    // exist and appear in the order Tipo, Pessoa, Pessoa2. That follows "register Tipo Pessoa",
    // with the element class placed straight after its class.
    EXPECT_TRUE(tipo >= 0 && pessoa > tipo && element > pessoa) << text.toStdString();
    // ArrayOfPessoa is the op's result type, but it is absent from the register line.
    EXPECT_FALSE(text.contains(QStringLiteral("&::Lib::TypeInfo_ArrayOfPessoa, "))); // not named: not registered
    // The parameter row: its namespace is the library's namespace text, flags as written.
    EXPECT_TRUE(text.contains(QStringLiteral("{\"p\", 0, \"\", 4},"))) << text.toStdString();
    // The table is handed to the registry together with the settings.
    EXPECT_TRUE(text.contains(QStringLiteral("RegisterSoapTable(kRegistrations, settings)")));
    // The library registers nothing by itself.
    for (const char *file : {"Lib.h", "LibTypes.h", "LibTypes.cpp", "LibPart1.h", "LibPart1.cpp"}) {
        SCOPED_TRACE(file);
        const QString library = generated(dir, QString::fromLatin1(file));
        // Neither text may appear in any library output, including the types header and part
        // files.
        EXPECT_FALSE(library.contains(QStringLiteral("Register(")) || library.contains(QStringLiteral("SoapTable")));
    }
}

// A library split in parts: each data class defined in one part with its element class,
// a part's code includes the parts whose classes it holds, and a unit's header needs
// only the library's types header.
TEST(SoapGenerator, SplitsALibraryIntoParts)
{
    QTemporaryDir dir;
    // With two parts, Endereco, declared first, goes to part 1 and Pessoa to part 2, as the checks
    // below require.
    const GeneratorRun run = soapgenFiles(dir,
                                          {{"Lib", "library Lib\nnamespace lib = HOST + \"/lib\"\n"
                                                   "class Endereco in lib element\n  Rua: string 0\n  Numero: int 0\n"
                                                   "  Bairro: string 0\nend\n"
                                                   "class Pessoa in lib element\n  Nome: string 0\n"
                                                   "  Endereco: Endereco 1\n  Outros: ArrayOfEndereco 1\nend\n"
                                                   "array ArrayOfEndereco in lib of Endereco\n"},
                                           {"Use",
                                            "unit Use\nuse Lib\ninterface I {00000000-0000-0000-0000-000000000000}\n"
                                            "  namespace lib\n  encoding \"\"\n  action \"\"\n"
                                            "  op F(p: Pessoa): Endereco\nend\nregister Pessoa\n"}},
                                          2);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QString all = generated(dir, QStringLiteral("Lib.h"));
    // Lib.h gathers the types header and every part header.
    for (const char *header : {"#include \"LibTypes.h\"", "#include \"LibPart1.h\"", "#include \"LibPart2.h\""})
        EXPECT_TRUE(all.contains(QString::fromLatin1(header))) << header;
    const QString part1 = generated(dir, QStringLiteral("LibPart1.h"));
    const QString part2 = generated(dir, QStringLiteral("LibPart2.h"));
    EXPECT_TRUE(part1.contains(QStringLiteral("class Endereco : public TRemotable")));
    // The element class takes the type class's name plus 2 and derives from it.
    EXPECT_TRUE(part1.contains(QStringLiteral("class Endereco2 : public ::Lib::Endereco")));
    EXPECT_TRUE(part2.contains(QStringLiteral("class Pessoa : public TRemotable")));
    EXPECT_TRUE(part2.contains(QStringLiteral("class Pessoa2 : public ::Lib::Pessoa")));
    // "class Pessoa" also matches "class Pessoa2", so this excludes both classes of each name from
    // the other part.
    EXPECT_FALSE(part1.contains(QStringLiteral("class Pessoa")) || part2.contains(QStringLiteral("class Endereco")));
    // Pessoa frees an Endereco and an array of them: its code needs Endereco's part;
    // the array's own code lives with its item class.
    const QString code2 = generated(dir, QStringLiteral("LibPart2.cpp"));
    EXPECT_TRUE(code2.contains(QStringLiteral("#include \"LibPart1.h\"")));
    EXPECT_TRUE(
        generated(dir, QStringLiteral("LibPart1.cpp")).contains(QStringLiteral("ArrayOfEndereco::~ArrayOfEndereco()")));
    // The include runs one way only. Part 2 needs part 1, never the reverse.
    EXPECT_FALSE(generated(dir, QStringLiteral("LibPart1.cpp")).contains(QStringLiteral("LibPart2.h")));
    const QString types = generated(dir, QStringLiteral("LibTypes.h"));
    EXPECT_TRUE(types.contains(QStringLiteral("class ArrayOfEndereco final")));
    // Other files reach Pessoa's type info through this extern declaration without including its
    // part.
    EXPECT_TRUE(types.contains(QStringLiteral("extern const TRemotableClassInfo TypeInfo_Pessoa;")));
    const QString unit = generated(dir, QStringLiteral("Use.h"));
    EXPECT_TRUE(unit.contains(QStringLiteral("#include \"LibTypes.h\"")));
    // "LibPart" covers both part headers at once.
    EXPECT_FALSE(unit.contains(QStringLiteral("LibPart")) || unit.contains(QStringLiteral("#include \"Lib.h\"")));
}

TEST(SoapGenerator, ReportsMistakesWithSharedTypes)
{
    struct Case {
        const char *mistake;
        // Files are passed to soapgen in this order, which is what the "library given after its
        // user" case relies on.
        QList<Definition> files;
        const char *message;
    };
    // Messages carry the full file name, because the fault may lie in either Lib or Use. For
    // "register twice" the second register is the fourth line, hence "Use.soapdef:4".
    const Case cases[] = {
        {"register an unknown type",
         {{"Lib", kLibrary}, {"Use", "unit Use\nuse Lib\nregister Nada\n"}},
         "Use.soapdef:3: 'Nada' is no type of a used library"},
        {"register an element class",
         {{"Lib", kLibrary}, {"Use", "unit Use\nuse Lib\nregister Pessoa2\n"}},
         "Use.soapdef:3: 'Pessoa2' is an element class"},
        {"register twice",
         {{"Lib", kLibrary}, {"Use", "unit Use\nuse Lib\nregister Tipo\nregister Tipo\n"}},
         "Use.soapdef:4: 'Tipo' registered twice"},
        {"library given after its user",
         {{"Use", "unit Use\nuse Lib\n"}, {"Lib", kLibrary}},
         "Use.soapdef:2: unknown library 'Lib'"},
        {"library with an interface",
         {{"Lib", "library Lib\ninterface I {00000000-0000-0000-0000-000000000000}\n namespace \"urn:i\"\n"
                  " encoding \"\"\n action \"\"\nend\n"}},
         "Lib.soapdef:2: a library declares types only"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mistake);
        QTemporaryDir dir;
        // Each case uses the default of one library part.
        const GeneratorRun run = soapgenFiles(dir, c.files);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(QString::fromLatin1(c.message))) << run.errors.toStdString();
    }
}

} // namespace
