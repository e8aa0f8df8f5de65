/*
 * Runs the screen commands of the tool. Each one parses its own options, checks them before any
 * connection is made, builds a TelaSemJanela for the database work, and writes through
 * ArquivoDeSaida. Mistakes caught before the try block end with exit code 2. Anything raised
 * afterwards, from a bad option value to a database or write failure, is reported by falha and
 * ends with 1. GravaTabela picks PDF or CSV from the output name and builds the whole content in
 * memory before the target is opened. list streams its CSV rows instead, and sheet writes a PDF
 * whatever the output is named.
 */
#include "ComandosTela.h"

#include "ArquivoDeSaida.h"
#include "CsvWriter.h"
#include "DerivaTermometro.h"
#include "Exception.h"
#include "HistoricoEquipamento.h"
#include "RelatorioHistorico.h"
#include "RelatorioVencimentos.h"
#include "RpDevices.h"
#include "TApplication.h"
#include "TQuery.h"
#include "TRpReport.h"
#include "TelaSemJanela.h"
#include "U_AfericaoTemperaturaVeicular.h"

#include <QCommandLineParser>
#include <algorithm>
#include <cstdio>

namespace {

// Prints the message with the tool's prefix in the local encoding and returns 1, so a catch block
// can end its command with return falha(...). The parse-time callers ignore that 1 and return 2
// themselves.
int falha(const QString &mensagem)
{
    std::fprintf(stderr, "afericao-cli: %s\n", mensagem.toLocal8Bit().constData());
    return 1;
}

// Shared by every command. It has no default value, so an absent --conninfo gives an empty string,
// which TelaSemJanela passes to PQconnectdb; libpq then takes the connection from the PG*
// environment.
const QCommandLineOption kConninfo(QStringLiteral("conninfo"),
                                   QStringLiteral("Conexão libpq (padrão: variáveis PG* do ambiente)."),
                                   QStringLiteral("STR"), QString());

// Codes travel as doubles (the database's numbers): beyond 2^53 two codes
// would read as one.
constexpr qint64 kMaiorCodigoExato = qint64(1) << 53;

// A positive whole number, or an error naming the option.
qint64 numeroPositivo(const QCommandLineParser &cli, const QString &opcao)
{
    const QString texto = cli.value(opcao);
    bool ok = false;
    const qint64 n = texto.toLongLong(&ok);
    const bool algarismos = !texto.isEmpty()
                            && std::all_of(texto.begin(), texto.end(), [](QChar c) { return c.isDigit(); });
    // Worked cases: "42" returns 42, and 2^53 itself is accepted. "9007199254740993" parses but
    // exceeds 2^53, so it is refused as too large. "99999999999999999999" overflows qint64 and
    // toLongLong fails, yet every character is a digit, so it gets the same too-large message
    // rather than the not-a-number one. "-3", "0" and "abc" fall through to the positive-integer
    // message below.
    if ((ok && n > kMaiorCodigoExato) || (!ok && algarismos))
        throw Exception(QStringLiteral("--%1 passa do maior código aceito, %2 (recebido \"%3\").")
                            .arg(opcao, QString::number(kMaiorCodigoExato), texto));
    if (!ok || n <= 0)
        throw Exception(
            QStringLiteral("--%1 precisa de um número inteiro positivo (recebido \"%2\").").arg(opcao, texto));
    return n;
}

// The command name sits where QCommandLineParser expects the program name, so the parser skips it.
// The first problem (a parser error, a repeated option or a missing required one) is printed, and
// false makes the caller exit with 2.
bool analisa(QCommandLineParser &cli, const QStringList &argumentos, const QStringList &obrigatorias)
{
    if (!cli.parse(argumentos)) {
        falha(cli.errorText());
        return false;
    }
    // The last of two values would win without a word: say so instead.
    const QStringList dadas = cli.optionNames();
    // optionNames lists every occurrence, so "--company 1 --company 2" yields company twice and is
    // refused here.
    for (const QString &o : dadas)
        if (dadas.count(o) > 1) {
            falha(QStringLiteral("a opção --%1 foi informada mais de uma vez").arg(o));
            return false;
        }
    for (const QString &o : obrigatorias)
        if (!cli.isSet(o)) {
            falha(QStringLiteral("falta --") + o);
            return false;
        }
    return true;
}

// "-" (or nothing, where allowed) is standard output.
QString nomeDaSaida(const QCommandLineParser &cli, const QString &opcao)
{
    // Only list uses this, because its --output is optional; the other commands require --output
    // and read its value directly.
    return cli.isSet(opcao) ? cli.value(opcao) : QStringLiteral("-");
}

// The company a gauging belongs to; raises when there is no such gauging.
double empresaDaAfericao(qint64 id)
{
    // Reads the gauging's company straight from its table, so sheet can select that company before
    // searching. It is called only after TelaSemJanela has been built.
    TQuery q;
    q.DatabaseName = QStringLiteral("Data_Base");
    q.SQL().Assign({QStringLiteral("select codigo_empresa from veran_fro.equipamento_ctl_temperatura"),
                    QStringLiteral(" where id_equipamento_ctl_temperatura = :id")});
    // The id is bound as a float, and numeroPositivo's 2^53 limit keeps that conversion exact.
    q.ParamByName(QStringLiteral("id")).SetAsFloat(double(id));
    q.Open();
    if (q.IsEmpty())
        throw Exception(QStringLiteral("Aferição %1 não encontrada.").arg(id));
    return q.FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat();
}

// A date option: dd/mm/aaaa or aaaa-mm-dd; null when not given.
QDate dataDaOpcao(const QCommandLineParser &cli, const QString &opcao)
{
    if (!cli.isSet(opcao))
        return {};
    const QString texto = cli.value(opcao);
    // The formats are tried in order and the first valid parse wins. An impossible day, such as
    // the 31st of February, fails both formats and raises.
    for (const QString &formato : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QDate::fromString(texto, formato);
        if (d.isValid())
            return d;
    }
    throw Exception(QStringLiteral("--%1 precisa de uma data dd/mm/aaaa (recebido \"%2\").").arg(opcao, texto));
}

// Rows to a file named *.pdf as a report, to anything else (- included) as CSV.
void GravaTabela(const QString &nome, const RelatorioTabela &tabela,
                 const std::function<std::unique_ptr<TRpReport>(TMemDataSet &)> &relatorio)
{
    QByteArray conteudo;
    // The suffix test ignores case, so a name ending in .PDF gets a report. "-" and every other
    // name, .csv or not, get CSV.
    if (nome.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        TMemDataSet dados;
        // The callback builds the report over dados, which lives to the end of this block, so the
        // report is prepared and rendered while its data set still exists.
        conteudo = Rp::PdfDocument(*relatorio(dados)->Prepare());
    } else {
        QStringList titulos;
        for (const RelatorioTabela::Coluna &c : tabela.colunas)
            titulos << c.titulo;
        // The column titles form the header record. Each row then becomes a QVariantList, so
        // CsvWriter formats each value by its type.
        conteudo = CsvWriter::Record(titulos);
        for (const QVector<QVariant> &linha : tabela.linhas)
            conteudo += CsvWriter::Record(QVariantList(linha.begin(), linha.end()));
    }
    // Whole in memory first: nothing reaches the target unless it was made.
    ArquivoDeSaida arquivo(nome);
    arquivo.Grava(conteudo);
    arquivo.Conclui();
}

} // namespace

