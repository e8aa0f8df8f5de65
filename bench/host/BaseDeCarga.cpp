/*
 * Builds a PostgreSQL database for a multi-host load bench from a cached model, logs every
 * committed version of a temperature gauging through a trigger, and afterwards checks what each
 * host was told about its saves against what the database committed. Prepara builds a model from
 * the ERP template once per fixture version and count of common trailers, then copies it into the
 * run database and re-logs its sequences. Hosts connect with Conninfo, whose application_name the
 * trigger stores as each version's origin. Confere walks each host's reported saves in order
 * against that host's committed versions in order, collecting failures and counts that Resumo
 * prints.
 */
#include "BaseDeCarga.h"

#include "PlanoDeCarga.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>
#include <string>

using namespace PlanoDeCarga;

namespace BaseDeCarga {

namespace {

// Owns one libpq connection as the user named by ERP_DB_ADMIN, or else postgres; copying is
// deleted because two copies would each call PQfinish on the same handle in their destructors.
struct Conexao {
    PGconn *c;
    explicit Conexao(const QByteArray &banco)
    {
        const QByteArray admin = qEnvironmentVariableIsEmpty("ERP_DB_ADMIN") ? QByteArray("postgres")
                                                                             : qgetenv("ERP_DB_ADMIN");
        const char *chaves[] = {"dbname", "user", nullptr};
        const char *valores[] = {banco.constData(), admin.constData(), nullptr};
        // With expand_dbname set to 1, a dbname value that is itself a connection string is
        // expanded into its keywords; a plain name is used as a name.
        c = PQconnectdbParams(chaves, valores, 1);
        if (PQstatus(c) != CONNECTION_OK) {
            const std::string m = PQerrorMessage(c);
            // The failed handle is freed here because a destructor never runs when its constructor
            // throws.
            PQfinish(c);
            throw std::runtime_error("sem conexão de administração com " + banco.toStdString() + ": " + m);
        }
    }
    ~Conexao() { PQfinish(c); }
    Conexao(const Conexao &) = delete;
    Conexao &operator=(const Conexao &) = delete;

