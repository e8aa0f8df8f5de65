/*
 * Replays a host's recordings as bare SQL on one libpq connection. Comando turns each of the
 * module's texts into a parameterised statement and binds values by upper-cased name. Gemeo keeps
 * the last list batch in linhas_ and the row as last read or saved in salvo_. Grava picks a row by
 * plate and runs an insert, a change or a delete through salva. salva wraps each save in its own
 * transaction and adds salvo_ as the guard on changes. GemeoNaCarga connects, waits for a start
 * line, drives Grava for each recording and prints FIM or ERRO.
 */
#include "GemeoNaCarga.h"

#include "ConsultasAfericao.h"
#include "HandOverRows.h"
#include "ModifyGuard.h"
#include "OracleAdapter.h"
#include "PlanoDeCarga.h"
#include "SessionRole.h"
#include "TQuery.h"

#include <QElapsedTimer>
#include <QHash>
#include <QVariant>
#include <cstdio>
#include <iostream>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace PlanoDeCarga;

namespace {

constexpr Oid kNumero = 1700, kData = 1114, kTexto = 25;
// A code check binds its code as a string the server converts: untyped, as the
// driver sends a string that a typed text parameter does not fit.
constexpr Oid kSemTipo = 0;
// The list is read through a cursor, and only this many rows are fetched. A plate beyond the first
// 100 rows is not found.
constexpr int kLote = 100; // the list's first batch

using Resultado = std::unique_ptr<PGresult, void (*)(PGresult *)>;

// One Oracle text of the module in its PostgreSQL form, run with values by name.
class Comando {
public:
    explicit Comando(const QString &oracle)
    {
        // Only the first statement of the adapted text is kept, together with the parameter names
        // in the order the placeholders expect them.
        const OracleAdapter::AdaptedSql a = OracleAdapter::adapt(oracle);
        texto_ = a.statements.first().text.toUtf8();
        nomes_ = a.paramNames;
    }
    // `antes` goes in front of the text (a cursor's declaration).
    Resultado Executa(PGconn *c, const QHash<QString, std::pair<Oid, QVariant>> &valores,
                      const QByteArray &antes = QByteArray()) const
    {
        const QByteArray texto = antes + texto_;
        std::vector<Oid> tipos;
        std::vector<QByteArray> textos;
        std::vector<const char *> ponteiros;
        for (const QString &nome : nomes_) {
            // A name with no value binds as a text NULL. Values whose names the statement does not
            // use are ignored, so callers may pass extra entries.
            const auto v = valores.value(nome.toUpper(), {kTexto, QVariant()});
            tipos.push_back(v.first);
            // Numbers are sent with 17 significant digits, so a double survives the round trip:
            // 123 goes as "123" and 0.1 as "0.10000000000000001". A null QVariant becomes a null
            // pointer, which libpq sends as SQL NULL.
            textos.push_back(v.second.isNull()    ? QByteArray()
                             : v.first == kNumero ? QByteArray::number(v.second.toDouble(), 'g', 17)
                                                  : v.second.toString().toUtf8());
        }
        for (const QByteArray &t : textos)
            ponteiros.push_back(t.isNull() ? nullptr : t.constData());
        // Null formats and lengths send every value as text and ask for text results. Any status
        // other than command-ok or tuples-ok raises with the server's message.
        Resultado r(PQexecParams(c, texto.constData(), int(tipos.size()), tipos.data(), ponteiros.data(), nullptr,
                                 nullptr, 0),
                    PQclear);
        const auto s = PQresultStatus(r.get());
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
            throw std::runtime_error(PQresultErrorMessage(r.get()));
        return r;
    }

private:
    QByteArray texto_;
    QStringList nomes_;
};

// Runs a statement with no parameters, such as BEGIN, COMMIT, ROLLBACK or a cursor command, and
// raises on error.
void executa(PGconn *c, const char *sql)
{
    Resultado r(PQexec(c, sql), PQclear);
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK && PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(r.get()));
}

// A query of the module's, not opened: its text as the platform joins it, and
// the values bound to it by name.
QString textoDe(const QStringList &linhas)
{
    // The TQuery is used only to join the lines the way the platform does; it is never opened.
    TQuery q;
    q.SQL().Assign(linhas);
    return q.SQL().Text();
}