// Checks that exactly one of plate or equipment was given and that the period is valid, then
// connects. It resolves the equipment, reads its history with the drift tolerance and writes it as
// a charted report or as CSV.
int ComandoHistorico(const QStringList &argumentos)
{
    QCommandLineParser cli;
    const QCommandLineOption placa(QStringLiteral("plate"), QStringLiteral("Placa do equipamento."),
                                   QStringLiteral("P"));
    const QCommandLineOption equipamento(QStringLiteral("equipment"), QStringLiteral("Código do equipamento."),
                                         QStringLiteral("N"));
    const QCommandLineOption de(QStringLiteral("from"), QStringLiteral("Desde (dd/mm/aaaa)."), QStringLiteral("D"));
    const QCommandLineOption ate(QStringLiteral("to"), QStringLiteral("Até (dd/mm/aaaa), inclusive."),
                                 QStringLiteral("D"));
    const QCommandLineOption saida(QStringLiteral("output"),
                                   QStringLiteral("Arquivo .pdf ou .csv; -: CSV na saída padrão."),
                                   QStringLiteral("FILE"));
    cli.addOptions({placa, equipamento, de, ate, saida, kConninfo});
    if (!analisa(cli, argumentos, {QStringLiteral("output")}))
        return 2;
    if (cli.isSet(placa) == cli.isSet(equipamento)) {
        falha(QStringLiteral("informe --plate ou --equipment (um dos dois)"));
        return 2;
    }
    try {
        // The dates and the equipment code are checked before TelaSemJanela connects, so a typo
        // fails without touching the database. An absent date stays null and is passed on as such;
        // equal dates pass the order check.
        const QDate desde = dataDaOpcao(cli, QStringLiteral("from"));
        const QDate antes = dataDaOpcao(cli, QStringLiteral("to"));
        if (!desde.isNull() && !antes.isNull() && desde > antes)
            throw Exception(QStringLiteral("--from depois de --to."));
        // With --plate the code stays 0 and goes unused; the plate becomes an equipment code only
        // once the connection exists.
        const qint64 codigo = cli.isSet(equipamento) ? numeroPositivo(cli, QStringLiteral("equipment")) : 0;
        TelaSemJanela tela(cli.value(kConninfo));
        const double eq = cli.isSet(placa) ? EquipamentoDaPlaca(cli.value(placa)) : double(codigo);
        const HistoricoEquipamento historico = LeHistoricoEquipamento(eq, desde, antes, ToleranciaTermometro());
        GravaTabela(cli.value(saida), TabelaHistorico(historico),
                    [&historico](TMemDataSet &dados) { return RelatorioHistorico(historico, dados); });
        return 0;
    } catch (const std::exception &e) {
        return falha(ExceptionMessage(e));
    }
}