    // Fixture text of our own, no values from outside; the rows of a query.
    QList<QStringList> executa(const QByteArray &sql) const
    {
        // The deleter clears the result on every path, including the throw below.
        std::unique_ptr<PGresult, void (*)(PGresult *)> r(PQexec(c, sql.constData()), PQclear);
        const auto s = PQresultStatus(r.get());
        // The error text is followed by at most the first 200 bytes of the statement, to show
        // which step failed.
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
            throw std::runtime_error(std::string(PQresultErrorMessage(r.get())) + sql.left(200).toStdString());
        QList<QStringList> linhas;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            QStringList l;
            // SQL null becomes a null QString, so a caller can tell it from empty text with
            // isNull.
            for (int j = 0; j < PQnfields(r.get()); ++j)
                l << (PQgetisnull(r.get(), i, j) ? QString() : QString::fromUtf8(PQgetvalue(r.get(), i, j)));
            linhas << l;
        }
        return linhas;
    }
};

// Part of the model database's name in Prepara; raising it makes Prepara build a new model instead
// of reusing one loaded from an older kDados.
constexpr int kVersaoDoModelo = 2;

// Loaded into a new model after %1 is replaced by the count of common trailers: company 91 with
// its parameters, an owner, two carriers, two drivers, 40 trailers 91001 to 91040 with no gauging,
// and trailers from 91101 onward, each with one gauging already saved. With a count of 3 these are
// 91101 to 91103. The trigger logs each insert, update and delete of a gauging into
// public.carga_versao, with the session's application_name as origem, which Confere reads back in
// seq order.
const char *kDados = R"SQL(
insert into veran_fis.empresa(codigo_empresa, razao_social) values (91, 'Doca de Carga');
insert into veran_ven.parametros(codigo_empresa, temperatura_resfriado_ini, temperatura_resfriado_fim,
  temperatura_congelado_mi_ini, temperatura_congelado_mi_fim, temperatura_congelado_me_ini,
  temperatura_congelado_me_fim, quantidade_dias_inspecao) values (91, 0, 5, -18, -12, -25, -15, 10);
insert into veran_fro.proprietario(codigo_proprietario, nome, cnpj_cpf) values (91001, 'Dono Carga', '91222333000181');
insert into veran_ven.transportadora(sequencial_transportadora, razao_social, cgc) values
  (91001, 'Frio Carga Transportes', '91222333000181'), (91002, 'Gelo Carga Ltda', null);
insert into veran_rh.funcionario(codigo_funcionario, nome, data_demissao) values
  (91001, 'MOTORISTA UM', null), (91002, 'MOTORISTA DOIS', null);
insert into veran_fro.equipamento(codigo_equipamento, numero_placa, codigo_proprietario, descricao, modelo)
  select 91000 + g, 'CRG-' || lpad((1000 + g)::text, 4, '0'), 91001, 'Carreta de carga ' || g, 'Livre'
    from generate_series(1, 40) g;
insert into veran_fro.equipamento(codigo_equipamento, numero_placa, codigo_proprietario, descricao, modelo)
  select 91100 + g, 'CRG-' || lpad((1100 + g)::text, 4, '0'), 91001, 'Carreta comum ' || g, 'Comum'
    from generate_series(1, %1) g;
insert into veran_fro.equipamento_ctl_temperatura(id_equipamento_ctl_temperatura, codigo_empresa,
  codigo_equipamento, tipo_equipamento, data_conferencia, sequencial_transportadora, codigo_motorista,
  nome_motorista, odometro_horimetro, marca_equipamento_frio, data_hora_finalizacao, temperatura_veiculo,
  temperatura_termometro, observacao)
  select nextval('veran_fro.sq_equipamento_ctl_temperatura'), 91, 91100 + g, 1, date '2026-01-01', 91001, 91001,
         'MOTORISTA UM', 0, 'Inicial ' || g, localtimestamp(0), -18, -18, 'comum'
    from generate_series(1, %1) g;

-- Every committed version of a gauging: written inside the saving transaction.
create table public.carga_versao (
  seq bigserial primary key,
  origem text not null default current_setting('application_name'),
  op text not null,
  id numeric not null,
  linha jsonb
);
create function public.carga_registra() returns trigger language plpgsql security definer
  set search_path = pg_catalog, public as $$
begin
  if tg_op = 'DELETE' then
    insert into public.carga_versao(op, id, linha) values (tg_op, old.id_equipamento_ctl_temperatura, null);
  else
    insert into public.carga_versao(op, id, linha) values (tg_op, new.id_equipamento_ctl_temperatura, to_jsonb(new));
  end if;
  return null;
end $$;
create trigger carga_versao after insert or update or delete on veran_fro.equipamento_ctl_temperatura
  for each row execute function public.carga_registra();
)SQL";

} // namespace

// Each host connects under its own application_name, so the default of carga_versao.origem names
// the host that committed each version; Confere matches origins against Origem(h) for each h below
// the host count.
QByteArray Conninfo(int host) { return QByteArray("dbname=") + kNome + " application_name=" + Origem(host); }

