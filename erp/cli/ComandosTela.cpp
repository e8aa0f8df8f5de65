#include "ComandosTela.h"

#include "ArquivoDeSaida.h"
#include "CsvWriter.h"
#include "Exception.h"
#include "RpDevices.h"
#include "TApplication.h"
#include "TQuery.h"
#include "TRpReport.h"
#include "TelaSemJanela.h"
#include "U_AfericaoTemperaturaVeicular.h"

#include <QCommandLineParser>
#include <cstdio>

namespace {

int falha(const QString &mensagem)
{
    std::fprintf(stderr, "afericao-cli: %s\n", mensagem.toLocal8Bit().constData());
    return 1;
}

const QCommandLineOption kConninfo(QStringLiteral("conninfo"),
                                   QStringLiteral("Conexão libpq (padrão: variáveis PG* do ambiente)."),
                                   QStringLiteral("STR"), QString());

// A positive whole number, or an error naming the option.
double numeroPositivo(const QCommandLineParser &cli, const QString &opcao)
{
    bool ok = false;
    const qlonglong n = cli.value(opcao).toLongLong(&ok);
    if (!ok || n <= 0)
        throw Exception(QStringLiteral("--%1 precisa de um número inteiro positivo (recebido \"%2\").")
                            .arg(opcao, cli.value(opcao)));
    return double(n);
}

bool analisa(QCommandLineParser &cli, const QStringList &argumentos, const QStringList &obrigatorias)
{
    if (!cli.parse(argumentos)) {
        falha(cli.errorText());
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
    return cli.isSet(opcao) ? cli.value(opcao) : QStringLiteral("-");
}

// The company a gauging belongs to; raises when there is no such gauging.
double empresaDaAfericao(double id)
{
    TQuery q;
    q.DatabaseName = QStringLiteral("Data_Base");
    q.SQL().Assign({QStringLiteral("select codigo_empresa from veran_fro.equipamento_ctl_temperatura"),
                    QStringLiteral(" where id_equipamento_ctl_temperatura = :id")});
    q.ParamByName(QStringLiteral("id")).SetAsFloat(id);
    q.Open();
    if (q.IsEmpty())
        throw Exception(QStringLiteral("Aferição %1 não encontrada.").arg(id));
    return q.FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat();
}

} // namespace

int ComandoLista(const QStringList &argumentos)
{
    QCommandLineParser cli;
    const QCommandLineOption empresa(QStringLiteral("company"), QStringLiteral("Empresa."), QStringLiteral("N"));
    const QCommandLineOption todas(QStringLiteral("todas"), QStringLiteral("Todas as aferições (padrão: a última por equipamento)."));
    const QCommandLineOption placa(QStringLiteral("plate"), QStringLiteral("Só esta placa."), QStringLiteral("P"));
    const QCommandLineOption saida(QStringLiteral("output"),
                                   QStringLiteral("Arquivo CSV; - ou nada: saída padrão."), QStringLiteral("FILE"));
    cli.addOptions({empresa, todas, placa, saida, kConninfo});
    if (!analisa(cli, argumentos, {QStringLiteral("company")}))
        return 2;
    try {
        const double codigo = numeroPositivo(cli, QStringLiteral("company"));
        TelaSemJanela tela(cli.value(kConninfo));
        tela.SelecionaEmpresa(codigo);
        tela.Pesquisa(cli.isSet(todas), cli.value(placa));

        ArquivoDeSaida arquivo(nomeDaSaida(cli, QStringLiteral("output")));
        TQuery *lista = tela.Lista()->MainTable;
        QStringList titulos;
        for (int i = 0; i < lista->FieldCount(); ++i)
            titulos << lista->Fields(i)->FieldName();
        arquivo.Grava(CsvWriter::Record(titulos));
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
        const double codigo = numeroPositivo(cli, QStringLiteral("id"));
        TelaSemJanela tela(cli.value(kConninfo));
        tela.SelecionaEmpresa(empresaDaAfericao(codigo));
        tela.Pesquisa(true, QString());
        TF_AfericaoTemperaturaVeicular *form = tela.Lista();
        if (!form->MainTable->Locate(QStringLiteral("ID_EQUIPAMENTO_CTL_TEMPERATURA"), codigo))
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
