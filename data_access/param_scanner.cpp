#include "data_access/param_scanner.h"

namespace {

bool isNamePart(QChar c) { return c.isLetterOrNumber() || c.isMark() || c == u'_'; }

} // namespace

QStringList scanParameters(const QString &sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto skipPast = [&](QStringView close) {
        const qsizetype end = sql.indexOf(close, i);
        i = end < 0 ? n : end + close.size();
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == u'\'' || c == u'"') {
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
            const QString name = sql.mid(start, i - start);
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
        } else {
            ++i;
        }
    }
    return names;
}