namespace {

// A database copied from `modelo`, with the per-database settings that a
// template copy leaves behind.
void copia(const Conexao &admin, const QByteArray &nome, const QByteArray &modelo, const QByteArray &ajustesDe)
{
    // with (force) ends sessions still connected to an earlier copy, which would otherwise block
    // the drop.
    admin.executa("drop database if exists " + nome + " with (force)");
    // The server refuses the copy while any other session is connected to the template.
    admin.executa("create database " + nome + " template " + modelo);
    // Settings made with alter database are stored per database in pg_db_role_setting and are not
    // carried by a template copy, so those of ajustesDe for all roles (setrole 0) are replayed on
    // the copy; an entry search_path=a, b becomes "alter database <nome> set search_path = a, b".
    for (const QStringList &l : admin.executa("select unnest(s.setconfig) from pg_db_role_setting s join pg_database d "
                                              "on d.oid = s.setdatabase where d.datname = '"
                                              + ajustesDe + "' and s.setrole = 0")) {
        const QString ajuste = l.value(0);
        // Split at the first '=' only, so a value that contains '=' is kept whole.
        const int igual = ajuste.indexOf(QLatin1Char('='));
        // As the server keeps it: a list setting (search_path) as a list.
        admin.executa("alter database " + nome + " set " + ajuste.left(igual).toUtf8() + " = "
                      + ajuste.mid(igual + 1).toUtf8());
    }
}

} // namespace

// Leaves the run database kNome as a fresh copy of the model for `comuns` common trailers,
// building that model first when it does not exist.
void Prepara(int comuns)
{
    // The fixture is made once, in a model nobody connects to, so that each
    // run's copy works while other programs use the demo database.
    const QByteArray erp = qEnvironmentVariableIsEmpty("ERP_TEMPLATE_DB") ? QByteArray("erp")
                                                                          : qgetenv("ERP_TEMPLATE_DB");
    // The fixture's version is in the model's name: a model made by an older
    // fixture is never used.
    const QByteArray modelo = QByteArray(kNome) + "_modelo" + QByteArray::number(kVersaoDoModelo) + "_"
                              + QByteArray::number(comuns);
    Conexao admin("postgres");
    // The model is built as <modelo>_novo and renamed only after kDados has loaded, so a build
    // that stops halfway leaves nothing under the final name, and the next call's copia drops the
    // half-built _novo and starts again.
    if (admin.executa("select 1 from pg_database where datname = '" + modelo + "'").isEmpty()) {
        copia(admin, modelo + "_novo", erp, erp);
        {
            // This connection closes at the end of the block, before the rename, since a database
            // with sessions cannot be renamed.
            Conexao base(modelo + "_novo");
            // arg fills every %1 in kDados with the count.
            base.executa(QString::fromUtf8(kDados).arg(comuns).toUtf8());
        }
        admin.executa("alter database " + modelo + "_novo rename to " + modelo);
    }
    // The run database takes erp's per-database settings, as the model did.
    copia(admin, kNome, modelo, erp);
    // A copy's sequences start with the model's count of values logged ahead,
    // which the copy's own log never holds: until they are used up, a server
    // stopped at once hands them out again after its restart ("Registro já
    // cadastrado" for new gaugings). Set again, each is logged in the copy.
    Conexao(kNome).executa(R"SQL(
do $$
declare s regclass; v bigint; chamada boolean;
begin
  for s in select c.oid::regclass from pg_class c join pg_namespace n on n.oid = c.relnamespace
           where c.relkind = 'S' and n.nspname not like 'pg\_%' loop
    execute format('select last_value, is_called from %s', s) into v, chamada;
    perform setval(s, v, chamada);
  end loop;
end $$)SQL");
}

