/*
 * Builds the due-date table for one company's gaugings. The header lines show the company, the
 * date, the warning window, the tolerance and the count for each situation. Dated items come first
 * with their day counts, and those that failed or are overdue are emphasised. Items without an
 * interval follow, never emphasised and with no day count.
 */
#include "RelatorioVencimentos.h"

#include "TextoDosRelatorios.h"

namespace {

// A null date becomes a null value so the cell stays empty; otherwise it becomes a midnight
// datetime, matching the column's date-time type.
QVariant data(const QDate &d) { return d.isNull() ? QVariant() : QVariant(QDateTime(d, QTime())); }

// The drift of the latest reading, and whether the two before it drifted too.
QString deriva(const Vencimento &v)
{
    // Three consecutive drifts take precedence over the plain "Sim" for the latest reading; no
    // drift leaves the cell empty.
    if (v.ultimasTresDerivaram)
        return TextoDosRelatorios(QStringLiteral("Sim, nas 3 últimas"));
    return v.ultimaDerivou ? TextoDosRelatorios(QStringLiteral("Sim")) : QString();
}

// The values follow the column order of TabelaVencimentos. The day count appears only when
// comPrazo is set and there is a next-action date, since without one the count means nothing.
QVector<QVariant> linha(const Vencimento &v, bool comPrazo)
{
    return {TextoSituacao(v.situacao),
            v.placa,
            v.descricao,
            v.ultimaAfericao,
            v.dataUltima.isValid() ? QVariant(v.dataUltima) : QVariant(),
            v.status,
            data(v.proximaAcao),
            comPrazo && !v.proximaAcao.isNull() ? QVariant(double(v.dias)) : QVariant(),
            v.diferencaTermometro,
            deriva(v)};
}

// Failed and overdue: what the quality manager must act on first.
bool urgente(const Vencimento &v)
{
    // Only failed and overdue items are emphasised; those due today or still ahead print normally.
    return v.situacao == SituacaoVencimento::Reprovada || v.situacao == SituacaoVencimento::Vencida;
}

} // namespace

RelatorioTabela TabelaVencimentos(const ListaVencimentos &lista)
{
    RelatorioTabela t;
    t.titulo = TextoDosRelatorios(QStringLiteral("Vencimento das Aferições"));
    t.cabecalho = {
        TextoDosRelatorios(QStringLiteral("Empresa: (%1) %2"))
            .arg(QString::number(lista.empresa, 'f', 0), lista.razaoEmpresa),
        TextoDosRelatorios(QStringLiteral("Data: %1   Aviso: até %2 dias   Tolerância do termômetro: %3 Cº"))
            .arg(lista.hoje.toString(QStringLiteral("dd/MM/yyyy")))
            .arg(lista.diasAviso)
            .arg(QString::number(lista.tolerancia, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','))),
        TextoDosRelatorios(
            QStringLiteral("Reprovadas: %1   Vencidas: %2   Vencem hoje: %3   A vencer: %4   Sem intervalo: %5"))
            .arg(lista.contagem(SituacaoVencimento::Reprovada))
            .arg(lista.contagem(SituacaoVencimento::Vencida))
            .arg(lista.contagem(SituacaoVencimento::VenceHoje))
            .arg(lista.contagem(SituacaoVencimento::AVencer))
            .arg(lista.contagem(SituacaoVencimento::SemIntervalo)),
    };
    using C = RelatorioTabela::Coluna;
    const auto direita = TRpAlignment::taRightJustify;
    t.colunas = {C{TextoDosRelatorios(QStringLiteral("Situação")), 19},
                 C{TextoDosRelatorios(QStringLiteral("Placa")), 16},
                 C{TextoDosRelatorios(QStringLiteral("Descrição")), 80},
                 C{TextoDosRelatorios(QStringLiteral("Última")), 16, TFieldType::ftFloat, direita, QStringLiteral("0")},
                 C{TextoDosRelatorios(QStringLiteral("Data")), 25, TFieldType::ftDateTime, TRpAlignment::taLeftJustify,
                   QStringLiteral("dd/mm/yyyy hh:nn")},
                 C{TextoDosRelatorios(QStringLiteral("Status")), 38},
                 C{TextoDosRelatorios(QStringLiteral("Próxima ação")), 19, TFieldType::ftDateTime,
                   TRpAlignment::taLeftJustify, QStringLiteral("dd/mm/yyyy")},
                 C{TextoDosRelatorios(QStringLiteral("Dias")), 9, TFieldType::ftFloat, direita, QStringLiteral("0")},
                 C{TextoDosRelatorios(QStringLiteral("Diferença Cº")), 20, TFieldType::ftFloat, direita,
                   QStringLiteral("0.0")},
                 C{TextoDosRelatorios(QStringLiteral("Deriva")), 27}};
    // Each dated item pushes one row and one emphasis flag, keeping destacadas the same length as
    // linhas, as Monta expects.
    for (const Vencimento &v : lista.itens) {
        t.linhas.push_back(linha(v, true));
        t.destacadas.push_back(urgente(v));
    }
    // Items without an interval go after all dated ones, without emphasis and with the day count
    // left empty.
    for (const Vencimento &v : lista.semIntervalo) {
        t.linhas.push_back(linha(v, false));
        t.destacadas.push_back(false);
    }
    return t;
}