int ComandoVencimentos(const QStringList &argumentos)
{
    QCommandLineParser cli;
    const QCommandLineOption empresa(QStringLiteral("company"), QStringLiteral("Empresa."), QStringLiteral("N"));
    const QCommandLineOption dias(QStringLiteral("days"), QStringLiteral("Dias de aviso (padrão 3)."),
                                  QStringLiteral("K"));
    const QCommandLineOption saida(QStringLiteral("output"),
                                   QStringLiteral("Arquivo .pdf ou .csv; -: CSV na saída padrão."),
                                   QStringLiteral("FILE"));
    cli.addOptions({empresa, dias, saida, kConninfo});
    if (!analisa(cli, argumentos, {QStringLiteral("company"), QStringLiteral("output")}))
        return 2;
    try {
        const qint64 codigo = numeroPositivo(cli, QStringLiteral("company"));
        bool ok = true;
        // ok starts true, so the default of 3 passes the check. "--days 0" gives 0, while "--days
        // x" or "--days -1" raise and quote the text received.
        const int aviso = cli.isSet(dias) ? cli.value(dias).toInt(&ok) : 3;
        if (!ok || aviso < 0)
            throw Exception(QStringLiteral("--days precisa de um número inteiro de 0 em diante (recebido \"%1\").")
                                .arg(cli.value(dias)));
        // The due list checks the company itself: one with no parameters row
        // (which the screen's company box leaves out) still has a due list.
        TelaSemJanela tela(cli.value(kConninfo));
        const ListaVencimentos lista = LeVencimentos(double(codigo), aviso, ToleranciaTermometro());
        const RelatorioTabela tabela = TabelaVencimentos(lista);
        // The table is built once and serves both outputs: its rows for CSV, and its Monta for the
        // PDF.
        GravaTabela(cli.value(saida), tabela, [&tabela](TMemDataSet &dados) { return tabela.Monta(dados); });
        return 0;
    } catch (const std::exception &e) {
        return falha(ExceptionMessage(e));
    }
}

