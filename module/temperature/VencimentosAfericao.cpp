/*
 * Builds one company's list of gauging due dates. It first checks that the user may see the
 * company and that its inspection interval is not zero, and reads the server's date. It then reads
 * one row per equipment from AbreVencimentos, works out the thermometer drift, status and days
 * left, and places each row in a situation. A Reprovado status is always listed; a row with no
 * next-action date goes to semIntervalo; the other rows are listed only within diasAviso days.
 * TextoSituacao gives a situation's report text, and contagem counts the listed rows per
 * situation.
 */
#include "VencimentosAfericao.h"

#include "ConsultasAfericao.h"
#include "DerivaTermometro.h"
#include "Exception.h"
#include "Rotinas.h"
#include "TQuery.h"
#include "TextoDosRelatorios.h"

#include <algorithm>
#include <memory>

QString TextoSituacao(SituacaoVencimento situacao)
{
    // SemIntervalo breaks out to the shared return, so it, and any value not matched by a case,
    // both get "Sem intervalo".
    switch (situacao) {
    case SituacaoVencimento::Reprovada:
        return TextoDosRelatorios(QStringLiteral("Reprovada"));
    case SituacaoVencimento::Vencida:
        return TextoDosRelatorios(QStringLiteral("Vencida"));
    case SituacaoVencimento::VenceHoje:
        return TextoDosRelatorios(QStringLiteral("Vence hoje"));
    case SituacaoVencimento::AVencer:
        return TextoDosRelatorios(QStringLiteral("A vencer"));
    case SituacaoVencimento::SemIntervalo:
        break;
    }
    return TextoDosRelatorios(QStringLiteral("Sem intervalo"));
}

int ListaVencimentos::contagem(SituacaoVencimento situacao) const
{
    // SemIntervalo is counted from its own vector, because those rows are never pushed into itens.
    if (situacao == SituacaoVencimento::SemIntervalo)
        return int(semIntervalo.size());
    return int(
        std::count_if(itens.begin(), itens.end(), [situacao](const Vencimento &v) { return v.situacao == situacao; }));
}