QHash<QString, std::pair<Oid, QVariant>> valoresDe(TQuery &q)
{
    QHash<QString, std::pair<Oid, QVariant>> valores;
    for (int i = 0; i < q.Params().Count(); ++i) {
        const TParam &p = q.Params()[i];
        // String parameters bind as text and every other type as a number. Names are upper-cased
        // to match the lookup in Comando::Executa.
        valores.insert(p.Name().toUpper(), {p.DataType() == TFieldType::ftString ? kTexto : kNumero, p.Value()});
    }
    return valores;
}

// The entry form's equipment check, as the module writes it.
const QString kEquipamentoEmUso = QStringLiteral(
    "select e.codigo_equipamento,\n"
    "       substr(veran_fro.descricao_equipamento(e.codigo_equipamento), 1, 30) descricao_veiculo\n"
    "  from veran_fro.equipamento e, veran_fro.proprietario p, veran_ven.transportadora t\n"
    " where e.codigo_proprietario = p.codigo_proprietario\n"
    "   and p.cnpj_cpf = t.cgc (+)\n"
    "   and e.data_baixa is null\n"
    "   and e.codigo_equipamento = :veiculo");

// The module's change of a gauging guarded by the row as read, as the platform builds it.
QString textoDaGuarda(PGconn *c, const QString &altera)
{
    // The column types come from the database through ModifyGuard::ColumnTypesSql, one
    // name-to-type pair per result row, for whichever table the guard asks about.
    const auto guarda = ModifyGuard::of(altera, [c](const QString &tabela) {
        Resultado r = Comando(ModifyGuard::ColumnTypesSql()).Executa(c, {{QStringLiteral("TABELA"), {kTexto, tabela}}});
        QHash<QString, QString> tipos;
        for (int i = 0; i < PQntuples(r.get()); ++i)
            tipos.insert(QString::fromUtf8(PQgetvalue(r.get(), i, 0)), QString::fromUtf8(PQgetvalue(r.get(), i, 1)));
        return tipos;
    });
    // Raises when ModifyGuard::of cannot build a guarded form of the change, so the twin never
    // starts without it.
    if (!guarda)
        throw std::runtime_error("a alteração da aferição não tem a forma simples");
    return guarda->Sql();
}

