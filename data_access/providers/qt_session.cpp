/*
 * Splits, unquotes and requotes identifiers for an engine, turns driver errors into EOleExceptions
 * that withhold a text repeating the password, and keeps one Qt connection as a session.
 * openOrThrow opens a prepared database, which is then handed to QtSession. Queries are made
 * through database(), so a closed session refuses them with an exception. Results are typed from
 * Qt's metatypes first and then corrected by the engine's adjustColumn. Closing relies on the
 * connection name saved at construction, because the handle must be gone before the name is
 * unregistered.
 */
#include "data_access/providers/qt_session.h"
#include "data_access/refusals.h"
#include "data_access/statement_trace.h"
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <atomic>

namespace vettrel {

namespace {

// Splits at dots outside of [..], ".." and `..`; the parts keep their quotes.
QStringList splitQualified(const QString &name)
{
    QStringList parts;
    QString current;
    // Null outside quotes, otherwise the character that ends the current quote. So [a.b].c splits
    // into [a.b] and c.
    QChar closing;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (!closing.isNull()) {
            current.append(c);
            if (c == closing) {
                // A doubled closing quote is part of the identifier: in [a]]b] the pair is copied
                // whole and the quote stays open until the last bracket.
                if (i + 1 < name.size() && name[i + 1] == closing) {
                    current.append(name[++i]);
                    continue;
                }
                closing = QChar();
            }
            continue;
        }
        if (c == u'.') {
            parts.append(current);
            current.clear();
            continue;
        }
        if (c == u'[')
            closing = u']';
        else if (c == u'"' || c == u'`')
            closing = c;
        current.append(c);
    }
    // No dot follows the last part, so it is added here; an empty name gives one empty part.
    parts.append(current);
    return parts;
}

// The identifier inside its quotes, doubled closing quotes undone; a part
// that is not wholly quoted is returned as written.
QString unquoted(const QString &part)
{
    const QString p = part.trimmed();
    // A lone quote character would otherwise match itself as both the opening and the closing one.
    if (p.size() < 2)
        return part;
    QChar open = p.front(), close;
    if (open == u'[')
        close = u']';
    else if (open == u'"' || open == u'`')
        close = open;
    else
        return part;
    if (p.back() != close)
        return part;
    QString inner = p.mid(1, p.size() - 2);
    // The quotes must enclose the whole part: no single closing quote inside.
    QString out;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == close) {
            if (i + 1 < inner.size() && inner[i + 1] == close) {
                out.append(close);
                ++i;
                continue;
            }
            // [a]b] ends up here: its quotes do not enclose one identifier, so the text stays as
            // it was.
            return part;
        }
        out.append(inner[i]);
    }
    return out;
}

} // namespace

QString quoteIdentifier(const QString &part, QuoteStyle style)
{
    // replace() changes the string in place, hence the copy. With brackets, a]b becomes [a]]b].
    QString s = part;
    if (style == QuoteStyle::Brackets)
        return u'[' + s.replace(u']', QStringLiteral("]]")) + u']';
    if (style == QuoteStyle::Backtick)
        return u'`' + s.replace(u'`', QStringLiteral("``")) + u'`';
    return u'"' + s.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString quoteQualifiedName(const QString &name, QuoteStyle style)
{
    // Old quotes are undone before the new ones are set, so they are not quoted as part of the
    // name: [My Db]..T in double quotes becomes "My Db".."T".
    QStringList out;
    for (const QString &part : splitQualified(name)) {
        // An empty middle part is the default schema of CATALOG..TABLE.
        out.append(part.isEmpty() ? QString() : quoteIdentifier(unquoted(part), style));
    }
    return out.join(u'.');
}

QStringList qualifiedNameParts(const QString &name)
{
    QStringList out;
    for (const QString &part : splitQualified(name)) {
        const QString inner = unquoted(part);
        // Equal texts mean that no quotes were undone, and only then are outer blanks trimmed;
        // blanks inside quotes belong to the name.
        out.append(inner == part ? part.trimmed() : inner);
    }
    return out;
}

namespace {
// Whether the text repeats the secret as a word of its own: a short password
// also occurs inside ordinary words ("e" in "server"), which tells nothing.
bool repeatsSecret(const QString &text, const QString &secret)
{
    if (secret.isEmpty())
        return false;
    const auto word = [](QChar c) { return c.isLetterOrNumber(); };
    // The search resumes one character further on, so overlapping occurrences are tested too.
    for (qsizetype at = text.indexOf(secret); at >= 0; at = text.indexOf(secret, at + 1)) {
        const qsizetype end = at + secret.size();
        // An edge counts as a word boundary when the neighbour or the secret's own edge character
        // is neither letter nor digit. The "e" in "server" has letters on both sides and is passed
        // over, while in "user e" it is found.
        const bool startsWord = at == 0 || !word(text[at - 1]) || !word(secret.front());
        const bool endsWord = end == text.size() || !word(text[end]) || !word(secret.back());
        if (startsWord && endsWord)
            return true;
    }
    return false;
}
}

EOleException sqlFailure(const QSqlError &error, const QString &source, const QString &secret)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Unspecified error");
    // Masking would garble the text and still outline the password: a text
    // that repeats it is not shown at all.
    if (repeatsSecret(text, secret))
        text = QStringLiteral("Источник данных отказал; его сообщение не показано: оно повторяет пароль.");
    // The native error code is passed on even when the text was withheld, so the failure can still
    // be told apart.
    return EOleException(text, source, error.nativeErrorCode());
}

