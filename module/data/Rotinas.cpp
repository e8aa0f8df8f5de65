/*
 * Shared data helpers for the screens, most of them building a short-lived query on "Data_Base"
 * through ConsultaTemporaria and reading one field or row from it. Some come as a builder and a
 * reader half, so a caller can open them together with its own query. ProximoSequencialEHora and
 * EmpresaAtual can open two queries in one TQuery::OpenTogether call. The rest are text and value
 * helpers: SQL filter toggling by markers, literal replacement, record-change detection and a
 * variant conditional.
 */
#include "Rotinas.h"

#include "EDatabaseError.h"
#include "TQuery.h"

#include <QRegularExpression>
#include <memory>

// Ownership passes to the caller; the query is freed when the returned pointer goes out of scope,
// which keeps each helper free of state.
std::unique_ptr<TQuery> ConsultaTemporaria(const QStringList &lines)
{
    auto q = std::make_unique<TQuery>();
    q->DatabaseName = QStringLiteral("Data_Base");
    q->SQL().Assign(lines);
    return q;
}

namespace {

std::unique_ptr<TQuery> consultaDataHora()
{
    return ConsultaTemporaria({QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")});
}

// The name is written into the statement, so it must be a plain dotted name.
bool nomeSimples(const QString &nome)
{
    // Compiled once. Example: "VERAN.SEQ_X" and "SEQ$1" pass; "1SEQ", "A.B.C" and "SEQ; x" fail,
    // since at most one dot and no spaces are allowed.
    static const QRegularExpression plainName(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?$"));
    return plainName.match(nome).hasMatch();
}

std::unique_ptr<TQuery> consultaSequencial(const QString &nome)
{
    return ConsultaTemporaria({QStringLiteral("SELECT ") + nome + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL")});
}

} // namespace

TDateTime DataHoraServidor()
{
    auto q = consultaDataHora();
    q->Open();
    return q->FieldByName(QStringLiteral("Data"))->AsDateTime();
}

namespace {

std::unique_ptr<TQuery> consultaEmpresaAtual()
{
    return ConsultaTemporaria({QStringLiteral("select VERAN.PKG_VERAN.Get_Empresa EMPRESA from dual")});
}

} // namespace

void LeEmpresaAtualAdiante() { consultaEmpresaAtual()->ReadAhead(); }

QVariant EmpresaAtual(TQuery *antes)
{
    auto q = consultaEmpresaAtual();
    // With a preceding query, both open in one call and this one's EMPRESA is read afterwards;
    // without one it opens alone.
    if (antes)
        TQuery::OpenTogether({antes, q.get()});
    else
        q->Open();
    return q->FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
}

QString UsuarioBanco()
{
    auto q = ConsultaUsuarioBanco();
    q->Open();
    return UsuarioLido(*q);
}

std::unique_ptr<TQuery> ConsultaUsuarioBanco()
{
    return ConsultaTemporaria({QStringLiteral("select user \"USER\" from dual")});
}

QString UsuarioLido(TQuery &consulta) { return consulta.FieldByName(QStringLiteral("USER"))->AsString(); }

QString NomeEmpresa(double Codigo)
{
    // Zero or negative codes mean all companies and return the label without touching the
    // database.
    if (Codigo <= 0)
        return QStringLiteral("<Todas>");
    auto q = ConsultaTemporaria(
        {QStringLiteral("select RAZAO_SOCIAL NOME from VERAN_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    q->ParamByName(QStringLiteral("empresa")).SetAsFloat(Codigo);
    q->Open();
    // Only a to z: accented letters keep their case.
    QString nome = q->FieldByName(QStringLiteral("NOME"))->AsString();
    // Example: "José ltda" becomes "JOSé LTDA", since only the letters a to z are shifted to upper
    // case.
    for (QChar &c : nome)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return nome;
}

QImage LogotipoEmpresa()
{
    try {
        auto q = ConsultaLogotipoEmpresa();
        q->Open();
        return LogotipoLido(*q);
    } catch (const Exception &) {
        return {};
    }
}

std::unique_ptr<TQuery> ConsultaLogotipoEmpresa()
{
    return ConsultaTemporaria({QStringLiteral("SELECT LOGOTIPO FROM VERAN_FIS.EMPRESA"),
                               QStringLiteral(" WHERE CODIGO_EMPRESA = VERAN.PKG_VERAN.GET_EMPRESA")});
}

QImage LogotipoLido(TQuery &consulta)
{
    try {
        // An empty result or a null LOGOTIPO gives a null image; bytes that are not a readable BMP
        // leave the image null as well.
        if (consulta.IsEmpty() || consulta.FieldByName(QStringLiteral("LOGOTIPO"))->IsNull())
            return {};
        QImage image;
        image.loadFromData(consulta.FieldByName(QStringLiteral("LOGOTIPO"))->AsBytes(), "BMP");
        return image;
    } catch (const Exception &) {
        return {};
    }
}

double ProximoSequencial(const QString &Sequencia)
{
    const QString nome = Sequencia.trimmed();
    // One message covers both a rejected name and any failure of the query, so callers cannot tell
    // them apart.
    const QString falha = QStringLiteral("Sequence %1 não existe!").arg(nome);
    // An invalid name throws here without any query being run.
    if (!nomeSimples(nome))
        throw Exception(falha);
    try {
        auto q = consultaSequencial(nome);
        q->Open();
        return q->FieldByName(QStringLiteral("SEQUENCIAL"))->AsFloat();
    } catch (const Exception &) {
        throw Exception(falha);
    }
}

SequencialEHora ProximoSequencialEHora(const QString &Sequencia)
{
    const QString nome = Sequencia.trimmed();
    // An invalid name skips the combined attempt and goes straight to ProximoSequencial, which
    // throws its message.
    if (nomeSimples(nome)) {
        auto sequencial = consultaSequencial(nome);
        auto hora = consultaDataHora();
        try {
            TQuery::OpenTogether({sequencial.get(), hora.get()});
            return {sequencial->FieldByName(QStringLiteral("SEQUENCIAL"))->AsFloat(),
                    hora->FieldByName(QStringLiteral("Data"))->AsDateTime()};
        } catch (const Exception &) {
            // Asked one after the other, each says what failed as it would alone.
        }
    }
    // Sequencia is passed untrimmed because ProximoSequencial trims it itself.
    const double sequencial = ProximoSequencial(Sequencia);
    return {sequencial, DataHoraServidor()};
}

QVariant BuscaValor(const QString &Tabela, const QString &Campo, const QString &Chave, const QString &Condicao,
                    const QVariant &Valor)
{
    QStringList sql{QStringLiteral("SELECT ") + Campo + QStringLiteral(" FROM ") + Tabela + QStringLiteral(" WHERE ")
                    + Chave + QStringLiteral(" = :1")};
    if (!Condicao.isEmpty())
        sql << QStringLiteral("AND (") + Condicao + QStringLiteral(")");
    auto q = ConsultaTemporaria(sql);
    // The key always travels as text; the database converts it.
    QString texto;
    if (Valor.typeId() == QMetaType::Double || Valor.typeId() == QMetaType::Float) {
        // Up to 15 significant digits: 2.5 becomes "2.5" and 1e20 becomes "1e+20", so fractions
        // are not padded with zeros.
        texto = QString::number(Valor.toDouble(), 'g', 15);
    } else {
        texto = Valor.toString();
    }
    q->ParamByName(QStringLiteral("1")).SetAsString(texto);
    q->Open();
    // No matching row gives an invalid QVariant; otherwise the first column of the first row, even
    // when several rows match.
    if (q->IsEmpty())
        return QVariant();
    return q->Fields(0)->Value();
}

QString LeParametrosSessao()
{
    auto q = ConsultaTemporaria(
        {QStringLiteral("select * from veran.veran_session where name like '*BDE*%' order by n_value")});
    // The rows read are consumed in the same round trip.
    q->OpenThenExec({QStringLiteral("delete veran.veran_session where name like '*BDE*%'")});
    QString linhas;
    while (!q->Eof()) {
        // Example: a row named "*BDE*LANGUAGE" with c_value "1" becomes the line "LANGUAGE=1"
        // followed by CR LF.
        const QString nome = q->FieldByName(QStringLiteral("name"))->AsString().remove(QStringLiteral("*BDE*"));
        linhas += nome + QLatin1Char('=') + q->FieldByName(QStringLiteral("c_value"))->AsString()
                  + QStringLiteral("\r\n");
        q->Next();
    }
    q->Close();
    return linhas;
}

bool RegistroAlterado(TDataSet *Query)
{
    if (!Query || !Query->Active())
        return false;
    const TDataSetState state = Query->State();
    // An empty dataset can hold a change only while a new record is being inserted.
    if (Query->IsEmpty() && state != TDataSetState::dsInsert)
        return false;
    for (int i = 0; i < Query->FieldCount(); ++i) {
        const TField *f = Query->Fields(i);
        if (f->IsBlob()) {
            if (f->Modified())
                return true;
        } else if (state == TDataSetState::dsEdit) {
            // In edit mode values are compared through TextOf, so two values with the same text
            // count as unchanged.
            if (f->TextOf(f->NewValue()) != f->TextOf(f->OldValue()))
                return true;
        } else if (state == TDataSetState::dsInsert) {
            // In insert mode any non-null field counts as a change; in other states only blob
            // fields can report one.
            if (!f->IsNull())
                return true;
        }
    }
    return false;
}

QString SubstituiTexto(const QString &Texto, const QString &Antigo, const QString &Novo)
{
    // An empty pattern would match at every position without advancing, so the text comes back as
    // it is.
    if (Antigo.isEmpty())
        return Texto;
    QString resultado;
    qsizetype desde = 0;
    for (;;) {
        // Matches are taken left to right without overlap: replacing "::" by ":" in ":::" gives
        // "::".
        const qsizetype achado = Texto.indexOf(Antigo, desde, Qt::CaseSensitive);
        if (achado < 0)
            break;
        resultado += QStringView(Texto).mid(desde, achado - desde);
        resultado += Novo;
        desde = achado + Antigo.size();
    }
    resultado += QStringView(Texto).mid(desde);
    return resultado;
}

void AlternaFiltrosSQL(TQuery *Query, const QStringList &Nomes, bool Ativar)
{
    const QString original = Query->SQL().Text();
    QString texto = original;
    for (const QString &nome : Nomes) {
        const QString ligadoInicio = QStringLiteral("/*") + nome + QStringLiteral("(I)*/");
        const QString ligadoFim = QStringLiteral("/*") + nome + QStringLiteral("(F)*/");
        const QString desligadoInicio = QStringLiteral("/*") + nome + QStringLiteral("(R)");
        const QString desligadoFim = nome + QStringLiteral("(R)*/");
        const QString &procuraInicio = Ativar ? desligadoInicio : ligadoInicio;
        const QString &procuraFim = Ativar ? desligadoFim : ligadoFim;
        const QString &novoInicio = Ativar ? ligadoInicio : desligadoInicio;
        const QString &novoFim = Ativar ? ligadoFim : desligadoFim;

        // Repeats until no pair is left: each rewrite swaps the sought markers for the other kind,
        // so the next search finds the next pair.
        for (;;) {
            const qsizetype inicio = texto.indexOf(procuraInicio);
            const qsizetype fim = texto.indexOf(procuraFim);
            // Markers overlapping each other frame no segment either.
            if (inicio < 0 || fim < 0 || fim < inicio + procuraInicio.size())
                break;
            const qsizetype depois = fim + procuraFim.size();
            QString meio = texto.mid(inicio + procuraInicio.size(), fim - inicio - procuraInicio.size());
            meio = Ativar ? SubstituiTexto(meio, QStringLiteral("::"), QStringLiteral(":"))
                          : SubstituiTexto(meio, QStringLiteral(":"), QStringLiteral("::"));
            texto = texto.left(inicio) + novoInicio + meio + novoFim + texto.mid(depois);
        }
    }
    // A text already as asked stays as it is: setting it again would close
    // the query and make it read its parameters anew for nothing.
    if (texto != original)
        Query->SQL().SetText(texto);
}

QVariant Iif(const QVariant &Condicao, const QVariant &SeVerdadeiro, const QVariant &SeFalso)
{
    bool verdadeiro = false;
    if (!Condicao.isValid() || Condicao.isNull())
        throw Exception(QStringLiteral("Conversão inválida de Null para Boolean"));
    if (Condicao.typeId() == QMetaType::QString) {
        const QString s = Condicao.toString().trimmed();
        bool numero = false;
        // A comma is read as a decimal point: "0,0" is false, "1,5" true, "TRUE" true, and "sim"
        // throws.
        const double d = QString(s).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&numero);
        if (numero)
            verdadeiro = d != 0;
        else if (s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            verdadeiro = true;
        else if (s.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
            verdadeiro = false;
        else
            throw Exception(QStringLiteral("Não é possível converter '%1' para Boolean").arg(s));
    } else {
        // Other types follow QVariant::toBool, so a number is true when it is nonzero.
        verdadeiro = Condicao.toBool();
    }
    return verdadeiro ? SeVerdadeiro : SeFalso;
}