// Selects the company in the hidden screen and runs the screen's search in the chosen mode. It
// then streams the main query as CSV: a header of field names, then one record per row.
int ComandoLista(const QStringList &argumentos)
{
    QCommandLineParser cli;
    const QCommandLineOption empresa(QStringLiteral("company"), QStringLiteral("Empresa."), QStringLiteral("N"));
    const QCommandLineOption todas(QStringLiteral("todas"),
                                   QStringLiteral("Todas as aferições (padrão: a última por equipamento)."));
    const QCommandLineOption placa(QStringLiteral("plate"), QStringLiteral("Só esta placa."), QStringLiteral("P"));
    const QCommandLineOption saida(QStringLiteral("output"), QStringLiteral("Arquivo CSV; - ou nada: saída padrão."),
                                   QStringLiteral("FILE"));
    cli.addOptions({empresa, todas, placa, saida, kConninfo});
    if (!analisa(cli, argumentos, {QStringLiteral("company")}))
        return 2;
    // An empty plate would be the screen's "every plate": asked for a plate, say none was given.
    if (cli.isSet(placa) && cli.value(placa).trimmed().isEmpty()) {
        falha(QStringLiteral("--plate precisa de uma placa (recebido \"%1\")").arg(cli.value(placa)));
        return 2;
    }
    try {
        const qint64 codigo = numeroPositivo(cli, QStringLiteral("company"));
        TelaSemJanela tela(cli.value(kConninfo));
        tela.SelecionaEmpresa(double(codigo));
        // An absent --plate gives an empty string here. An aborted search raises with the screen's
        // last message.
        tela.Pesquisa(cli.isSet(todas), cli.value(placa));

        // The output is opened only after the search succeeds, so a failed search leaves the
        // target untouched. A regular file still changes only at Conclui, but standard output may
        // already hold some rows if a later write fails.
        ArquivoDeSaida arquivo(nomeDaSaida(cli, QStringLiteral("output")));
        TQuery *lista = tela.Lista()->MainTable;
        QStringList titulos;
        for (int i = 0; i < lista->FieldCount(); ++i)
            titulos << lista->Fields(i)->FieldName();
        arquivo.Grava(CsvWriter::Record(titulos));
        // Walks the rows from First to Eof, moving the query's cursor. Each value goes through
        // CsvWriter::Field, so a null becomes an empty field.
        for (lista->First(); !lista->Eof(); lista->Next()) {
            QVariantList valores;
            for (int i = 0; i < lista->FieldCount(); ++i)
                valores << lista->Fields(i)->Value();
            arquivo.Grava(CsvWriter::Record(valores));
        }
        arquivo.Conclui();
        return 0;
    } catch (const std::exception &e) {
        return falha(ExceptionMessage(e));
    }
}

// Finds the gauging's company and selects it, then searches every gauging of every plate. It moves
// the list onto the requested id and renders the screen's own sheet to PDF.
int ComandoFolha(const QStringList &argumentos)
{
    QCommandLineParser cli;
    const QCommandLineOption id(QStringLiteral("id"), QStringLiteral("Código da aferição."), QStringLiteral("N"));
    const QCommandLineOption saida(QStringLiteral("output"), QStringLiteral("Arquivo PDF; -: saída padrão."),
                                   QStringLiteral("FILE"));
    cli.addOptions({id, saida, kConninfo});
    if (!analisa(cli, argumentos, {QStringLiteral("id"), QStringLiteral("output")}))
        return 2;
    try {
        const qint64 codigo = numeroPositivo(cli, QStringLiteral("id"));
        TelaSemJanela tela(cli.value(kConninfo));
        // An unknown id already raises inside empresaDaAfericao, before the screen is searched.
        tela.SelecionaEmpresa(empresaDaAfericao(codigo));
        // Asks for every gauging, not just the latest per equipment, and gives no plate, so an
        // older gauging is still in the list for Locate.
        tela.Pesquisa(true, QString());
        TF_AfericaoTemperaturaVeicular *form = tela.Lista();
        // Locate makes the gauging the main table's current row before the sheet is prepared; a
        // false result raises.
        if (!form->MainTable->Locate(QStringLiteral("ID_EQUIPAMENTO_CTL_TEMPERATURA"), double(codigo)))
            throw Exception(QStringLiteral("Aferição %1 não encontrada.").arg(codigo));
        form->PreparaRelatorio();
        // Whole in memory first: nothing reaches the target unless the sheet was made.
        const QByteArray pdf = Rp::PdfDocument(*form->ppRelatorio->Prepare());
        ArquivoDeSaida arquivo(cli.value(saida));
        arquivo.Grava(pdf);
        arquivo.Conclui();
        return 0;
    } catch (const std::exception &e) {
        return falha(ExceptionMessage(e));
    }
}