class Gemeo {
public:
    Gemeo(PGconn *c, int host, int comuns)
        : c_(c),
          host_(host),
          comuns_(comuns),
          permissoes_(QStringLiteral("SELECT NVL(veran.pkg_veran.get_NO_INSERT,0) NO_INSERT, "
                                     "NVL(veran.pkg_veran.get_NO_UPDATE,0) NO_UPDATE, "
                                     "NVL(veran.pkg_veran.get_NO_DELETE,0) NO_DELETE from DUAL")),
          chave_(QStringLiteral("SELECT VERAN_FRO.SQ_EQUIPAMENTO_CTL_TEMPERATURA.NEXTVAL SEQUENCIAL FROM DUAL")),
          hora_(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")),
          equipamento_(kEquipamentoEmUso),
          motorista_(QStringLiteral("SELECT NOME FROM VERAN_RH.V_FUNCIONARIO_ATIVO WHERE CODIGO_FUNCIONARIO = :1")),
          transportadora_(
              QStringLiteral("SELECT RAZAO_SOCIAL FROM VERAN_VEN.TRANSPORTADORA WHERE SEQUENCIAL_TRANSPORTADORA = :1")),
          insere_(InsereAfericao().join(QLatin1Char('\n'))),
          altera_(AlteraAfericao().join(QLatin1Char('\n'))),
          exclui_(ExcluiAfericao().join(QLatin1Char('\n'))),
          lista_(textoDe(ConsultaAfericoes())),
          uma_(textoDe(ConsultaUmaAfericao())),
          guarda_(textoDaGuarda(c, AlteraAfericao().join(QLatin1Char('\n'))))
    {
        pesquisa_.SQL().Assign(ConsultaAfericoes());
        // The list's search must be bound before leLista runs, because leLista binds the list text
        // from pesquisa_'s parameters. The plate is left empty.
        AplicaPesquisa(pesquisa_, {.empresa = kEmpresa, .modo = ModoAfericoes::UltimaPorPlaca, .placa = QString()});
        umaAfericao_.SQL().Assign(ConsultaUmaAfericao());
        // Reading the list here means the first Grava can already look up its plate.
        leLista();
    }

    void Grava(int ordem)
    {
        ordem_ = ordem;
        // The recording comes from PlanoDeCarga for this host and position; ordem_ is kept only
        // for the report lines.
        g_ = De(host_, ordem, comuns_);
        if (g_.tipo == Tipo::Nova)
            return nova();
        const int linha = linhaDaPlaca();
        if (linha < 0) {
            // The plate is not in the fetched batch, so nothing is saved and a PULA line is
            // printed. For ExcluiERecria the new gauging below is still inserted.
            Diz(QStringLiteral("PULA %1 %2").arg(host_).arg(ordem));
        } else if (g_.tipo == Tipo::Altera) {
            altera(linha);
        } else {
            const QString chave = valor(linha, "ID_EQUIPAMENTO_CTL_TEMPERATURA");
            // The delete goes by key alone. It is not altera_, so salva adds no guard and a row
            // already gone reports "perdeu".
            const bool ok = salva(exclui_, {{QStringLiteral("OLD_ID_EQUIPAMENTO_CTL_TEMPERATURA"), {kNumero, chave}}});
            relata(QStringLiteral("exclui"), chave, ok);
        }
        if (g_.tipo == Tipo::ExcluiERecria)
            nova();
    }

private:
    using Valores = QHash<QString, std::pair<Oid, QVariant>>;

    void nova()
    {
        // The permission flags and the server's time are queried as the screen does. Only the
        // key's and the time's first cell are used.
        permissoes_.Executa(c_, {});
        Resultado k = chave_.Executa(c_, {});
        const QString chave = QString::fromUtf8(PQgetvalue(k.get(), 0, 0));
        Resultado h = hora_.Executa(c_, {});
        Valores v = digitado(chave);
        v[QStringLiteral("DATA_HORA_FINALIZACAO")] = {kData, QString::fromUtf8(PQgetvalue(h.get(), 0, 0))};
        v[QStringLiteral("TIPO_EQUIPAMENTO")] = {kNumero, 1};
        // The first save leaves the thermometer and the remark null; completa fills them for the
        // later save.
        v[QStringLiteral("TEMPERATURA_TERMOMETRO")] = {kNumero, QVariant()};
        v[QStringLiteral("OBSERVACAO")] = {kTexto, QVariant()};
        verificaCodigos();
        // After a successful insert, salvo_ holds v, so the following change is guarded against
        // the row exactly as inserted.
        const bool ok = salva(insere_, v);
        relata(QStringLiteral("auto"), chave, ok);
        umaAfericao(chave);
        completa(v);
        // The "grava" save is a guarded change. If another host changed the row in between, it
        // touches nothing and reports "perdeu".
        relata(QStringLiteral("grava"), chave, salva(altera_, v));
        leLista();
    }

    void altera(int linha)
    {
        const QString chave = valor(linha, "ID_EQUIPAMENTO_CTL_TEMPERATURA");
        permissoes_.Executa(c_, {});
        motorista_.Executa(c_, {{QStringLiteral("1"), {kSemTipo, valor(linha, "CODIGO_MOTORISTA")}}});
        // The entry form saves the row as read when it opens on it.
        Valores lido;
        for (const char *coluna : {"ID_EQUIPAMENTO_CTL_TEMPERATURA", "CODIGO_EMPRESA", "CODIGO_EQUIPAMENTO",
                                   "TIPO_EQUIPAMENTO", "SEQUENCIAL_TRANSPORTADORA", "CODIGO_MOTORISTA",
                                   "ODOMETRO_HORIMETRO", "TEMPERATURA_VEICULO", "TEMPERATURA_TERMOMETRO"})
            lido[QLatin1String(coluna)] = {kNumero, valorOuNulo(linha, coluna)};
        lido[QStringLiteral("DATA_CONFERENCIA")] = {kData, valorOuNulo(linha, "DATA_CONFERENCIA")};
        for (const char *coluna : {"NOME_MOTORISTA", "MARCA_EQUIPAMENTO_FRIO", "OBSERVACAO"})
            lido[QLatin1String(coluna)] = {kTexto, valorOuNulo(linha, coluna)};
        lido[QStringLiteral("OLD_ID_EQUIPAMENTO_CTL_TEMPERATURA")] = {kNumero, chave};
        salvo_ = lido;
        bool ok = salva(altera_, lido);
        relata(QStringLiteral("abre"), chave, ok);
        if (ok) {
            umaAfericao(chave);
            verificaCodigos();
            Valores v = digitado(chave);
            // Type, thermometer and remark are kept from the row as read; only completa replaces
            // thermometer and remark before "grava".
            v[QStringLiteral("TIPO_EQUIPAMENTO")] = lido.value(QStringLiteral("TIPO_EQUIPAMENTO"));
            v[QStringLiteral("TEMPERATURA_TERMOMETRO")] = lido.value(QStringLiteral("TEMPERATURA_TERMOMETRO"));
            v[QStringLiteral("OBSERVACAO")] = lido.value(QStringLiteral("OBSERVACAO"));
            ok = salva(altera_, v);
            relata(QStringLiteral("auto"), chave, ok);
            if (ok) {
                umaAfericao(chave);
                completa(v);
                relata(QStringLiteral("grava"), chave, salva(altera_, v));
            }
        }
        // The list is read again whatever the outcome, so the next Grava sees the current rows.
        leLista();
    }

    Valores digitado(const QString &chave) const
    {
        return {{QStringLiteral("ID_EQUIPAMENTO_CTL_TEMPERATURA"), {kNumero, chave}},
                {QStringLiteral("OLD_ID_EQUIPAMENTO_CTL_TEMPERATURA"), {kNumero, chave}},
                {QStringLiteral("CODIGO_EMPRESA"), {kNumero, kEmpresa}},
                {QStringLiteral("CODIGO_EQUIPAMENTO"), {kNumero, g_.equipamento}},
                {QStringLiteral("DATA_CONFERENCIA"),
                 {kData, QStringLiteral("2026-01-%1 00:00:00").arg(g_.data.left(2))}},
                {QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), {kNumero, g_.transportadora}},
                {QStringLiteral("CODIGO_MOTORISTA"), {kNumero, g_.motorista}},
                {QStringLiteral("NOME_MOTORISTA"), {kTexto, g_.nomeMotorista}},
                {QStringLiteral("ODOMETRO_HORIMETRO"), {kNumero, g_.horimetro}},
                {QStringLiteral("MARCA_EQUIPAMENTO_FRIO"), {kTexto, g_.marca}},
                {QStringLiteral("TEMPERATURA_VEICULO"), {kNumero, g_.temperaturaVeiculo}}};
    }
    void completa(Valores &v) const
    {
        v[QStringLiteral("TEMPERATURA_TERMOMETRO")] = {kNumero, g_.temperaturaTermometro};
        v[QStringLiteral("OBSERVACAO")] = {kTexto, g_.observacao};
    }

