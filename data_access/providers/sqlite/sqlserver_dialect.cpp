/*
 * Turns a batch of SQL Server text into SQLite text by working on tokens, so the inside of a
 * string or comment is never mistaken for a name or keyword. Name tokens are rewritten across the
 * whole batch first; then the batch is split and each statement is checked for SELECT INTO. The
 * name steps have to come first, because rewriteSelectInto folds the target into one token that
 * they could no longer take apart. The token texts are then joined again and returned with the
 * catalogs met on the way.
 */
#include "data_access/providers/sqlite/sqlserver_dialect.h"
#include "data_access/providers/qt_session.h"
#include <QList>

namespace vettrel {

namespace {

// Space also covers comments, and Word covers keywords, plain names, variables and numbers alike.
enum class Kind { Space, Word, QuotedName, String, Punct };

struct Token {
    Kind kind;
    QString text;
};

// The token texts joined in order give the input back exactly, and each branch consumes at least
// one character, so the loop ends on any input.
QList<Token> tokenize(const QString &s)
{
    QList<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto take = [&](Kind kind, qsizetype end) {
        out.append({kind, s.mid(i, end - i)});
        i = end;
    };
    // End of a quoted run opened at i, closing quote `close` doubled inside; unterminated runs to the end.
    auto quotedEnd = [&](QChar close) {
        qsizetype p = i + 1;
        while (p < n) {
            if (s[p] == close) {
                // A doubled closing quote belongs to the name: in [a]]b] the pair at 2 and 3 is
                // stepped over and the ] at 5 ends the run, so 6 is returned.
                if (p + 1 < n && s[p + 1] == close) {
                    p += 2;
                    continue;
                }
                return p + 1;
            }
            ++p;
        }
        return n;
    };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            qsizetype p = i;
            while (p < n && s[p].isSpace())
                ++p;
            take(Kind::Space, p);
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            qsizetype p = i;
            while (p < n && s[p] != u'\n')
                ++p;
            take(Kind::Space, p);
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype close = s.indexOf(QStringLiteral("*/"), i + 2);
            take(Kind::Space, close < 0 ? n : close + 2);
        } else if (c == u'\'') {
            take(Kind::String, quotedEnd(u'\''));
        } else if (c == u'"' || c == u'`') {
            take(Kind::QuotedName, quotedEnd(c));
        } else if (c == u'[') {
            take(Kind::QuotedName, quotedEnd(u']'));
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$') {
            qsizetype p = i;
            while (p < n && (s[p].isLetterOrNumber() || s[p] == u'_' || s[p] == u'@' || s[p] == u'#' || s[p] == u'$'))
                ++p;
            take(Kind::Word, p);
        } else {
            take(Kind::Punct, i + 1);
        }
    }
    return out;
}

bool isName(const Token &t) { return t.kind == Kind::Word || t.kind == Kind::QuotedName; }
bool isDot(const Token &t) { return t.kind == Kind::Punct && t.text == u"."; }
// A quoted name never matches, so a column written [from] or "into" is not taken for the keyword.
bool isWord(const Token &t, const char *word)
{
    return t.kind == Kind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QString nameOf(const Token &t)
{
    if (t.kind != Kind::QuotedName || t.text.size() < 2)
        return t.text;
    const QChar close = t.text.front() == u'[' ? u']' : t.text.front();
    QString inner = t.text.mid(1, t.text.size() - 2);
    // [a]]b] has lost its outer brackets to give a]]b; the pair now becomes one: a]b.
    return inner.replace(QString(2, close), QString(close));
}

bool isDbo(const Token &t) { return isName(t) && nameOf(t).compare(u"dbo", Qt::CaseInsensitive) == 0; }

// CATALOG..T, CATALOG.dbo.T and dbo.T, rewritten in place.
void rewriteNames(QList<Token> &tokens, const QString &ownCatalog, QStringList &catalogs)
{
    QList<Token> out;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        // Looks at the output, not the input: the name right after a prefix just written there
        // must not be read as the start of another one.
        const bool afterDot = !out.isEmpty() && isDot(out.back());
        auto at = [&](qsizetype k) -> const Token * { return i + k < tokens.size() ? &tokens[i + k] : nullptr; };
        if (isName(t) && !afterDot && at(1) && isDot(*at(1))) {
            // CATALOG..T or CATALOG.dbo.T
            qsizetype skip = 0;
            // In Stock..Items the second dot is at 2 and the name at 3, so skip is 2;
            // Stock.dbo.Items has its second dot at 3, so skip is 3. The loop's own step then
            // lands on Items in both cases.
            if (at(2) && isDot(*at(2)) && at(3) && isName(*at(3)))
                skip = 2;
            else if (at(2) && isDbo(*at(2)) && at(3) && isDot(*at(3)) && at(4) && isName(*at(4)))
                skip = 3;
            if (skip) {
                const QString catalog = nameOf(t);
                const bool own = catalog.compare(ownCatalog, Qt::CaseInsensitive) == 0;
                // Listed once whatever the letter case, in the spelling met first; the
                // connection's own catalog is left out.
                if (!own && !catalogs.contains(catalog, Qt::CaseInsensitive))
                    catalogs.append(catalog);
                out.append({Kind::QuotedName, own ? QStringLiteral("main") : quoteIdentifier(catalog, QuoteStyle::Double)});
                out.append({Kind::Punct, QStringLiteral(".")});
                i += skip;
                continue;
            }
            // dbo.T (not a three-part name)
            if (isDbo(t) && at(2) && isName(*at(2)) && !(at(3) && isDot(*at(3)))) {
                // Moves to the dot, and the loop's step moves on to the table name, so neither dbo
                // nor its dot is copied.
                ++i;
                continue;
            }
        }
        out.append(t);
    }
    tokens = out;
}

