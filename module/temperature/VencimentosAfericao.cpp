#include "VencimentosAfericao.h"

#include "ConsultasAfericao.h"
#include "DerivaTermometro.h"
#include "Exception.h"
#include "Rotinas.h"
#include "TQuery.h"
#include "TextoDosRelatorios.h"

#include <QHash>
#include <algorithm>
#include <memory>

namespace {

// The company's gauging list in mode "Última por Placa", read whole.
std::unique_ptr<TQuery> ultimasDaEmpresa(double empresa)
{
    auto q = temporaryQuery(ConsultaAfericoes());
    AlternaFiltrosSQL(q.get(), {QStringLiteral("F_ID_EQUIPAMENTO_CTL_TEMPERATURA"), QStringLiteral("F_PLACA")}, false);
    q->ParamByName(QStringLiteral("codigo_empresa")).SetAsFloat(empresa);
    q->ParamByName(QStringLiteral("ultima_placa")).SetAsFloat(1);
    q->Open();
    return q;
}

// For each equipment the company gauged: how many of its last three readings
// (whatever their company) drifted, and how many it has.
QHash<double, std::pair<int, int>> derivasRecentes(double empresa, double tolerancia)
{
    auto q = temporaryQuery({QStringLiteral("SELECT t.codigo_equipamento, t.temperatura_veiculo, t.temperatura_termometro"),
                            QStringLiteral("  FROM (SELECT c.codigo_equipamento, c.temperatura_veiculo, c.temperatura_termometro,"),
                            QStringLiteral("               ROW_NUMBER() OVER (PARTITION BY c.codigo_equipamento"),
                            QStringLiteral("                                  ORDER BY c.id_equipamento_ctl_temperatura DESC) n"),
                            QStringLiteral("          FROM veran_fro.equipamento_ctl_temperatura c"),
                            QStringLiteral("         WHERE c.codigo_equipamento IN (SELECT u.codigo_equipamento"),
                            QStringLiteral("                                          FROM veran_fro.equipamento_ctl_temperatura u"),
                            QStringLiteral("                                         WHERE u.codigo_empresa = :empresa)) t"),
                            QStringLiteral(" WHERE t.n <= 3")});
    q->ParamByName(QStringLiteral("empresa")).SetAsFloat(empresa);
    q->Open();
    QHash<double, std::pair<int, int>> derivas; // equipment -> (drifted, readings)
    for (q->First(); !q->Eof(); q->Next()) {
        auto &[derivadas, leituras] = derivas[q->Fields(0)->AsFloat()];
        derivadas += Derivou(DiferencaTermometro(q->Fields(1)->Value(), q->Fields(2)->Value()), tolerancia) ? 1 : 0;
        ++leituras;
    }
    return derivas;
}

} // namespace

QString TextoSituacao(SituacaoVencimento situacao)
{
    switch (situacao) {
    case SituacaoVencimento::Vencida: return TextoDosRelatorios(QStringLiteral("Vencida"));
    case SituacaoVencimento::VenceHoje: return TextoDosRelatorios(QStringLiteral("Vence hoje"));
    case SituacaoVencimento::AVencer: return TextoDosRelatorios(QStringLiteral("A vencer"));
    case SituacaoVencimento::SemIntervalo: break;
    }
    return TextoDosRelatorios(QStringLiteral("Sem intervalo"));
}

int ListaVencimentos::contagem(SituacaoVencimento situacao) const
{
    if (situacao == SituacaoVencimento::SemIntervalo)
        return int(semIntervalo.size());
    return int(std::count_if(itens.begin(), itens.end(), [situacao](const Vencimento &v) { return v.situacao == situacao; }));
}

ListaVencimentos LeVencimentos(double empresa, int diasAviso, double tolerancia)
{
    ListaVencimentos lista;
    lista.empresa = empresa;
    auto nome = temporaryQuery({QStringLiteral("SELECT e.razao_social, p.quantidade_dias_inspecao"),
                                QStringLiteral("  FROM veran_fis.empresa e, veran_ven.parametros p"),
                                QStringLiteral(" WHERE e.codigo_empresa = p.codigo_empresa (+) AND e.codigo_empresa = :empresa")});
    nome->ParamByName(QStringLiteral("empresa")).SetAsFloat(empresa);
    nome->Open();
    lista.razaoEmpresa = nome->Fields(0)->AsString();
    // The list's own query divides by the interval; say what is wrong rather
    // than the server's "division by zero".
    if (!nome->IsEmpty() && !nome->Fields(1)->IsNull() && nome->Fields(1)->AsFloat() == 0)
        throw Exception(QStringLiteral("O intervalo entre aferições da empresa %1 é de 0 dias: corrija-o nos parâmetros da "
                                       "empresa para calcular os vencimentos.")
                            .arg(QString::number(empresa, 'f', 0)));
    lista.hoje = DateTimeUtil::toQDateTime(DataHoraServidor()).date();
    lista.diasAviso = diasAviso;
    lista.tolerancia = tolerancia;

    const QHash<double, std::pair<int, int>> derivas = derivasRecentes(empresa, tolerancia);
    auto q = ultimasDaEmpresa(empresa);
    for (q->First(); !q->Eof(); q->Next()) {
        Vencimento v;
        v.equipamento = q->FieldByName(QStringLiteral("CODIGO_EQUIPAMENTO"))->AsFloat();
        v.placa = q->FieldByName(QStringLiteral("PLACA"))->AsString();
        v.descricao = q->FieldByName(QStringLiteral("DESCRICAO_EQUIPAMENTO"))->AsString();
        v.ultimaAfericao = q->FieldByName(QStringLiteral("ID_EQUIPAMENTO_CTL_TEMPERATURA"))->AsFloat();
        v.dataUltima = q->FieldByName(QStringLiteral("DATA_CONFERENCIA"))->Value().toDateTime().date();
        v.status = q->FieldByName(QStringLiteral("STATUS"))->AsString();
        v.diferencaTermometro = DiferencaTermometro(q->FieldByName(QStringLiteral("TEMPERATURA_VEICULO"))->Value(),
                                                    q->FieldByName(QStringLiteral("TEMPERATURA_TERMOMETRO"))->Value());
        const auto [derivadas, leituras] = derivas.value(v.equipamento);
        v.ultimasTresDerivaram = leituras == 3 && derivadas == 3;
        const QVariant proxima = q->FieldByName(QStringLiteral("DATA_PROXIMA_ACAO"))->Value();
        if (proxima.isNull() || !proxima.isValid()) {
            lista.semIntervalo.push_back(std::move(v));
            continue;
        }
        v.proximaAcao = proxima.toDateTime().date();
        v.dias = int(lista.hoje.daysTo(v.proximaAcao));
        if (v.dias > diasAviso)
            continue;
        v.situacao = v.dias < 0 ? SituacaoVencimento::Vencida
                   : v.dias == 0 ? SituacaoVencimento::VenceHoje
                                 : SituacaoVencimento::AVencer;
        lista.itens.push_back(std::move(v));
    }
    std::stable_sort(lista.itens.begin(), lista.itens.end(), [](const Vencimento &a, const Vencimento &b) {
        return a.dias != b.dias ? a.dias < b.dias : a.placa < b.placa;
    });
    std::stable_sort(lista.semIntervalo.begin(), lista.semIntervalo.end(),
                     [](const Vencimento &a, const Vencimento &b) { return a.placa < b.placa; });
    return lista;
}
