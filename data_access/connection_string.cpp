/*
 * Reads connection strings into ordered key and value pairs, writes them back, and strips
 * passwords from them. One scanner, scan(), serves both uses: parse() takes its decoded keys and
 * values, while password removal copies the untouched segments by their positions, so their
 * spacing and quoting survive. Text that cannot be read throws EOleException with the position of
 * the trouble.
 */
#include "data_access/connection_string.h"
#include "data_access/errors.h"
#include <optional>

namespace vettrel {

namespace {

struct Segment {
    qsizetype begin = 0; // the segment's text as written, separator excluded
    qsizetype end = 0;
    bool empty = true;   // only blanks
    QString key;
    QString value;
};

[[noreturn]] void refuse(qsizetype position, const QString &why)
{
    throw EOleException(QStringLiteral("Не удаётся прочитать строку подключения: %1 (символ %2).")
                            .arg(why, QString::number(position + 1))); // one call: a key may hold "%1"
}

bool isBlank(QChar c) { return c.isSpace(); }

// Splits the text into its segments between top-level semicolons and reads
// each non-empty one as a pair.
QList<Segment> scan(const QString &text)
{
    QList<Segment> segments;
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (;;) {
        Segment seg;
        seg.begin = i;
        qsizetype p = i;
        while (p < n && isBlank(text[p]))
            ++p;
        // Blank segments are recorded too, so that positions cover the whole text: "a=1;;b=2"
        // gives three segments, and "a=1;" ends with an empty one. Even an empty text yields one
        // segment.
        if (p >= n || text[p] == u';') {
            seg.end = p;
            segments.append(seg);
            if (p >= n)
                break;
            i = p + 1;
            continue;
        }
        seg.empty = false;
        // Key: up to a single '='; "==" stands for '=' inside a key.
        const qsizetype keyStart = p;
        QString key;
        // For "a==b=c" the doubled sign adds one '=' to the key and the next single one ends it,
        // giving key "a=b" and value "c".
        for (;;) {
            if (p >= n || text[p] == u';')
                refuse(keyStart, QStringLiteral("у ключа нет «=»")); // not named: it may be a split password
            if (text[p] == u'=') {
                if (p + 1 < n && text[p + 1] == u'=') {
                    key.append(u'=');
                    p += 2;
                    continue;
                }
                break;
            }
            key.append(text[p]);
            ++p;
        }
        seg.key = key.trimmed();
        if (seg.key.isEmpty())
            refuse(keyStart, QStringLiteral("у значения нет ключа"));
        ++p; // the '='
        while (p < n && isBlank(text[p]))
            ++p;
        if (p < n && (text[p] == u'"' || text[p] == u'\'')) {
            const QChar quote = text[p];
            const qsizetype quoteAt = p;
            ++p;
            QString value;
            // Inside quotes a semicolon is plain text and blanks are kept. A doubled quote stands
            // for one, so 'it''s' reads as it's; the other kind of quote needs no doubling.
            for (;;) {
                if (p >= n)
                    refuse(quoteAt, QStringLiteral("кавычка значения «%1» не закрыта").arg(seg.key));
                if (text[p] == quote) {
                    if (p + 1 < n && text[p + 1] == quote) {
                        value.append(quote);
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                value.append(text[p]);
                ++p;
            }
            while (p < n && isBlank(text[p]))
                ++p;
            // Only blanks may stand between the closing quote and the separator.
            if (p < n && text[p] != u';')
                refuse(p, QStringLiteral("после закрывающей кавычки значения «%1» идёт текст").arg(seg.key));
            seg.value = value;
        } else {
            const qsizetype valueStart = p;
            while (p < n && text[p] != u';')
                ++p;
            // An unquoted value runs to the next semicolon and loses its outer blanks. Further '='
            // signs belong to it: "a=b=c" gives "b=c".
            seg.value = text.mid(valueStart, p - valueStart).trimmed();
        }
        seg.end = p;
        segments.append(seg);
        if (p >= n)
            break;
        i = p + 1;
    }
    return segments;
}

bool needsQuotes(const QString &v)
{
    // "K=" already reads back as an empty value.
    if (v.isEmpty())
        return false;
    // A leading '=' would read back as a doubled '=' in the key.
    if (isBlank(v.front()) || isBlank(v.back()) || v.front() == u'"' || v.front() == u'\'' || v.front() == u'=')
        return true;
    return v.contains(u';');
}

QString quoted(const QString &v)
{
    if (!needsQuotes(v))
        return v;
    // Prefers a quote character the value does not contain, so that nothing needs doubling. Only a
    // value holding both kinds has its double quotes doubled: a;"b' becomes "a;""b'".
    if (!v.contains(u'"'))
        return u'"' + v + u'"';
    if (!v.contains(u'\''))
        return u'\'' + v + u'\'';
    QString doubled = v;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

bool isPasswordKey(const QString &key)
{
    return key.compare(u"Password", Qt::CaseInsensitive) == 0 || key.compare(u"PWD", Qt::CaseInsensitive) == 0;
}

} // namespace

ConnectionString ConnectionString::parse(const QString &text)
{
    ConnectionString cs;
    // A repeated key keeps its first place and spelling but takes the last value: "A=1;B=2;a=3"
    // becomes A=3, B=2.
    for (const Segment &seg : scan(text))
        if (!seg.empty)
            cs.setValue(seg.key, seg.value);
    return cs;
}

qsizetype ConnectionString::indexOf(const QString &key) const
{
    const QString k = key.trimmed();
    // Keys match regardless of case and outer blanks; setValue() relies on this to keep them
    // unique.
    for (qsizetype i = 0; i < pairs_.size(); ++i)
        if (pairs_[i].first.compare(k, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ConnectionString::value(const QString &key) const
{
    const qsizetype i = indexOf(key);
    // An absent key and an empty value both come back empty; contains() tells them apart.
    return i < 0 ? QString() : pairs_[i].second;
}

bool ConnectionString::contains(const QString &key) const { return indexOf(key) >= 0; }

void ConnectionString::setValue(const QString &key, const QString &value)
{
    const qsizetype i = indexOf(key);
    if (i >= 0)
        pairs_[i].second = value;
    else
        pairs_.append({key.trimmed(), value});
}

void ConnectionString::remove(const QString &key)
{
    const qsizetype i = indexOf(key);
    if (i >= 0)
        pairs_.removeAt(i);
}

QString ConnectionString::toString() const
{
    QStringList parts;
    for (const auto &[key, value] : pairs_) {
        QString k = key;
        // Doubling undoes what scan() did to the key, so "a=b" is written as "a==b" and reads back
        // the same.
        k.replace(u'=', QStringLiteral("=="));
        parts.append(k + u'=' + quoted(value));
    }
    return parts.join(u';');
}

QList<std::pair<QString, QString>> ConnectionString::pairs() const { return pairs_; }

namespace {
// "Extended Properties" holds a connection string of its own (the ODBC one
// of MSDASQL), which may hold a password too.
bool isNestedKey(const QString &key) { return key.compare(u"Extended Properties", Qt::CaseInsensitive) == 0; }

bool mayHoldPassword(const QString &text)
{
    // A coarse test on the raw text: a false hit costs only one more scan, while nested text
    // without either word is left unread.
    return text.contains(u"pwd", Qt::CaseInsensitive) || text.contains(u"password", Qt::CaseInsensitive);
}

// The text without its passwords, nested ones included. A nested text that
// might hold one but cannot be read (or nests too deep) goes whole.
QString withoutPasswords(const QString &text, int depth)
{
    QStringList kept;
    bool removed = false;
    // An outer text that cannot be read throws to the caller; only failures in nested text are
    // caught below.
    for (const Segment &seg : scan(text)) {
        if (!seg.empty && isPasswordKey(seg.key)) {
            removed = true;
            continue;
        }
        if (!seg.empty && isNestedKey(seg.key) && mayHoldPassword(seg.value)) {
            std::optional<QString> inner;
            try {
                // The outermost text has depth 0, so nested texts are opened down to depth 4.
                // Anything deeper leaves `inner` unset.
                if (depth < 4)
                    inner = withoutPasswords(seg.value, depth + 1);
            } catch (const EOleException &) {
            }
            // An unset `inner` differs from every string, so unreadable or too deep text counts as
            // removed. Equality means no password was found, and the segment is then kept as
            // written.
            if (inner != seg.value) {
                removed = true;
                // The value is quoted afresh, since its needs may have changed: Extended
                // Properties="DSN=x;PWD=y" becomes Extended Properties=DSN=x. When nothing is
                // left, the key goes too.
                if (inner && !inner->isEmpty())
                    kept.append(seg.key + u'=' + quoted(*inner));
                continue;
            }
        }
        kept.append(text.mid(seg.begin, seg.end - seg.begin));
    }
    // Without a removal the original text is returned unchanged.
    return removed ? kept.join(u';') : text;
}
} // namespace

QString connectionStringWithoutPassword(const QString &text) { return withoutPasswords(text, 0); }

bool connectionStringFlag(const QString &value, bool absent)
{
    const QString v = value.trimmed();
    // The default covers a blank value as well as a missing one. An unrecognised word is false
    // even when the default is true.
    if (v.isEmpty())
        return absent;
    for (const char *on : {"true", "yes", "1", "on", "sspi"})
        if (v.compare(QLatin1String(on), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace vettrel
