/*
 * Writes fixture rows for tests into a PostgreSQL database through libpq. Each Insere overload
 * maps one record type to an insert statement and returns the key it wrote, so a test can refer to
 * the row later. All statements pass through exec, which turns each QVariant into text or SQL
 * NULL, runs the statement with positional parameters, and throws with the server's message when
 * the statement does not complete. After every successful statement db_.FixtureWritten() is
 * called. AlteraFaixas changes the parametros row that Insere(Empresa) writes only when
 * comParametros is set.
 */
#include "ErpRows.h"

#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// The text a parameter travels as; none for an invalid or null value (SQL NULL).
std::optional<QByteArray> asText(const QVariant &v)
{
    // A null QString counts as NULL, while an empty non-null string goes as ''.
    if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull()))
        return std::nullopt;
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    // Bytes go in the hex bytea input form: the bytes 0x01 and 0xAB become "\x01ab".
    if (v.typeId() == QMetaType::QByteArray)
        return "\\x" + v.toByteArray().toHex();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate).toUtf8();
    // Any other type uses QVariant::toString, so an int 42 goes as "42".
    return v.toString().toUtf8();
}

} // namespace

void ErpRows::exec(const char *sql, const QVariantList &values) const
{
    // params is built only after texts is complete, and texts lives until PQexecParams returns, so
    // each pointer stays valid for the call.
    std::vector<std::optional<QByteArray>> texts;
    std::vector<const char *> params;
    for (const QVariant &v : values)
        texts.push_back(asText(v));
    for (const std::optional<QByteArray> &t : texts)
        params.push_back(t ? t->constData() : nullptr);
    // With no parameter types the server infers each type from the statement; every value is sent
    // as text.
    PGresult *r = PQexecParams(conn_, sql, int(params.size()), nullptr, params.data(), nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    // The message is copied before PQclear frees the result it points into.
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok)
        throw std::runtime_error("fixture row refused: " + message + "\n" + sql);
    // Reached only after success, so a refused row is never reported as written.
    db_.FixtureWritten();
}

int ErpRows::Insere(const Empresa &e) const
{
    // An empty name is replaced by a generated one: codigo 3 gives "Empresa 3".
    const QString nome = e.razaoSocial.isEmpty() ? QStringLiteral("Empresa %1").arg(e.codigo) : e.razaoSocial;
    exec("insert into veran_fis.empresa(codigo_empresa, razao_social, logotipo) values ($1, $2, $3)",
         {e.codigo, nome, e.logotipo.isNull() ? QVariant() : QVariant(e.logotipo)});
    // AlteraFaixas needs this row, so it must be created here with comParametros set.
    if (e.comParametros)
        exec("insert into veran_ven.parametros(codigo_empresa, quantidade_dias_inspecao,"
             " temperatura_resfriado_ini, temperatura_resfriado_fim,"
             " temperatura_congelado_mi_ini, temperatura_congelado_mi_fim,"
             " temperatura_congelado_me_ini, temperatura_congelado_me_fim) values ($1, $2, $3, $4, $5, $6, $7, $8)",
             {e.codigo, e.diasInspecao, e.faixas.resfriadoIni, e.faixas.resfriadoFim, e.faixas.congeladoMiIni,
              e.faixas.congeladoMiFim, e.faixas.congeladoMeIni, e.faixas.congeladoMeFim});
    return e.codigo;
}

void ErpRows::AlteraFaixas(int empresa, const Faixas &f) const
{
    // $1 is the company code, given first in the list although it is used last in the statement.
    exec("update veran_ven.parametros set"
         " temperatura_resfriado_ini = $2, temperatura_resfriado_fim = $3,"
         " temperatura_congelado_mi_ini = $4, temperatura_congelado_mi_fim = $5,"
         " temperatura_congelado_me_ini = $6, temperatura_congelado_me_fim = $7"
         " where codigo_empresa = $1",
         {empresa, f.resfriadoIni, f.resfriadoFim, f.congeladoMiIni, f.congeladoMiFim, f.congeladoMeIni,
          f.congeladoMeFim});
}

int ErpRows::Insere(const Proprietario &p) const
{
    exec("insert into veran_fro.proprietario(codigo_proprietario, nome, cnpj_cpf) values ($1, $2, $3)",
         {p.codigo, p.nome, p.cnpjCpf});
    return p.codigo;
}

int ErpRows::Insere(const Transportadora &t) const
{
    exec("insert into veran_ven.transportadora(sequencial_transportadora, razao_social, cgc) values ($1, $2, $3)",
         {t.sequencial, t.razaoSocial.isEmpty() ? QStringLiteral("Transportadora %1").arg(t.sequencial) : t.razaoSocial,
          t.cgc});
    return t.sequencial;
}

int ErpRows::Insere(const Funcionario &f) const
{
    // As for Empresa, an empty name becomes "Funcionário <codigo>".
    exec("insert into veran_rh.funcionario(codigo_funcionario, nome, data_demissao) values ($1, $2, $3)",
         {f.codigo, f.nome.isEmpty() ? QStringLiteral("Funcionário %1").arg(f.codigo) : f.nome, f.demissao});
    return f.codigo;
}

int ErpRows::Insere(const Equipamento &e) const
{
    exec("insert into veran_fro.equipamento(codigo_equipamento, numero_placa, codigo_proprietario, descricao,"
         " modelo, data_baixa) values ($1, $2, $3, $4, $5, $6)",
         {e.codigo, e.placa, e.proprietario, e.descricao, e.modelo, e.baixa});
    return e.codigo;
}

int ErpRows::Insere(const Afericao &a) const
{
    // When a.data is invalid, $5 is NULL and coalesce computes the date instead: with diasAtras 2
    // and hora 08:00, the row is dated two days before today at 08:00.
    exec("insert into veran_fro.equipamento_ctl_temperatura(id_equipamento_ctl_temperatura, codigo_empresa,"
         " codigo_equipamento, tipo_equipamento, data_conferencia, sequencial_transportadora,"
         " temperatura_veiculo, temperatura_termometro, codigo_motorista, nome_motorista,"
         " data_hora_finalizacao, odometro_horimetro, marca_equipamento_frio, observacao)"
         " values ($1, $2, $3, $4, coalesce($5::timestamp, current_date - $6::int + $7::interval), $8,"
         "         $9, $10, $11, $12, $13, $14, $15, $16)",
         {a.id, a.empresa, a.equipamento, a.tipo, a.data.isValid() ? QVariant(a.data) : QVariant(), a.diasAtras, a.hora,
          a.transportadora, a.temperaturaVeiculo, a.temperaturaTermometro, a.motorista, a.nomeMotorista, a.finalizacao,
          a.odometro, a.marcaFrio, a.observacao});
    return a.id;
}