namespace {

// One row of carga_versao: the trigger's operation name, the gauging's key as text, and the new
// row as JSON, which parses to an empty object for DELETE.
struct Versao {
    QString op;
    QString id;
    QJsonObject linha;
};

// Numeric columns come out of to_jsonb as JSON numbers; a null, a string or an absent column never
// matches, and the tolerance absorbs decimal-to-double rounding.
bool mesmoNumero(const QJsonValue &v, double esperado)
{
    return v.isDouble() && std::abs(v.toDouble() - esperado) < 1e-9;
}

// The columns the user typed up to this save that the row does not hold as
// typed; the other columns are the database's, or typed later.
QStringList diferencas(const QJsonObject &l, const Gravacao &g, bool completa)
{
    QStringList d;
    // Each mismatch is listed as the column, '=' and its stored value wrapped in a one-element
    // JSON array, because QJsonDocument holds only an array or an object: a wrong remark shows as
    // observacao=["comum"].
    auto confere = [&](const char *coluna, bool ok) {
        if (!ok)
            d << QLatin1String(coluna) + QLatin1Char('=')
                     + QString::fromUtf8(
                         QJsonDocument(QJsonArray{l.value(QLatin1String(coluna))}).toJson(QJsonDocument::Compact));
    };
    // The first two characters of g.data are taken as the day in January 2026: a g.data starting
    // with 07 is expected as 2026-01-07T00:00:00.
    const QString data = QStringLiteral("2026-01-%1T00:00:00").arg(g.data.left(2));
    confere("codigo_empresa", mesmoNumero(l.value(QStringLiteral("codigo_empresa")), kEmpresa));
    confere("codigo_equipamento", mesmoNumero(l.value(QStringLiteral("codigo_equipamento")), g.equipamento));
    confere("data_conferencia", l.value(QStringLiteral("data_conferencia")).toString() == data);
    confere("codigo_motorista", mesmoNumero(l.value(QStringLiteral("codigo_motorista")), g.motorista));
    confere("nome_motorista", l.value(QStringLiteral("nome_motorista")).toString() == g.nomeMotorista);
    confere("sequencial_transportadora",
            mesmoNumero(l.value(QStringLiteral("sequencial_transportadora")), g.transportadora));
    confere("marca_equipamento_frio", l.value(QStringLiteral("marca_equipamento_frio")).toString() == g.marca);
    confere("odometro_horimetro", mesmoNumero(l.value(QStringLiteral("odometro_horimetro")), g.horimetro));
    confere("temperatura_veiculo", mesmoNumero(l.value(QStringLiteral("temperatura_veiculo")), g.temperaturaVeiculo));
    // The thermometer reading and the remark are only compared for a complete save; for a partial
    // one they may still be the database's.
    if (completa) {
        confere("temperatura_termometro",
                mesmoNumero(l.value(QStringLiteral("temperatura_termometro")), g.temperaturaTermometro));
        confere("observacao", l.value(QStringLiteral("observacao")).toString() == g.observacao);
    }
    return d;
}

} // namespace

// Ends every session on the run database except its own and returns how many were signalled, as
// count(*) over one pg_terminate_backend call per such session.
int TerminaSessoes()
{
    Conexao admin("postgres");
    return admin
        .executa(
            QByteArray("select count(*) from (select pg_terminate_backend(pid) from pg_stat_activity where datname = '")
            + kNome + "' and pid <> pg_backend_pid()) t")
        .value(0)
        .value(0)
        .toInt();
}

