/*
 * Cuts a PostgreSQL text into statements and numbers its ? placeholders, both on one scanner. walk
 * steps over strings, quoted names, dollar quotes and comments, and calls back with positions in
 * the original text, from which split and numberedPositional copy their pieces unchanged.
 */
#include "data_access/providers/postgresql/pg_batch.h"
#include "data_access/name_chars.h"

namespace vettrel {

namespace {

// Calls `code(i)` for each character of `sql` outside strings, quoted
// names, dollar quotes and comments; `quoted(i)` for the first character
// of each of those but comments.
template <typename Code, typename Quoted>
void walk(const QString &sql, Code code, Quoted quoted)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // The index just after the closing mark; an unclosed quote runs to the end of the text.
    auto past = [&](QStringView close, qsizetype from) {
        const qsizetype end = sql.indexOf(close, from);
        return end < 0 ? n : end + close.size();
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        // After a name character, E or $ belongs to that name: in a$b$ no dollar quote opens.
        const bool wordBefore = i > 0 && (isNamePart(sql[i - 1]) || sql[i - 1] == u'$');
        if ((c == u'E' || c == u'e') && next == u'\'' && !wordBefore) {
            quoted(i);
            qsizetype p = i + 2;
            // A backslash takes the next character with it, so E'a\'b' is one string; p can then
            // pass n, hence the min below.
            while (p < n && sql[p] != u'\'')
                p += sql[p] == u'\\' ? 2 : 1;
            i = std::min(p + 1, n);
        } else if (c == u'\'' || c == u'"') {
            quoted(i); // a doubled quote reads as closing and reopening: the same
            i = past(QStringView(&c, 1), i + 1);
        } else if (c == u'-' && next == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && next == u'*') {
            int depth = 1; // PostgreSQL's block comments nest
            for (i += 2; i < n && depth > 0; ++i) {
                if (sql[i] == u'/' && i + 1 < n && sql[i + 1] == u'*')
                    ++depth, ++i;
                else if (sql[i] == u'*' && i + 1 < n && sql[i + 1] == u'/')
                    --depth, ++i;
            }
        } else if (c == u'$' && !wordBefore) {
            // A tag cannot start with a digit, so $1 stays code. For $fn$ the closing mark
            // searched for is the whole $fn$, from p + 1 on.
            qsizetype p = i + 1;
            while (p < n && sql[p] != u'$' && isNamePart(sql[p]) && !(p == i + 1 && sql[p].isDigit()))
                ++p;
            if (p < n && sql[p] == u'$') {
                quoted(i);
                i = past(QStringView(sql.constData() + i, p - i + 1), p + 1);
            } else {
                code(i++);
            }
        } else {
            code(i++);
        }
    }
}

} // namespace

PgBatch PgBatch::split(const QString &sql)
{
    PgBatch batch;
    qsizetype start = 0;
    bool holds = false;
    auto end = [&](qsizetype at) {
        // "SELECT 1;; -- x" gives one statement: the second semicolon and the final
        // end(sql.size()) both find holds false.
        if (holds)
            batch.statements.append(sql.mid(start, at - start).trimmed());
        start = at + 1;
        holds = false;
    };
    walk(
        sql,
        [&](qsizetype i) {
            if (sql[i] == u';')
                end(i);
            else if (!sql[i].isSpace())
                holds = true;
        },
        [&](qsizetype) { holds = true; });
    end(sql.size());
    return batch;
}

QString PgBatch::numberedPositional(const QString &sql)
{
    QString out;
    qsizetype copied = 0;
    int number = 0;
    walk(
        sql,
        [&](qsizetype i) {
            if (sql[i] != u'?')
                return;
            // Copies up to the ? and skips it: "a = ? AND b = '?'" becomes "a = $1 AND b = '?'".
            out += QStringView(sql).mid(copied, i - copied);
            out += u'$' + QString::number(++number);
            copied = i + 1;
        },
        [](qsizetype) {});
    out += QStringView(sql).mid(copied);
    return out;
}

} // namespace vettrel
