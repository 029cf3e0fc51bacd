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
// Calls `found` with the start (at the ':') and end of every parameter.
template <typename Found>
void walkParameters(const QString &sql, bool dollarQuotes, Found found)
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

} // namespace vettrel