namespace {

// One save as a host reported it.
struct Relato {
    // host and ordem find the recording through De; linha keeps the whole report for failure
    // messages.
    int host = 0, ordem = 0;
    QString etapa, chave, texto, linha;
    Desfecho desfecho = Desfecho::Incerto;
};

// Splits at single spaces, so fields 1 and 2 of "SALVA 2 14 grava ..." give host 2 and ordem 14;
// absent fields become empty or 0, and every field after the sixth is rejoined as texto.
Relato lido(const QString &linha)
{
    const QStringList p = linha.split(QLatin1Char(' '));
    Relato r;
    r.linha = linha;
    r.host = p.value(1).toInt();
    r.ordem = p.value(2).toInt();
    r.etapa = p.value(3);
    r.chave = p.value(4);
    r.desfecho = DesfechoDe(p.value(5));
    r.texto = p.mid(6).join(QLatin1Char(' '));
    return r;
}

// How the version `v` stands to the save reported by `r`: not its commit;
// its commit (the operation and the key), with other values than typed up
// to that save (`diferencasDe`); or its commit exactly.
enum class Comparacao { Outra, ComOutrosValores, ComoDigitada };

// Stage exclui expects DELETE, stage auto expects INSERT unless the recording is Tipo::Altera, and
// any other stage expects UPDATE. Values are compared only for auto (partially) and grava
// (completely); other stages match on operation and key alone. The out parameter is set before any
// return.
Comparacao comparaVersao(const Versao &v, const Relato &r, int comuns, QStringList *diferencasDe)
{
    const Gravacao g = De(r.host, r.ordem, comuns);
    QString esperado = QStringLiteral("UPDATE");
    if (r.etapa == QLatin1String("exclui"))
        esperado = QStringLiteral("DELETE");
    else if (r.etapa == QLatin1String("auto") && g.tipo != Tipo::Altera)
        esperado = QStringLiteral("INSERT");
    QStringList d;
    if (r.etapa == QLatin1String("auto") || r.etapa == QLatin1String("grava"))
        d = diferencas(v.linha, g, r.etapa == QLatin1String("grava"));
    *diferencasDe = d;
    if (v.op != esperado)
        return Comparacao::Outra;
    // A key the host never saw (its save failed before the form showed one)
    // is taken from the version: the typed values, unique per recording, tell.
    if ((r.chave == QLatin1String("-") || r.chave.isEmpty()) && esperado == QLatin1String("INSERT"))
        return d.isEmpty() ? Comparacao::ComoDigitada : Comparacao::Outra;
    if (v.id != r.chave)
        return Comparacao::Outra;
    return d.isEmpty() ? Comparacao::ComoDigitada : Comparacao::ComOutrosValores;
}

} // namespace

