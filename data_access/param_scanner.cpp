#include "data_access/param_scanner.h"
#include "data_access/name_chars.h"

namespace vettrel {

namespace {

// The end of a PostgreSQL dollar quote opened at `i` ($$ or $tag$), or -1
// when no dollar quote opens there.
qsizetype dollarQuoteEnd(const QString &sql, qsizetype i)
{
    if (i > 0 && (isNamePart(sql[i - 1]) || sql[i - 1] == u'$'))
        return -1; // $ inside a name ($1 and x$y are no quotes)
    qsizetype p = i + 1;
    while (p < sql.size() && sql[p] != u'$') {
        if (!isNamePart(sql[p]) || (p == i + 1 && sql[p].isDigit()))
            return -1;
        ++p;
    }
    if (p >= sql.size())
        return -1;
    const QStringView tag(sql.constData() + i, p - i + 1);
    const qsizetype close = sql.indexOf(tag, p + 1);
    return close < 0 ? sql.size() : close + tag.size();
}

// The end of an E'...' string whose ' is at `i`: \ escapes the next character.
qsizetype escapedStringEnd(const QString &sql, qsizetype i)
{
    for (qsizetype p = i + 1; p < sql.size(); ++p) {
        if (sql[p] == u'\\')
            ++p;
        else if (sql[p] == u'\'')
            return p + 1;
    }
    return sql.size();
}
} // namespace

namespace {
// Calls `found` with the start (at the ':') and end of every parameter,
// and `ends` with the place of every ';' outside strings and comments.
template <typename Found, typename Ends = void (*)(qsizetype)>
void walkParameters(const QString &sql, bool dollarQuotes, Found found, Ends ends = [](qsizetype) {})
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto skipPast = [&](QStringView close) {
        const qsizetype end = sql.indexOf(close, i);
        i = end < 0 ? n : end + close.size();
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        const bool escapeString = dollarQuotes && (c == u'E' || c == u'e') && next == u'\''
            && (i == 0 || !isNamePart(sql[i - 1]));
        if (escapeString) {
            i = escapedStringEnd(sql, i + 1);
        } else if (const qsizetype end = dollarQuotes && c == u'$' ? dollarQuoteEnd(sql, i) : -1; end >= 0) {
            i = end;
        } else if (c == u'\'' || c == u'"') {
            // A doubled quote inside reads as closing and reopening: same result.
            ++i;
            skipPast(QStringView(&c, 1));
        } else if (c == u'[') {
            ++i;
            skipPast(u"]");
        } else if (c == u'-' && next == u'-') {
            i += 2;
            while (i < n && sql[i] != u'\n' && sql[i] != u'\r')
                ++i;
        } else if (c == u'/' && next == u'*') {
            i += 2;
            skipPast(u"*/");
        } else if (c == u':' && next == u':') {
            // A cast: the type name after it is no parameter either.
            i += 2;
            while (i < n && isNamePart(sql[i]))
                ++i;
        } else if (c == u':' && isNamePart(next)) {
            const qsizetype start = ++i;
            while (i < n && isNamePart(sql[i]))
                ++i;
            found(start - 1, i);
        } else {
            if (c == u';')
                ends(i);
            ++i;
        }
    }
}
} // namespace

QStringList scanParameters(const QString &sql, bool dollarQuotes)
{
    QStringList names;
    walkParameters(sql, dollarQuotes, [&](qsizetype start, qsizetype end) {
        const QString name = sql.mid(start + 1, end - start - 1);
        if (!names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    });
    return names;
}

NumberedParameters numberedParameters(const QString &sql, bool dollarQuotes)
{
    NumberedParameters out;
    qsizetype copied = 0;
    walkParameters(sql, dollarQuotes, [&](qsizetype start, qsizetype end) {
        const QString name = sql.mid(start + 1, end - start - 1);
        qsizetype k = 0;
        while (k < out.names.size() && out.names[k].compare(name, Qt::CaseInsensitive) != 0)
            ++k;
        if (k == out.names.size())
            out.names.append(name);
        out.text += QStringView(sql).mid(copied, start - copied);
        out.text += u'$' + QString::number(k + 1);
        copied = end;
    });
    out.text += QStringView(sql).mid(copied);
    return out;
}

namespace {
// The words a statement starts with, upper-cased, past blanks and comments.
QStringList leadingWords(QStringView statement, int count)
{
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = statement.size();
    while (i < n && words.size() < count) {
        const QChar c = statement[i];
        const QChar next = i + 1 < n ? statement[i + 1] : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && next == u'-') {
            while (i < n && statement[i] != u'\n')
                ++i;
        } else if (c == u'/' && next == u'*') {
            const qsizetype close = statement.indexOf(u"*/", i + 2);
            i = close < 0 ? n : close + 2;
        } else if (isNamePart(c)) {
            const qsizetype start = i;
            while (i < n && isNamePart(statement[i]))
                ++i;
            words << statement.mid(start, i - start).toString().toUpper();
        } else {
            break; // anything else is no keyword of a transaction
        }
    }
    return words;
}
} // namespace

bool transactionOpenAfter(const QString &sql, bool open, const TransactionDialect &dialect)
{
    QList<qsizetype> ends;
    walkParameters(sql, dialect.dollarQuotes, [](qsizetype, qsizetype) {}, [&](qsizetype at) { ends << at; });
    ends << sql.size();
    qsizetype start = 0;
    bool inTrigger = false; // SQLite's CREATE TRIGGER ... BEGIN a; b; END
    for (const qsizetype end : ends) {
        const QStringList w = leadingWords(QStringView(sql).mid(start, end - start), 3);
        start = end + 1;
        if (w.isEmpty())
            continue;
        const QString &first = w[0];
        const QString second = w.value(1);
        if (inTrigger) {
            inTrigger = first != u"END";
            continue;
        }
        if (first == u"CREATE" && !dialect.dollarQuotes && !dialect.transactSql
            && w.mid(1).contains(QStringLiteral("TRIGGER"))) {
            inTrigger = true;
            continue;
        }
        static const QStringList transactionWords{
            QStringLiteral("TRANSACTION"), QStringLiteral("TRAN"), QStringLiteral("WORK"),
            QStringLiteral("DEFERRED"), QStringLiteral("IMMEDIATE"), QStringLiteral("EXCLUSIVE"),
            QStringLiteral("ISOLATION"), QStringLiteral("READ"), QStringLiteral("NOT"),
            QStringLiteral("DISTRIBUTED")};
        if (first == u"BEGIN") {
            // Bare BEGIN opens a block in Transact-SQL, a transaction elsewhere.
            if (second.isEmpty() ? !dialect.transactSql : transactionWords.contains(second))
                open = true;
        } else if (first == u"START" && second == u"TRANSACTION") {
            open = true;
        } else if (first == u"COMMIT" || first == u"ABORT" || (first == u"END" && !dialect.transactSql)) {
            if (second != u"PREPARED") // COMMIT PREPARED ends another, prepared one
                open = false;
        } else if (first == u"ROLLBACK") {
            // ROLLBACK [TRANSACTION] TO [SAVEPOINT] x undoes to a savepoint only.
            const bool toSavepoint = second == u"TO" || (transactionWords.contains(second) && w.value(2) == u"TO");
            if (!toSavepoint && second != u"PREPARED")
                open = false;
        } else if (first == u"PREPARE" && second == u"TRANSACTION") {
            open = false; // PostgreSQL: the transaction is handed over, the session has none
        }
    }
    return open;
}

} // namespace vettrel