ListaVencimentos LeVencimentos(double empresa, int diasAviso, double tolerancia)
{
    ListaVencimentos lista;
    lista.empresa = empresa;
    // The outer join to the parameters table keeps a company that has no parameters; its interval
    // then comes back null.
    auto empresaDaLista = ConsultaTemporaria(
        {QStringLiteral("SELECT e.razao_social, p.quantidade_dias_inspecao,"),
         QStringLiteral("       VERAN.PERMISSAO_EMPRESA(e.codigo_empresa) permitida, TRUNC(SYSDATE) hoje"),
         QStringLiteral("  FROM veran_fis.empresa e, veran_ven.parametros p"),
         QStringLiteral(" WHERE e.codigo_empresa = p.codigo_empresa (+) AND e.codigo_empresa = :empresa")});
    empresaDaLista->ParamByName(QStringLiteral("empresa")).SetAsFloat(empresa);
    empresaDaLista->Open();
    // The permission column must equal exactly 1 for the company to be accepted.
    if (empresaDaLista->IsEmpty() || empresaDaLista->FieldByName(QStringLiteral("PERMITIDA"))->AsFloat() != 1)
        throw Exception(QStringLiteral("Empresa %1 não encontrada ou não permitida a este usuário.")
                            .arg(QString::number(empresa, 'f', 0)));
    lista.razaoEmpresa = empresaDaLista->Fields(0)->AsString();
    // The list's own query divides by the interval; say what is wrong rather
    // than the server's "division by zero".
    const TField *intervalo = empresaDaLista->FieldByName(QStringLiteral("QUANTIDADE_DIAS_INSPECAO"));
    // Only an interval of exactly 0 is rejected; a null interval passes this check.
    if (!intervalo->IsNull() && intervalo->AsFloat() == 0)
        throw Exception(
            QStringLiteral("O intervalo entre aferições da empresa %1 é de 0 dias: corrija-o nos parâmetros da "
                           "empresa para calcular os vencimentos.")
                .arg(QString::number(empresa, 'f', 0)));
    // Days are counted against the database's truncated date, not the client's clock.
    lista.hoje = empresaDaLista->FieldByName(QStringLiteral("HOJE"))->Value().toDateTime().date();
    lista.diasAviso = diasAviso;
    lista.tolerancia = tolerancia;

    auto q = AbreVencimentos(empresa);
    for (q->First(); !q->Eof(); q->Next()) {
        Vencimento v;
        v.equipamento = q->FieldByName(QStringLiteral("CODIGO_EQUIPAMENTO"))->AsFloat();
        v.placa = q->FieldByName(QStringLiteral("NUMERO_PLACA"))->AsString();
        v.descricao = q->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
        v.ultimaAfericao = q->FieldByName(QStringLiteral("ID_EQUIPAMENTO_CTL_TEMPERATURA"))->AsFloat();
        v.dataUltima = q->FieldByName(QStringLiteral("DATA_CONFERENCIA"))->Value().toDateTime();
        // A null CLASSIFICADA means the company has no ranges, and the status shows a translated
        // notice instead.
        const bool classificada = !q->FieldByName(QStringLiteral("CLASSIFICADA"))->IsNull();
        v.status = classificada ? q->FieldByName(QStringLiteral("STATUS"))->AsString()
                                : TextoDosRelatorios(QStringLiteral("Sem faixas na empresa"));
        v.diferencaTermometro = DiferencaTermometro(q->FieldByName(QStringLiteral("TEMPERATURA_VEICULO"))->Value(),
                                                    q->FieldByName(QStringLiteral("TEMPERATURA_TERMOMETRO"))->Value());
        v.ultimaDerivou = Derivou(v.diferencaTermometro, tolerancia);
        auto derivou = [&q, tolerancia](const char *veiculo, const char *termometro) {
            return Derivou(DiferencaTermometro(q->FieldByName(QLatin1String(veiculo))->Value(),
                                               q->FieldByName(QLatin1String(termometro))->Value()),
                           tolerancia);
        };
        // All three latest readings count as drifted only when the latest drifted,
        // LEITURAS_ANTERIORES is 2, and both earlier pairs drifted. Short-circuiting reads the
        // earlier pairs only when the latest one drifted.
        v.ultimasTresDerivaram = v.ultimaDerivou
                                 && q->FieldByName(QStringLiteral("LEITURAS_ANTERIORES"))->AsFloat() == 2
                                 && derivou("VEICULO_2", "TERMOMETRO_2") && derivou("VEICULO_3", "TERMOMETRO_3");
        const QVariant proxima = q->FieldByName(QStringLiteral("DATA_PROXIMA_ACAO"))->Value();
        if (!proxima.isNull() && proxima.isValid()) {
            v.proximaAcao = proxima.toDateTime().date();
            v.dias = int(lista.hoje.daysTo(v.proximaAcao));
        }
        // The status is compared with the untranslated word, before any date test.
        if (v.status == QLatin1String("Reprovado")) {
            v.situacao = SituacaoVencimento::Reprovada; // not cleared, whatever its date
        } else if (v.proximaAcao.isNull()) {
            lista.semIntervalo.push_back(std::move(v));
            continue;
        } else if (v.dias > diasAviso) {
            continue;
        } else {
            // Example with diasAviso 7: -3 days is Vencida, 0 is VenceHoje, 5 is AVencer, and 9
            // was already skipped above.
            v.situacao = v.dias < 0    ? SituacaoVencimento::Vencida
                         : v.dias == 0 ? SituacaoVencimento::VenceHoje
                                       : SituacaoVencimento::AVencer;
        }
        lista.itens.push_back(std::move(v));
    }
    // Not cleared first, then by the days left.
    std::stable_sort(lista.itens.begin(), lista.itens.end(), [](const Vencimento &a, const Vencimento &b) {
        const bool ra = a.situacao == SituacaoVencimento::Reprovada, rb = b.situacao == SituacaoVencimento::Reprovada;
        if (ra != rb)
            return ra;
        // Rows with the same number of days are ordered by plate.
        return a.dias != b.dias ? a.dias < b.dias : a.placa < b.placa;
    });
    // Rows without a next date are ordered by plate only.
    std::stable_sort(lista.semIntervalo.begin(), lista.semIntervalo.end(),
                     [](const Vencimento &a, const Vencimento &b) { return a.placa < b.placa; });
    return lista;
}