QString uniqueConnectionName(const QString &provider)
{
    // The atomic increment gives concurrent callers different numbers; the first name for SQLite
    // is vettrel-SQLite-1.
    static std::atomic<quint64> counter{0};
    return QStringLiteral("vettrel-%1-%2").arg(provider).arg(++counter);
}

QString reportedConnectionString(const QString &given)
{
    const ConnectionString cs = ConnectionString::parse(given);
    if (connectionStringFlag(cs.value(QStringLiteral("Persist Security Info")), false))
        return given;
    return connectionStringWithoutPassword(given);
}

void openOrThrow(QSqlDatabase &db, const QString &source, const QString &secret, const std::function<bool()> &open)
{
    // An engine whose connect waits on a server brings an `open` that
    // waits where Cancel reaches it (ODBC); opening a SQLite file waits on
    // nothing (a locked file is waited for by its first statement).
    const bool opened = open ? open() : db.open();
    if (!opened)
        throwOpenFailure(db, source, secret);
}

void throwOpenFailure(QSqlDatabase &db, const QString &source, const QString &secret)
{
    // The error and the name are read first, since both are lost once the handle is replaced. `db`
    // is the caller's own handle and is left invalid, because Qt wants no handle in use when a
    // connection is removed.
    const EOleException failure = sqlFailure(db.lastError(), source, secret);
    const QString name = db.connectionName();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    throw failure;
}

// The initialisers depend on the order in which the members are declared: db_ is filled before
// name_ asks it for its name, and setup_ before reported_ reads its connection string.
QtSession::QtSession(QSqlDatabase db, SessionSetup setup)
    : db_(std::move(db)), name_(db_.connectionName()), setup_(std::move(setup)),
      reported_(reportedConnectionString(setup_.connectionString))
{
}

// In a destructor this runs QtSession's own close(); an override in a derived class is no longer
// reached.
QtSession::~QtSession() { close(); }

QSqlDatabase QtSession::database() const
{
    if (!db_.isValid())
        throw objectClosedError(setup_.provider);
    return db_;
}

// Read from the saved string, not from the connection, so it still answers after close().
QString QtSession::providerName() const { return providerOfConnectionString(reported_); }

QString QtSession::catalogName() const { return catalogOfConnectionString(reported_); }

QString QtSession::quoteTableName(const QString &name) const { return quoteQualifiedName(name, setup_.quoting); }

QSqlQuery QtSession::newQuery(bool exactDecimals, bool forwardOnly) const
{
    // Both settings have to be made before the caller runs the query. High precision has the
    // driver hand over numerics as text where it can, instead of rounding them to doubles.
    QSqlQuery q(database());
    q.setNumericalPrecisionPolicy(exactDecimals ? QSql::HighPrecision : QSql::LowPrecisionDouble);
    q.setForwardOnly(forwardOnly);
    return q;
}

void QtSession::close()
{
    // Makes a second call harmless, such as the destructor's after an explicit close().
    if (!db_.isValid())
        return;
    // Told while the connection is still open and the session still holds it.
    StatementTrace::noteClosed(*this); // and with it the user's transaction
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

void QtSession::execOwn(const QString &sql) const
{
    QSqlQuery q(database());
    if (!q.exec(sql))
        fail(q.lastError());
}

void QtSession::fail(const QSqlError &error) const { throw sqlFailure(error, setup_.provider, setup_.secret); }

TFieldType fieldTypeOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return ftInteger;
    // Long is 32 or 64 bits wide depending on the platform, so it takes the wider type.
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
        return ftLargeint;
    case QMetaType::Double: case QMetaType::Float: return ftFloat;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QTime: return ftTime;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::QByteArray: return ftBlob;
    default: return ftWideString;
    }
}

int reportedScale(const QSqlField &field)
{
    // A precision counts only beside a positive length: length 10 with precision 2 gives 2, while
    // length 0 gives -1.
    return field.precision() >= 0 && field.length() > 0 ? field.precision() : -1;
}

QList<ColumnDescription> QtSession::describeColumns(const QSqlQuery &query, bool exactDecimals) const
{
    QList<ColumnDescription> out;
    const QSqlRecord rec = query.record();
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        // The result's name also serves as the base column's name until adjustColumn knows better.
        ColumnDescription c{f.name(), f.tableName(), f.name(), fieldTypeOf(f.metaType())};
        adjustColumn(c, f, i, query);
        // Must follow adjustColumn, which is what sets ftBCD; the scale it set stays on the
        // column.
        if (c.type == ftBCD && !exactDecimals)
            c.type = ftFloat;
        out.append(c);
    }
    return out;
}

void QtSession::adjustColumn(ColumnDescription &, const QSqlField &, int, const QSqlQuery &) const {}

} // namespace vettrel
