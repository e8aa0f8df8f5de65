#pragma once

#include <QString>
#include <QStringList>

// The replaceable sections of a list or lookup query. Its WHERE and ORDER BY
// sections follow comment lines of their own; sorting, searching and filtering
// rewrite the text only through those lines. Column names written back into the
// text come from the query's own field list and are quoted as identifiers;
// anything the user types travels as a bound parameter.
namespace SecoesSQL {

inline const QString MarcadorWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString MarcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// Index of the last line containing the marker; -1 when no line does.
inline int UltimaLinhaCom(const QStringList &linhas, const QString &marcador)
{
    for (int i = int(linhas.size()) - 1; i >= 0; --i)
        if (linhas[i].contains(marcador))
            return i;
    return -1;
}

// A column name as a double-quoted identifier, embedded quotes doubled.
inline QString Identificador(const QString &nome)
{
    QString escapado = nome;
    escapado.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escapado + QLatin1Char('"');
}

// Case conversion of the letters A-Z only: accented letters keep their case, as
// the search words always have.
inline QString MaiusculasAZ(const QString &texto)
{
    QString r = texto;
    for (QChar &c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return r;
}

inline QString MinusculasAZ(const QString &texto)
{
    QString r = texto;
    for (QChar &c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() - 'A' + 'a');
    return r;
}

// The comparison of a lookup's WHERE line: the operator and the value bound to
// its parameter. The LIKE operators carry their percent signs in the value, so a
// typed percent or underscore keeps its LIKE meaning.
struct TPredicado {
    QString Operador;
    QString Valor;
};

inline TPredicado Predicado(const QString &operador, const QString &valor)
{
    const QString palavra = valor.trimmed();
    const QString like = QStringLiteral("LIKE");
    const QString porCento = QStringLiteral("%");
    if (operador == QLatin1String("Contendo"))
        return {like, porCento + palavra + porCento};
    if (operador == QLatin1String("Iniciado"))
        return {like, palavra + porCento};
    if (operador == QLatin1String("Finalizado"))
        return {like, porCento + palavra};
    return {operador, palavra};
}

// How a lookup compares the typed word with the column.
enum class TModoCaixa { Maiusculas, Minusculas, Identico };

// The WHERE line of a lookup search and the value to bind to :WordSearch. In the
// upper- and lower-case modes the database converts the column and the word is
// converted here (letters A-Z only).
struct TLinhaPesquisa {
    QString Linha;
    QString Valor;
};

// A number column compared as text (LIKE, upper or lower case) is written as
// TO_CHAR(column): Oracle converts it by itself, PostgreSQL needs it said; the
// result is the same on both.
inline TLinhaPesquisa LinhaDePesquisa(const QString &campo, const QString &operador, const QString &palavra,
                                      TModoCaixa modo, bool colunaNumerica = false)
{
    QString coluna = Identificador(campo);
    const bool comoTexto = modo != TModoCaixa::Identico
                           || Predicado(operador, palavra).Operador == QLatin1String("LIKE");
    if (colunaNumerica && comoTexto)
        coluna = QStringLiteral("TO_CHAR(") + coluna + QLatin1Char(')');
    QString comparada = palavra;
    if (modo == TModoCaixa::Maiusculas) {
        comparada = MaiusculasAZ(palavra);
        coluna = QStringLiteral("Upper(") + coluna + QLatin1Char(')');
    } else if (modo == TModoCaixa::Minusculas) {
        comparada = MinusculasAZ(palavra);
        coluna = QStringLiteral("Lower(") + coluna + QLatin1Char(')');
    }
    const TPredicado p = Predicado(operador, comparada);
    return {QStringLiteral("WHERE ") + coluna + QLatin1Char(' ') + p.Operador + QStringLiteral(" :WordSearch"),
            p.Valor};
}

// A lookup's text with the previous search replaced: when the ORDER BY marker
// follows the WHERE marker (absent markers count as line 0), the lines from the
// WHERE marker up to the ORDER BY marker go, and the marker comes back followed
// by the new WHERE line. Searches therefore never pile up.
inline QStringList TrocaPesquisa(QStringList linhas, const QString &linhaWhere)
{
    const int where = qMax(0, UltimaLinhaCom(linhas, MarcadorWhere));
    const int orderBy = qMax(0, UltimaLinhaCom(linhas, MarcadorOrderBy));
    if (orderBy > where)
        linhas.erase(linhas.begin() + where, linhas.begin() + orderBy);
    linhas.insert(where, MarcadorWhere);
    linhas.insert(where + 1, linhaWhere);
    return linhas;
}

// A lookup's text sorted ascending by one column: the last ORDER BY marker and
// everything after it are replaced by the marker and the new ORDER BY line; the
// search line stays.
inline QStringList TrocaOrdem(QStringList linhas, const QString &campo)
{
    const int orderBy = UltimaLinhaCom(linhas, MarcadorOrderBy);
    if (orderBy >= 0)
        linhas = linhas.mid(0, orderBy);
    linhas << MarcadorOrderBy << QStringLiteral("ORDER BY ") + Identificador(campo);
    return linhas;
}

} // namespace SecoesSQL
