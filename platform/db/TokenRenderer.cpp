/*
 * Turns a token list into PostgreSQL text in one left-to-right pass, copying most tokens unchanged
 * and rewriting parameters, escaped colons, block comments and a few names. Renderer holds the
 * tokens, the parameter numbering and the growing output. run looks at each token in turn and
 * hands the first part of any name to renderName, which returns the index after what it wrote so
 * the loop skips those tokens.
 */
#include "TokenRenderer.h"

namespace OracleAdapter {

namespace {

// Only the first part of a name starts one: a name right after a '.' token is a later part of a
// dotted name, and run copies it as plain text.
bool startsName(const Tokens &t, int i) { return t[i].isName() && (i == 0 || !t[i - 1].isPunct(u'.')); }

class Renderer {
public:
    Renderer(const Tokens &t, const ParameterIndex &params) : t_(t), params_(params) {}

    QString run()
    {
        // Only the token at this index can be the leading DELETE; whitespace and comments before
        // it are skipped.
        const int first = nextSignificant(t_, 0);
        for (int i = 0; i < t_.size();) {
            const Token &tok = t_[i];
            if (tok.kind == TokenKind::Parameter) {
                // A parameter `:name` becomes `$n`, with n taken from params_.
                out_ += u'$' + QString::number(params_.number(tok.parameterName()));
                ++i;
            } else if (tok.kind == TokenKind::EscapedColon) {
                out_ += u':';
                ++i;
            } else if (tok.kind == TokenKind::BlockComment) {
                out_ += Sql::blockCommentForPostgres(tok.text);
                ++i;
            } else if (startsName(t_, i)) {
                i = renderName(i, i == first);
            } else {
                out_ += tok.text;
                ++i;
            }
        }
        return out_;
    }

private:
    // Renders the name starting at i; returns the index after what it consumed.
    int renderName(int i, bool startsStatement)
    {
        // `DELETE t WHERE ...` becomes `DELETE FROM t WHERE ...`; run then copies the following
        // whitespace and table name.
        if (startsStatement && t_[i].isKeyword(u"DELETE")) {
            out_ += t_[i].text;
            if (!keywordAt(t_, nextSignificant(t_, i + 1), u"FROM"))
                out_ += QLatin1String(" FROM");
            return i + 1;
        }
        const DottedName name = readDottedName(t_, i);
        const int parts = int(name.parts.size());
        const Token &last = t_[name.parts.last()];
        // This case is checked before the package case, so a three-part name ending in NEXTVAL is
        // a sequence call: `app.s.NEXTVAL` renders as `nextval('app.s')`.
        if ((parts == 2 || parts == 3) && isAnyKeyword(last, {u"NEXTVAL", u"CURRVAL"})) {
            out_ += sequenceCall(name);
            return name.end;
        }
        if (parts == 3 && isPackageMember(name)) {
            out_ += packageFunction(name);
            const int after = nextSignificant(t_, name.end);
            // `app.pkg_a.f` with no argument list becomes `app.pkg_a__f()`; `app.pkg_a.f(1)` keeps
            // its own parentheses.
            if (after >= t_.size() || !t_[after].isPunct(u'('))
                out_ += QLatin1String("()");
            return name.end;
        }
        if (parts == 1 && t_[i].isKeyword(u"SYSDATE")) {
            out_ += QLatin1String("CAST(date_trunc('second', statement_timestamp()) AS timestamp(0))");
            return i + 1;
        }
        if (parts == 1 && t_[i].isKeyword(u"USER")) {
            out_ += QLatin1String("session_user");
            return i + 1;
        }
        // Any other name writes only its first token and returns i + 1; the '.' and later parts
        // follow through run, because startsName is false for them.
        out_ += t_[i].text;
        return i + 1;
    }

    QString sequenceCall(const DottedName &name) const
    {
        QStringList parts;
        for (int k = 0; k + 1 < name.parts.size(); ++k) {
            const Token &part = t_[name.parts[k]];
            // Quoted parts keep their quotes so the server keeps their case.
            parts.append(part.kind == TokenKind::QuotedIdentifier ? part.text : part.text.toLower());
        }
        // Unquoted parts are lowercased, so `"Seq".CURRVAL` renders as `currval('"Seq"')`;
        // quotedLiteral doubles any single quote in the joined name.
        return t_[name.parts.last()].text.toLower() + u'(' + quotedLiteral(parts.join(u'.')) + u')';
    }

    bool isPackageMember(const DottedName &name) const
    {
        for (int part : name.parts) {
            if (t_[part].kind != TokenKind::Word)
                return false;
        }
        // All three parts must be unquoted words, and the middle part must begin with PKG_ in any
        // case.
        return t_[name.parts[1]].text.startsWith(QLatin1String("PKG_"), Qt::CaseInsensitive);
    }

    QString packageFunction(const DottedName &name) const
    {
        return t_[name.parts[0]].text.toLower() + u'.' + t_[name.parts[1]].text.toLower() + QLatin1String("__")
               + t_[name.parts[2]].text.toLower();
    }

    const Tokens &t_;
    const ParameterIndex &params_;
    QString out_;
};

} // namespace

QString renderTokens(const Tokens &t, const ParameterIndex &params) { return Renderer(t, params).run(); }

} // namespace OracleAdapter