// SELECT ... INTO target ... as CREATE TABLE target AS SELECT ...
void rewriteSelectInto(QList<Token> &tokens)
{
    qsizetype first = 0;
    while (first < tokens.size() && tokens[first].kind == Kind::Space)
        ++first;
    if (first >= tokens.size() || !isWord(tokens[first], "select"))
        return;
    int depth = 0;
    qsizetype into = -1;
    for (qsizetype i = first; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.kind == Kind::Punct) {
            if (t.text == u"(")
                ++depth;
            else if (t.text == u")")
                --depth;
        }
        // A FROM inside a parenthesised subquery in the column list must not end the search for
        // INTO.
        if (depth != 0)
            continue;
        // INTO has to come before these words at the outer level; meeting one of them first means
        // the statement stays as it is.
        if (into < 0 && (isWord(t, "from") || isWord(t, "union") || isWord(t, "where")))
            return;
        if (into < 0 && isWord(t, "into"))
            into = i;
    }
    if (into < 0)
        return;
    // The target: a name, possibly qualified.
    qsizetype p = into + 1;
    while (p < tokens.size() && tokens[p].kind == Kind::Space)
        ++p;
    if (p >= tokens.size() || !isName(tokens[p]))
        return;
    qsizetype end = p + 1;
    while (end + 1 < tokens.size() && isDot(tokens[end]) && isName(tokens[end + 1]))
        end += 2;
    QString target;
    for (qsizetype k = p; k < end; ++k)
        target += tokens[k].text;
    QList<Token> out = tokens.mid(0, first);
    out.append({Kind::Word, QStringLiteral("CREATE TABLE ") + target + QStringLiteral(" AS ")});
    for (qsizetype k = first; k < tokens.size(); ++k) {
        if (k == into) {
            // Leaves out INTO and its target, as the loop's step goes on from end: SELECT a INTO t
            // FROM x becomes CREATE TABLE t AS SELECT a FROM x.
            k = end - 1;
            continue;
        }
        out.append(tokens[k]);
    }
    tokens = out;
}

// A batch's statements end at a ';' outside of parentheses.
QList<QList<Token>> statements(const QList<Token> &tokens)
{
    QList<QList<Token>> out(1);
    int depth = 0;
    for (const Token &t : tokens) {
        // The ';' stays with the statement it ends, so joining the statements loses nothing. Text
        // that ends in ';' leaves an empty last statement, which adds no text.
        out.back().append(t);
        if (t.kind != Kind::Punct)
            continue;
        if (t.text == u"(")
            ++depth;
        else if (t.text == u")")
            --depth;
        else if (t.text == u";" && depth == 0)
            out.append(QList<Token>());
    }
    return out;
}

// [name] as "name": SQLite reads brackets but knows no ]] inside them.
void requoteBrackets(QList<Token> &tokens)
{
    for (Token &t : tokens)
        if (t.kind == Kind::QuotedName && t.text.startsWith(u'[') && t.text.size() >= 2 && t.text.endsWith(u']'))
            t.text = quoteIdentifier(nameOf(t), QuoteStyle::Double);
}

} // namespace

DialectTranslation translateSqlServerText(const QString &text, const QString &ownCatalog)
{
    DialectTranslation result;
    QList<Token> tokens = tokenize(text);
    rewriteNames(tokens, ownCatalog, result.catalogs);
    requoteBrackets(tokens);
    for (QList<Token> &statement : statements(tokens)) {
        rewriteSelectInto(statement);
        for (const Token &t : statement)
            result.text += t.text;
    }
    return result;
}

} // namespace vettrel