// Failures go into c.Falhas and counts into c for Resumo; comFalha permits AVISO reports, which
// otherwise fail the run.
Conferencia Confere(const QStringList &relatos, int hosts, int gravacoes, int comuns, bool comFalha)
{
    Conferencia c;
    QStringList &falhas = c.Falhas;
    Conexao base(kNome);

    // Every committed version, by the host that committed it.
    QHash<QString, QList<Versao>> porOrigem;
    // A key's DELETE count and set of origins let a lost race be checked against what other hosts
    // did.
    QHash<QString, int> excluidas, insercoes; // by key
    QHash<QString, QSet<QString>> origensDaChave;
    for (const QStringList &l :
         base.executa("select origem, op, id::text, linha::text from public.carga_versao order by seq")) {
        const Versao v{l.value(1), l.value(2), QJsonDocument::fromJson(l.value(3).toUtf8()).object()};
        origensDaChave[v.id].insert(l.value(0));
        if (v.op == QLatin1String("DELETE"))
            ++excluidas[v.id];
        if (v.op == QLatin1String("INSERT"))
            ++insercoes[v.id];
        porOrigem[l.value(0)] << v;
    }
    // A key inserted more than once is a failure, whatever host inserted it.
    for (auto it = insercoes.cbegin(); it != insercoes.cend(); ++it)
        if (it.value() > 1)
            falhas << QStringLiteral("key %1 inserted %2 times").arg(it.key()).arg(it.value());
    // A version whose origin is no host's application_name, for instance from a session that did
    // not use Conninfo, is a failure.
    for (auto it = porOrigem.cbegin(); it != porOrigem.cend(); ++it) {
        bool deUmHost = false;
        for (int h = 0; h < hosts; ++h)
            deUmHost = deUmHost || it.key() == QString::fromLatin1(Origem(h));
        if (!deUmHost)
            falhas << QStringLiteral("%1 versions committed by \"%2\", which is no host")
                          .arg(it.value().size())
                          .arg(it.key());
    }

    // Each host's saves in order against its committed versions in order.
    QHash<int, QList<Relato>> salvas;
    QHash<QString, QString> chaveDaNova; // brand of a new gauging fully saved -> its key
    // The key is fields 1 to 4 of the report, host, order, stage and key, built the same way from
    // SALVA lines below.
    QHash<QString, Desfecho> resolvidas; // "<host> <ordem> <etapa> <key>" of a save in doubt -> what it was told later
    int fins = 0;
    // Each report is classified by its first word; other words are ignored.
    for (const QString &linha : relatos) {
        const QString tipo = linha.section(QLatin1Char(' '), 0, 0);
        if (tipo == QLatin1String("ERRO"))
            falhas << linha;
        if (tipo == QLatin1String("AVISO")) {
            ++c.Avisos;
            if (!comFalha)
                falhas << linha + QStringLiteral(": a message its user did not cause");
        }
        if (tipo == QLatin1String("FIM"))
            ++fins;
        if (tipo == QLatin1String("SALVA")) {
            const Relato r = lido(linha);
            salvas[r.host] << r;
            ++c.Contados[int(r.desfecho)];
        }
        if (tipo == QLatin1String("RESOLVE")) {
            const Relato r = lido(linha);
            resolvidas[linha.section(QLatin1Char(' '), 1, 4)] = r.desfecho;
        }
    }
    // The walk takes a host's reports to be in the order of its commits: i is that host's next
    // unmatched version, and a save that did not commit leaves i in place for the next report.
    for (int h = 0; h < hosts; ++h) {
        const QList<Versao> &suas = porOrigem[QString::fromLatin1(Origem(h))];
        int i = 0;
        for (const Relato &r : salvas.value(h)) {
            QStringList d;
            // Past the last version nothing more can have committed.
            const Comparacao versao = i < suas.size() ? comparaVersao(suas[i], r, comuns, &d) : Comparacao::Outra;
            const bool comitou = versao != Comparacao::Outra, confirmada = versao == Comparacao::ComoDigitada;
            if (comitou)
                ++i;
            // NoBanco[outcome][1] counts saves found committed, [0] those not found.
            ++c.NoBanco[int(r.desfecho)][comitou ? 1 : 0];
            // Told that it was not known yet, and later what became of it: that answer is checked.
            Desfecho desfecho = r.desfecho;
            const QString quem = r.linha.section(QLatin1Char(' '), 1, 4);
            // Only an unknown outcome with a later RESOLVE is replaced; Resolvidas[1] counts those
            // told later saved, [0] the rest, each split by whether it committed.
            if (desfecho == Desfecho::Incerto && resolvidas.contains(quem)) {
                desfecho = resolvidas.value(quem);
                ++c.Resolvidas[desfecho == Desfecho::Salva ? 1 : 0][comitou ? 1 : 0];
            }
            switch (desfecho) {
            case Desfecho::Salva:
                // For a complete save of a new gauging the key is that of the version just
                // matched, suas[i - 1], since i has already moved past it.
                if (comitou && !confirmada)
                    falhas << r.linha
                                  + QStringLiteral(": told saved, committed with other values than typed: %1")
                                        .arg(d.join(QLatin1Char(',')));
                else if (!comitou)
                    falhas << r.linha
                                  + (i < suas.size()
                                         ? QStringLiteral(
                                               ": told saved, but the host's next version is %1 of key %2 %3")
                                               .arg(suas[i].op, suas[i].id, d.join(QLatin1Char(',')))
                                         : QStringLiteral(": told saved, nothing committed"));
                else if (r.etapa == QLatin1String("grava") && De(h, r.ordem, comuns).tipo == Tipo::Nova)
                    chaveDaNova[De(h, r.ordem, comuns).marca] = suas[i - 1].id;
                break;
            case Desfecho::Perdeu: {
                // Another host deleted or changed the gauging first.
                QSet<QString> outros = origensDaChave.value(r.chave);
                outros.remove(QString::fromLatin1(Origem(h)));
                // A lost race needs some sign of the other host: the key deleted at least once, or
                // committed by another origin.
                if (comitou)
                    falhas << r.linha + QStringLiteral(": told lost a race, but committed");
                else if (excluidas.value(r.chave) == 0 && outros.isEmpty())
                    falhas << r.linha
                                  + QStringLiteral(": told lost a race, but no other host deleted or changed the key");
                break;
            }
            case Desfecho::Falhou:
                if (comitou)
                    falhas << r.linha + QStringLiteral(": told failed, but committed");
                break;
            // A save still unknown after any RESOLVE always fails, with what the database shows
            // for it.
            case Desfecho::Incerto:
                falhas << r.linha
                              + QStringLiteral(": never told whether it was saved (in the database: %1)")
                                    .arg(confirmada ? QStringLiteral("saved")
                                         : comitou  ? QStringLiteral("saved with other values")
                                                    : QStringLiteral("not saved"));
                break;
            }
        }
        // No host committed anything it was not told of.
        for (; i < suas.size(); ++i)
            falhas << QStringLiteral("host %1: committed %2 of key %3, which it reported no save for")
                          .arg(h)
                          .arg(suas[i].op, suas[i].id);
    }
    // Every host is expected to send one FIM.
    if (fins != hosts)
        falhas << QStringLiteral("%1 of %2 hosts finished").arg(fins).arg(hosts);

    // A new gauging on a free piece, which no other host changes, stays as its "&Grava" left it.
    QHash<QString, QString> finais;
    // The company-91 gaugings now in the table, by key, as JSON.
    for (const QStringList &l : base.executa("select id_equipamento_ctl_temperatura::text, to_jsonb(t)::text "
                                             "from veran_fro.equipamento_ctl_temperatura t where codigo_empresa = 91"))
        finais[l.value(0)] = l.value(1);
    // Only new gaugings whose complete save was told saved and matched have a key in chaveDaNova;
    // a key whose row is gone parses to an empty object, which fails.
    for (int h = 0; h < hosts; ++h)
        for (int r = 0; r < gravacoes; ++r) {
            const Gravacao g = De(h, r, comuns);
            if (g.tipo != Tipo::Nova || !chaveDaNova.contains(g.marca))
                continue;
            const QJsonObject final = QJsonDocument::fromJson(finais.value(chaveDaNova[g.marca]).toUtf8()).object();
            const QStringList d = diferencas(final, g, true);
            if (final.isEmpty() || !d.isEmpty())
                falhas << QStringLiteral("%1: the final row differs: %2").arg(g.marca, d.join(QLatin1Char(',')));
        }
    return c;
}