    void verificaCodigos()
    {
        equipamento_.Executa(c_, {{QStringLiteral("VEICULO"), {kSemTipo, QString::number(g_.equipamento)}}});
        motorista_.Executa(c_, {{QStringLiteral("1"), {kSemTipo, QString::number(g_.motorista)}}});
        transportadora_.Executa(c_, {{QStringLiteral("1"), {kSemTipo, QString::number(g_.transportadora)}}});
    }

    // One save: its statement in a transaction; false when it touched no row.
    // A change is the module's guarded form: it carries the row as this host
    // last read or saved it, and touches the row only while it still holds that.
    bool salva(const Comando &comando, const Valores &v)
    {
        Valores valores = v;
        const Comando *texto = &comando;
        // Only the change statement is guarded. Every field of salvo_ is added as OLD_<name>,
        // which overrides any OLD_ value in v, and the guarded text is run instead of the plain
        // change.
        if (&comando == &altera_) {
            for (auto it = salvo_.cbegin(); it != salvo_.cend(); ++it)
                valores[QStringLiteral("OLD_") + it.key()] = it.value();
            texto = &guarda_;
        }
        executa(c_, "BEGIN");
        try {
            Resultado r = texto->Executa(c_, valores);
            // Anything other than exactly one row, for example "0" when another host changed the
            // guarded row first, is rolled back and reported as not saved. salvo_ then keeps its
            // old value.
            if (QByteArray(PQcmdTuples(r.get())) != "1") {
                executa(c_, "ROLLBACK");
                return false;
            }
        } catch (...) {
            // On an error the transaction is rolled back and the exception goes up to
            // GemeoNaCarga, which prints ERRO and stops this host.
            executa(c_, "ROLLBACK");
            throw;
        }
        executa(c_, "COMMIT");
        // salvo_ takes the values as typed, not the OLD_-extended set, so the next guard carries
        // what this host committed.
        salvo_ = v;
        return true;
    }

