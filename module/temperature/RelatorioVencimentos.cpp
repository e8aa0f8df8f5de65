#include "RelatorioVencimentos.h"

#include "TextoDosRelatorios.h"

namespace {

QVariant data(const QDate &d) { return d.isNull() ? QVariant() : QVariant(QDateTime(d, QTime())); }

QVector<QVariant> linha(const Vencimento &v, bool comPrazo)
{
    return {TextoSituacao(v.situacao), v.placa, v.descricao, v.ultimaAfericao, data(v.dataUltima), v.status,
            data(v.proximaAcao), comPrazo ? QVariant(double(v.dias)) : QVariant(), v.diferencaTermometro,
            v.ultimasTresDerivaram ? TextoDosRelatorios(QStringLiteral("Sim")) : QString()};
}

} // namespace

RelatorioTabela TabelaVencimentos(const ListaVencimentos &lista)
{
    RelatorioTabela t;
    t.titulo = TextoDosRelatorios(QStringLiteral("Vencimento das Aferições"));
    t.cabecalho = {
        TextoDosRelatorios(QStringLiteral("Empresa: (%1) %2")).arg(QString::number(lista.empresa, 'f', 0), lista.razaoEmpresa),
        TextoDosRelatorios(QStringLiteral("Data: %1   Aviso: até %2 dias   Tolerância do termômetro: %3 Cº"))
            .arg(lista.hoje.toString(QStringLiteral("dd/MM/yyyy")))
            .arg(lista.diasAviso)
            .arg(QString::number(lista.tolerancia, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','))),
        TextoDosRelatorios(QStringLiteral("Vencidas: %1   Vencem hoje: %2   A vencer: %3   Sem intervalo: %4"))
            .arg(lista.contagem(SituacaoVencimento::Vencida))
            .arg(lista.contagem(SituacaoVencimento::VenceHoje))
            .arg(lista.contagem(SituacaoVencimento::AVencer))
            .arg(lista.contagem(SituacaoVencimento::SemIntervalo)),
    };
    using C = RelatorioTabela::Coluna;
    const auto direita = TRpAlignment::taRightJustify;
    t.colunas = {C{TextoDosRelatorios(QStringLiteral("Situação")), 24},
                 C{TextoDosRelatorios(QStringLiteral("Placa")), 20},
                 C{TextoDosRelatorios(QStringLiteral("Descrição")), 55},
                 C{TextoDosRelatorios(QStringLiteral("Última")), 16, TFieldType::ftFloat, direita, QStringLiteral("0")},
                 C{TextoDosRelatorios(QStringLiteral("Data")), 20, TFieldType::ftDateTime, TRpAlignment::taLeftJustify, QStringLiteral("dd/mm/yyyy")},
                 C{TextoDosRelatorios(QStringLiteral("Status")), 42},
                 C{TextoDosRelatorios(QStringLiteral("Próxima ação")), 22, TFieldType::ftDateTime, TRpAlignment::taLeftJustify, QStringLiteral("dd/mm/yyyy")},
                 C{TextoDosRelatorios(QStringLiteral("Dias")), 12, TFieldType::ftFloat, direita, QStringLiteral("0")},
                 C{TextoDosRelatorios(QStringLiteral("Diferença Cº")), 20, TFieldType::ftFloat, direita, QStringLiteral("0.0")},
                 C{TextoDosRelatorios(QStringLiteral("Deriva nas 3 últimas")), 30}};
    for (const Vencimento &v : lista.itens)
        t.linhas.push_back(linha(v, true));
    for (const Vencimento &v : lista.semIntervalo)
        t.linhas.push_back(linha(v, false));
    return t;
}
