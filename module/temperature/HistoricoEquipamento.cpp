/*
 * Reads an equipment and its gauging history into a HistoricoEquipamento. EquipamentoDaPlaca finds
 * an equipment code from a plate. LeHistoricoEquipamento reads the plate and description, opens
 * AbreHistorico over the period and turns each row into a LeituraHistorico. For each reading it
 * works out the thermometer difference, whether it failed and whether it drifted, and it keeps the
 * count of failures and drifts.
 */
#include "HistoricoEquipamento.h"

#include "ConsultasAfericao.h"
#include "DerivaTermometro.h"
#include "Exception.h"
#include "PlacaComoGravada.h"
#include "Rotinas.h"
#include "TQuery.h"
#include "TextoDosRelatorios.h"

#include <memory>

namespace {

// The open ends of a period, as dates every server reads.
TDateTime inicio(const QDate &de)
{
    // A null start becomes midnight on the first day of 1900, taking in every earlier reading.
    return DateTimeUtil::fromQDateTime(QDateTime(de.isNull() ? QDate(1900, 1, 1) : de, QTime()));
}
TDateTime fimExclusivo(const QDate &ate)
{
    // The end is exclusive: a given day becomes midnight of the next, so every reading of that day
    // is inside; a null end becomes a far-future date.
    return DateTimeUtil::fromQDateTime(QDateTime(ate.isNull() ? QDate(9999, 12, 31) : ate.addDays(1), QTime()));
}

QVariant valor(TQuery &q, const char *campo) { return q.FieldByName(QLatin1String(campo))->Value(); }

QString texto(TQuery &q, const char *campo) { return q.FieldByName(QLatin1String(campo))->AsString(); }

} // namespace

double EquipamentoDaPlaca(const QString &placa)
{
    auto q = ConsultaTemporaria(
        {QStringLiteral("SELECT codigo_equipamento FROM veran_fro.equipamento WHERE numero_placa = :placa")});
    // The typed plate is trimmed, put into its stored form by PlacaComoGravada and uppercased
    // before it is compared.
    q->ParamByName(QStringLiteral("placa")).SetAsString(PlacaComoGravada(placa.trimmed()).toUpper());
    q->Open();
    // An unknown plate throws an Exception instead of returning a code.
    if (q->IsEmpty())
        throw Exception(QStringLiteral("Placa informada não encontrada!"));
    return q->Fields(0)->AsFloat();
}

HistoricoEquipamento LeHistoricoEquipamento(double equipamento, const QDate &de, const QDate &ate, double tolerancia)
{
    auto eq = ConsultaTemporaria(
        {QStringLiteral("SELECT numero_placa, veran_fro.descricao_equipamento(codigo_equipamento) descricao"),
         QStringLiteral("  FROM veran_fro.equipamento WHERE codigo_equipamento = :equipamento")});
    eq->ParamByName(QStringLiteral("equipamento")).SetAsFloat(equipamento);
    eq->Open();
    // An unknown equipment throws an Exception, with its code shown without decimals.
    if (eq->IsEmpty())
        throw Exception(QStringLiteral("Equipamento %1 não encontrado.").arg(QString::number(equipamento, 'f', 0)));

    HistoricoEquipamento h;
    h.equipamento = equipamento;
    h.placa = eq->Fields(0)->AsString();
    h.descricao = eq->Fields(1)->AsString();
    h.de = de;
    h.ate = ate;
    h.tolerancia = tolerancia;
    auto q = AbreHistorico(equipamento, inicio(de), fimExclusivo(ate));
    for (q->First(); !q->Eof(); q->Next()) {
        LeituraHistorico l;
        l.id = q->FieldByName(QStringLiteral("ID_EQUIPAMENTO_CTL_TEMPERATURA"))->AsFloat();
        l.data = valor(*q, "DATA_CONFERENCIA").toDateTime();
        l.empresa = q->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat();
        l.razaoEmpresa = texto(*q, "RAZAO_EMPRESA");
        l.temperaturaVeiculo = valor(*q, "TEMPERATURA_VEICULO");
        l.temperaturaTermometro = valor(*q, "TEMPERATURA_TERMOMETRO");
        // A null CLASSIFICADA marks a row whose company has no ranges. Such a reading gets a fixed
        // status text and its driver from NOME_MOTORISTA after " - ", and its per-range statuses
        // and bounds stay empty.
        l.classificada = !q->FieldByName(QStringLiteral("CLASSIFICADA"))->IsNull();
        if (l.classificada) {
            l.status = texto(*q, "STATUS");
            l.statusResfriado = texto(*q, "STATUS_RESFRIADO");
            l.statusCongeladoMi = texto(*q, "STATUS_CONGELADO_MI");
            l.statusCongeladoMe = texto(*q, "STATUS_CONGELADO_ME");
            l.motorista = texto(*q, "P_NOME_MOTORISTA");
            l.resfriadoIni = valor(*q, "TEMPERATURA_RESFRIADO_INI");
            l.resfriadoFim = valor(*q, "TEMPERATURA_RESFRIADO_FIM");
            l.congeladoMiIni = valor(*q, "TEMPERATURA_CONGELADO_MI_INI");
            l.congeladoMiFim = valor(*q, "TEMPERATURA_CONGELADO_MI_FIM");
            l.congeladoMeIni = valor(*q, "TEMPERATURA_CONGELADO_ME_INI");
            l.congeladoMeFim = valor(*q, "TEMPERATURA_CONGELADO_ME_FIM");
        } else {
            l.status = TextoDosRelatorios(QStringLiteral("Sem faixas na empresa"));
            l.motorista = QStringLiteral(" - ") + texto(*q, "NOME_MOTORISTA");
        }
        l.diferencaTermometro = DiferencaTermometro(l.temperaturaVeiculo, l.temperaturaTermometro);
        // Only a classified reading whose status is exactly "Reprovado" counts as failed.
        l.reprovada = l.classificada && l.status == QLatin1String("Reprovado");
        // Drift is judged against the tolerance the caller passes, which is also stored in
        // h.tolerancia.
        l.derivou = Derivou(l.diferencaTermometro, tolerancia);
        h.reprovadas += l.reprovada ? 1 : 0;
        h.derivadas += l.derivou ? 1 : 0;
        h.leituras.push_back(std::move(l));
    }
    return h;
}