// Each outcome shows how many saves were told it and how many of those were found committed or
// not, e.g. "saved 10 (in the database 9, not 1)".
QString Conferencia::Resumo() const
{
    auto parte = [this](Desfecho d, const char *nome) {
        const int i = int(d);
        return QStringLiteral("%1 %2 (in the database %3, not %4)")
            .arg(QLatin1String(nome))
            .arg(Contados[i])
            .arg(NoBanco[i][1])
            .arg(NoBanco[i][0]);
    };
    // Told later saved adds both halves of Resolvidas[1], its committed part being
    // Resolvidas[1][1]; likewise Resolvidas[0] for not saved.
    return QStringLiteral("told: ") + parte(Desfecho::Salva, "saved") + QStringLiteral(", ")
           + parte(Desfecho::Perdeu, "lost a race") + QStringLiteral(", ") + parte(Desfecho::Falhou, "failed")
           + QStringLiteral(", ") + parte(Desfecho::Incerto, "unknown")
           + QStringLiteral(", of which told later saved %1 (in the database %2), not saved %3 (in the database %4)")
                 .arg(Resolvidas[1][0] + Resolvidas[1][1])
                 .arg(Resolvidas[1][1])
                 .arg(Resolvidas[0][0] + Resolvidas[0][1])
                 .arg(Resolvidas[0][1])
           + QStringLiteral("; %1 other messages").arg(Avisos);
}

} // namespace BaseDeCarga