    void umaAfericao(const QString &chave)
    {
        // The one-gauging query is bound through the screen's own binding for this key; its result
        // is discarded.
        AplicaUmaAfericao(umaAfericao_, kEmpresa, ModoAfericoes::UltimaPorPlaca, chave.toDouble());
        uma_.Executa(c_, valoresDe(umaAfericao_));
    }

    // The list again: a cursor in a read-only transaction, its first batch read.
    void leLista()
    {
        executa(c_, "BEGIN READ ONLY");
        // The cursor is declared by prefixing the list text. The fetch result replaces linhas_,
        // which frees the previous batch.
        lista_.Executa(c_, valoresDe(pesquisa_), "DECLARE lista NO SCROLL CURSOR FOR ");
        linhas_.reset(PQexec(c_, ("FETCH FORWARD " + QByteArray::number(kLote) + " FROM lista").constData()));
        executa(c_, "CLOSE lista");
        executa(c_, "COMMIT");
    }

    int linhaDaPlaca() const
    {
        // The first row whose plate matches the recording's equipment wins; -1 when the fetched
        // batch holds none.
        const int coluna = PQfnumber(linhas_.get(), "placa");
        for (int i = 0; i < PQntuples(linhas_.get()); ++i)
            if (QString::fromUtf8(PQgetvalue(linhas_.get(), i, coluna)) == Placa(g_.equipamento))
                return i;
        return -1;
    }
    QString valor(int linha, const char *coluna) const
    {
        // Column names are given in upper case and looked up lower-cased, as the result names
        // them.
        return QString::fromUtf8(
            PQgetvalue(linhas_.get(), linha, PQfnumber(linhas_.get(), QByteArray(coluna).toLower().constData())));
    }
    QVariant valorOuNulo(int linha, const char *coluna) const
    {
        const int c = PQfnumber(linhas_.get(), QByteArray(coluna).toLower().constData());
        // A column the list does not return (index below 0) reads as NULL, as does a NULL cell.
        return c < 0 || PQgetisnull(linhas_.get(), linha, c)
                   ? QVariant()
                   : QVariant(QString::fromUtf8(PQgetvalue(linhas_.get(), linha, c)));
    }

    void relata(const QString &etapa, const QString &chave, bool ok)
    {
        // The report is "SALVA host order step key outcome". The outcome is Salva or Perdeu, from
        // whether the save touched its row.
        Diz(QStringLiteral("SALVA %1 %2 %3 %4 %5")
                .arg(host_)
                .arg(ordem_)
                .arg(etapa, chave, Nome(ok ? Desfecho::Salva : Desfecho::Perdeu)));
    }

    PGconn *c_;
    int host_, comuns_, ordem_ = 0;
    Gravacao g_;
    Comando permissoes_, chave_, hora_, equipamento_, motorista_, transportadora_, insere_, altera_, exclui_, lista_,
        uma_, guarda_;
    TQuery pesquisa_, umaAfericao_; // the list's search and one gauging, as the screen binds them
    // The last list batch, read by linhaDaPlaca, valor and valorOuNulo. It starts empty and is
    // filled by the constructor's leLista.
    Resultado linhas_{nullptr, PQclear};
    Valores salvo_; // the gauging as this host last read or saved it
};

} // namespace

int GemeoNaCarga(int host, int gravacoes, int comuns, const char *conninfo)
{
    PGconn *c = PQconnectdb(conninfo);
    try {
        if (PQstatus(c) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(c));
        OpenSessionRole(c);
        SetSessionCompany(c, QString::number(kEmpresa));
        Gemeo gemeo(c, host, comuns);
        Diz(QStringLiteral("pronto"));
        std::string linha;
        // One line on standard input releases the run, and the timer starts only after it.
        std::getline(std::cin, linha);
        QElapsedTimer relogio;
        relogio.start();
        for (int ordem = 0; ordem < gravacoes; ++ordem)
            gemeo.Grava(ordem);
        Diz(QStringLiteral("FIM %1 %2").arg(host).arg(relogio.elapsed()));
    } catch (const std::exception &e) {
        // Any failure, including a failed connection, prints "ERRO host message" and returns 1.
        // The connection is finished on both paths.
        Diz(QStringLiteral("ERRO %1 %2").arg(host).arg(QString::fromUtf8(e.what())));
        PQfinish(c);
        return 1;
    }
    PQfinish(c);
    return 0;
}
