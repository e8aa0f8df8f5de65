/*
 * Finds a SET ROLE r IDENTIFIED BY pwd among the tokens and turns it into two statements. The
 * first calls a configured gate routine with the role and the password bound as a parameter; the
 * second is a plain SET ROLE. findSetRole marks the password's token range even when the shape is
 * wrong. parametersOf then leaves those tokens out of the parameter scan, and adaptSetRole can
 * reject the text without echoing the password.
 */
#include "SetRole.h"

#include "EDatabaseError.h"

#include <QRegularExpression>
#include <algorithm>

namespace OracleAdapter {

namespace {

bool passwordIsParameter(const Tokens &t, const SetRole &r)
{
    // The password is bound only when it is exactly one Parameter token of a well-formed
    // statement.
    return r.wellFormed && r.passwordEnd == r.passwordBegin + 1 && t[r.passwordBegin].kind == TokenKind::Parameter;
}

} // namespace

std::optional<SetRole> findSetRole(const Tokens &t)
{
    QVector<int> sig;
    for (int i = 0; i < t.size(); ++i) {
        if (!t[i].isTrivia())
            sig.append(i);
    }
    // Only the first two significant tokens decide whether it is a SET ROLE; one without
    // IDENTIFIED anywhere gives nothing.
    if (sig.size() < 2 || !t[sig[0]].isKeyword(u"SET") || !t[sig[1]].isKeyword(u"ROLE"))
        return std::nullopt;
    const auto identified = std::find_if(sig.begin(), sig.end(), [&](int i) { return t[i].isKeyword(u"IDENTIFIED"); });
    if (identified == sig.end())
        return std::nullopt;

    SetRole r;
    r.passwordBegin = *identified;
    // Until the shape is confirmed, the password range runs from IDENTIFIED to the end, so a
    // malformed statement hides its whole tail.
    r.passwordEnd = int(t.size());
    if (sig.size() < 6 || !t[sig[2]].isName() || !t[sig[3]].isKeyword(u"IDENTIFIED") || !t[sig[4]].isKeyword(u"BY")
        || t[sig[5]].isPunct(u';'))
        return r;
    int end = sig[5];
    // The password spans adjacent tokens up to trivia or ';', so a password made of several tokens
    // is kept whole.
    while (end < t.size() && !t[end].isTrivia() && !t[end].isPunct(u';'))
        ++end;
    // The password is taken exactly as written: only blanks and one ';' may
    // follow it. A comment after it ("<password>--x") is refused, not dropped.
    auto blanksFrom = [&t](int i) {
        while (i < t.size() && t[i].kind == TokenKind::Whitespace)
            ++i;
        return i;
    };
    // "pw ;  " is accepted, while "pw x", "pw ; x" or "pw -- c" leaves text after it and returns
    // the malformed record.
    int rest = blanksFrom(end);
    if (rest < t.size() && t[rest].isPunct(u';'))
        rest = blanksFrom(rest + 1);
    if (rest < t.size())
        return r;
    r.wellFormed = true;
    r.role = sig[2];
    r.passwordBegin = sig[5];
    r.passwordEnd = end;
    return r;
}

ParameterIndex parametersOf(const Tokens &t, const std::optional<SetRole> &role)
{
    // Tokens of a written-in password are left out, so text such as :abc inside it is not taken
    // for a bind.
    if (role && !passwordIsParameter(t, *role))
        return collectParameters(t, role->passwordBegin, role->passwordEnd);
    return collectParameters(t);
}

QString roleGateCall(const QString &gateRoutine, const QString &role, const QString &password)
{
    // The routine is written into the statement: a plain, maybe qualified, name only.
    static const QRegularExpression routineName(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    // An empty name fails this pattern, as does any name with spaces, quotes or more than one dot.
    if (!routineName.match(gateRoutine).hasMatch())
        throw EDatabaseError(QStringLiteral("SET ROLE ... IDENTIFIED BY: nenhuma rotina de verificação da senha do "
                                            "papel foi configurada"));
    return QStringLiteral("SELECT %1(%2, %3)").arg(gateRoutine, role, password);
}

AdaptedSql adaptSetRole(const Tokens &t, const SetRole &r, const QString &gateRoutine)
{
    if (!r.wellFormed)
        throw EDatabaseError(QStringLiteral("SET ROLE: forma esperada SET ROLE <papel> IDENTIFIED BY <senha>"));
    AdaptedSql result;
    const ParameterIndex params = parametersOf(t, r);
    result.paramNames = params.names();

    const Token &first = t[r.passwordBegin];
    int number = 0;
    if (passwordIsParameter(t, r)) {
        number = params.number(first.parameterName());
    } else {
        QString password;
        // A quoted-identifier password loses its quotes; any other form is taken as its raw text.
        if (r.passwordEnd == r.passwordBegin + 1 && first.kind == TokenKind::QuotedIdentifier) {
            password = Sql::normalizedName(first);
        } else {
            for (int i = r.passwordBegin; i < r.passwordEnd; ++i)
                password += t[i].text;
        }
        result.secrets.append(password);
        // The secret is bound after all named parameters: with two of them it becomes $3.
        number = int(result.paramNames.size()) + 1;
    }
    const QString &role = t[r.role].text;
    result.statements.append(
        {roleGateCall(gateRoutine, quotedLiteral(role), QLatin1Char('$') + QString::number(number)), true});
    result.statements.append({QStringLiteral("SET ROLE ") + role, false});
    // The check opens the role to the login only until its transaction ends.
    result.atomic = true;
    return result;
}

} // namespace OracleAdapter
