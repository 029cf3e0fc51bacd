#include "data_access/providers/postgresql/pg_driver.h"
#include "data_access/param_scanner.h"
#include "data_access/providers/postgresql/pg_batch.h"
#include "data_access/providers/postgresql/pg_oids.h"
#include "data_access/statement_trace.h"
#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <malloc.h>
#include <cmath>
#include <limits>
#include <utility>

namespace vettrel {

QMetaType qtTypeOfOid(int oid)
{
    switch (oid) {
    case pgoid::Bool: return QMetaType::fromType<bool>();
    case pgoid::Int8: return QMetaType::fromType<qlonglong>();
    case pgoid::Int2: case pgoid::Int4: case 24: case 28: case 29: // regproc, xid, cid
        return QMetaType::fromType<int>();
    case pgoid::Numeric: case pgoid::Float4: case pgoid::Float8: return QMetaType::fromType<double>();
    case pgoid::Date: case 702: case 703: return QMetaType::fromType<QDate>(); // abstime, reltime
    case pgoid::Time: case pgoid::TimeTz: return QMetaType::fromType<QTime>();
    case pgoid::Timestamp: case pgoid::TimestampTz: return QMetaType::fromType<QDateTime>();
    case pgoid::Bytea: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

const PGresult *pgResultOf(const QSqlQuery &query)
{
    const auto *result = dynamic_cast<const PgResult *>(query.result());
    return result ? result->pgResult() : nullptr;
}

void stopRestWhenLetGo(const QSqlQuery &query)
{
    if (auto *result = const_cast<PgResult *>(dynamic_cast<const PgResult *>(query.result())))
        result->stopRestWhenLetGo();
}

namespace {

constexpr int kTrimAfterRows = 10000;

// The server's text of a double: digits, or NaN and the infinities.
double doubleOf(const char *text, bool &ok)
{
    ok = true;
    if (qstrcmp(text, "NaN") == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (qstrcmp(text, "Infinity") == 0)
        return std::numeric_limits<double>::infinity();
    if (qstrcmp(text, "-Infinity") == 0)
        return -std::numeric_limits<double>::infinity();
    char *end = nullptr;
    const double d = std::strtod(text, &end);
    ok = end && *end == '\0' && end != text;
    return d;
}

// A cell as Qt's own PostgreSQL driver gives it: the type by oid, times
// read as ISO text (to the millisecond, a zone's instant in local time),
// exact decimals as their text.
QVariant qtCellValue(const PGresult *result, int row, int column, QSql::NumericalPrecisionPolicy policy)
{
    const int oid = int(PQftype(result, column));
    const QMetaType type = qtTypeOfOid(oid);
    if (PQgetisnull(result, row, column))
        return QVariant(type);
    const char *value = PQgetvalue(result, row, column);
    const QByteArray raw = QByteArray::fromRawData(value, PQgetlength(result, row, column));
    switch (type.id()) {
    case QMetaType::Bool:
        return QVariant(value[0] == 't');
    case QMetaType::Int:
        return QVariant(int(raw.toLongLong()));
    case QMetaType::LongLong:
        if (value[0] == '-')
            return QVariant(raw.toLongLong());
        return QVariant(raw.toULongLong());
    case QMetaType::Double: {
        if (oid == pgoid::Numeric && policy == QSql::HighPrecision)
            return QString::fromLatin1(raw);
        bool ok;
        const double d = doubleOf(value, ok);
        if (!ok)
            return QVariant(type);
        if (oid == pgoid::Numeric && policy == QSql::LowPrecisionInt64)
            return QVariant(qlonglong(d));
        if (oid == pgoid::Numeric && policy == QSql::LowPrecisionInt32)
            return QVariant(int(d));
        return QVariant(d);
    }
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(raw), Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(QString::fromLatin1(raw), Qt::ISODate);
    case QMetaType::QDateTime: {
        QString text = QString::fromLatin1(raw);
        if (text.size() < 10)
            return QDateTime();
        // "+02" as Qt's ISO form reads it: "+02:00".
        if (const QChar sign = text[text.size() - 3]; sign == u'+' || sign == u'-')
            text += QLatin1String(":00");
        return QDateTime::fromString(text, Qt::ISODate).toLocalTime();
    }
    case QMetaType::QByteArray: {
        std::size_t size = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(value), &size);
        const QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return out;
    }
    default:
        return QString::fromUtf8(raw);
    }
}

// A bound value as libpq takes it: text (or bytes), and the type the server
// would give the literal of it, so a column selected from a parameter has
// the type the value has.
struct PgParameter {
    QByteArray value;
    bool null = false;
    Oid type = 0; // 0: the server infers it, as for a quoted literal
    int format = 0;
};

PgParameter pgParameter(const QVariant &v)
{
    PgParameter p;
    if (v.isNull()) {
        p.null = true;
        return p;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        p.value = v.toBool() ? "t" : "f";
        p.type = pgoid::Bool;
        break;
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::UChar:
        p.value = QByteArray::number(v.toInt());
        p.type = pgoid::Int4;
        break;
    case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
        p.value = v.toString().toLatin1();
        p.type = pgoid::Int8;
        break;
    case QMetaType::Double: case QMetaType::Float: {
        const double d = v.toDouble();
        p.value = qIsNaN(d) ? QByteArray("NaN")
            : qIsInf(d)     ? QByteArray(d > 0 ? "Infinity" : "-Infinity")
                            : QByteArray::number(d, 'g', 17);
        p.type = pgoid::Float8;
        break;
    }
    case QMetaType::QDate:
        p.value = v.toDate().toString(Qt::ISODate).toLatin1();
        p.type = pgoid::Date;
        break;
    case QMetaType::QTime:
        p.value = v.toTime().toString(Qt::ISODateWithMs).toLatin1();
        p.type = pgoid::Time;
        break;
    case QMetaType::QDateTime:
        p.value = v.toDateTime().toString(Qt::ISODateWithMs).toLatin1();
        p.type = pgoid::Timestamp;
        break;
    case QMetaType::QByteArray:
        p.value = v.toByteArray();
        p.type = pgoid::Bytea;
        p.format = 1; // the bytes as they are
        break;
    default:
        p.value = v.toString().toUtf8();
    }
    return p;
}

// A failed result's text as Qt's driver words it: libpq's message (with
// the line and caret it may point at) and the SQLSTATE.
QString failureText(const PGresult *result, PGconn *pg)
{
    const QString message = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(pg));
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? QStringLiteral("%1(%2)").arg(message, QLatin1String(state)) : message.trimmed();
}

QString stateOf(const PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return QString::fromLatin1(state ? state : "");
}

bool isFailure(const PGresult *result)
{
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR;
}

// What a failed statement of a batch leaves, told from the command tags of
// the statements before it and the session's state after the batch.
QString batchOutcome(const QString &failure, const QStringList &statements, int failedAt,
                     const QList<QByteArray> &tags, PGconn *pg)
{
    const QString statement = statements.value(failedAt).simplified();
    const QString named = QStringLiteral("Ошибка в операторе %1 из %2: %3")
                              .arg(failedAt + 1)
                              .arg(statements.size())
                              .arg(statement.size() > 200 ? statement.left(200) + u'…' : statement);
    if (PQstatus(pg) != CONNECTION_OK)
        return QStringLiteral("%1\n%2\nСвязь с сервером потеряна: что из пакета сохранено, неизвестно.").arg(failure, named);
    int committed = 0; // the statements up to the batch's last COMMIT are kept
    for (int i = 0; i < tags.size(); ++i)
        if (tags[i] == "COMMIT")
            committed = i + 1;
    const QString kept = committed == 0
        ? QStringLiteral("Ничего из пакета не сохранено")
        : QStringLiteral("Сохранены операторы 1–%1, до COMMIT; из следующих ничего не сохранено").arg(committed);
    const QString why = PQtransactionStatus(pg) == PQTRANS_INERROR
        ? QStringLiteral(": открытая транзакция прервана, из сделанного в ней ничего не сохранится; её завершает ROLLBACK.")
        : QStringLiteral(": PostgreSQL выполняет пакет одной транзакцией, и она отменена.");
    return QStringLiteral("%1\n%2\n%3%4").arg(failure, named, kept, why);
}

} // namespace

struct PgResult::Parameters {
    std::vector<PgParameter> values;
};

PgDriver::PgDriver(std::vector<std::pair<QByteArray, QByteArray>> extra) : extra_(std::move(extra)) {}

PgDriver::~PgDriver() { close(); }

bool PgDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case Transactions: case QuerySize: case BLOB: case Unicode: case LowPrecisionNumbers:
    case PositionalPlaceholders:
    // Qt then keeps named values by name; the text is numbered here, by
    // PostgreSQL's rules (dollar quotes are strings).
    case PreparedQueries:
        return true;
    default:
        return false;
    }
}

bool PgDriver::open(const QString &db, const QString &user, const QString &password, const QString &host, int port,
                    const QString &)
{
    close();
    auto login = std::make_shared<PgLogin>();
    login->add("host", host.toUtf8());
    login->add("port", port > 0 ? QByteArray::number(port) : QByteArray());
    login->add("dbname", db.toUtf8());
    login->add("user", user.toUtf8());
    login->add("password", password.toUtf8());
    login->add("client_encoding", "UTF8");
    for (const auto &[key, value] : extra_)
        login->add(key.constData(), value);
    QString error;
    pg_ = pgConnect(*login, error);
    if (!pg_) {
        setLastError(QSqlError(QStringLiteral("Unable to connect"), error, QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    login_ = std::move(login);
    setOpen(true);
    setOpenError(false);
    return true;
}

void PgDriver::close()
{
    if (!pg_)
        return;
    // Never waits: the connection is non-blocking, a suspended server
    // just loses it.
    PQfinish(pg_);
    pg_ = nullptr;
    streamOwner_ = nullptr;
    abandoned_ = false;
    setOpen(false);
}

QSqlResult *PgDriver::createResult() const { return new PgResult(this); }

QVariant PgDriver::handle() const { return QVariant::fromValue(static_cast<void *>(pg_)); }

bool PgDriver::runCommand(const QString &sql, const char *expectedTag)
{
    PgResult result(this);
    result.setForwardOnly(true);
    if (!result.reset(sql)) {
        setLastError(result.lastError());
        return false;
    }
    // COMMIT of a transaction that failed rolls it back, and says so.
    if (qstrcmp(PQcmdStatus(const_cast<PGresult *>(result.pgResult())), expectedTag) != 0) {
        setLastError(QSqlError(QStringLiteral("Could not commit transaction"),
                               QStringLiteral("the transaction had failed and was rolled back"),
                               QSqlError::TransactionError));
        return false;
    }
    return true;
}

bool PgDriver::beginTransaction() { return runCommand(QStringLiteral("BEGIN"), "BEGIN"); }
bool PgDriver::commitTransaction() { return runCommand(QStringLiteral("COMMIT"), "COMMIT"); }
bool PgDriver::rollbackTransaction() { return runCommand(QStringLiteral("ROLLBACK"), "ROLLBACK"); }

QString PgDriver::escapeIdentifier(const QString &identifier, IdentifierType) const
{
    QString s = identifier;
    return u'"' + s.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

PGTransactionStatusType PgDriver::transactionStatus() const
{
    const PGTransactionStatusType now = pg_ ? PQtransactionStatus(pg_) : PQTRANS_UNKNOWN;
    return now == PQTRANS_ACTIVE && (streamOwner_ || abandoned_) ? beforeStream_ : now;
}

void PgDriver::streamEnded(PgResult *owner)
{
    if (streamOwner_ == owner)
        streamOwner_ = nullptr;
}

void PgDriver::streamAbandoned(PgResult *owner, bool stopRest)
{
    if (streamOwner_ != owner)
        return;
    streamOwner_ = nullptr;
    abandoned_ = true;
    // Stopped, the statement fails: a transaction around it would too.
    stopAbandoned_ = stopRest && beforeStream_ == PQTRANS_IDLE;
}

void PgDriver::settleBefore(const PgResult *next)
{
    if (streamOwner_ && streamOwner_ != next)
        streamOwner_->dropStream();
    if (!abandoned_ || !pg_)
        return;
    abandoned_ = false;
    PgWait wait(pg_, login_);
    // Rows nobody will read: the server stops sending them.
    if (std::exchange(stopAbandoned_, false))
        wait.cancel();
    while (wait.ready()) {
        PGresult *r = PQgetResult(pg_);
        if (!r)
            break;
        PQclear(r);
    }
    wait.settleCancel();
}

PgResult::PgResult(const PgDriver *driver) : QSqlResult(driver) {}

PgResult::~PgResult() { clearResult(); }

PgDriver *PgResult::pgDriver() const { return const_cast<PgDriver *>(static_cast<const PgDriver *>(driver())); }

QVariant PgResult::handle() const { return QVariant::fromValue(static_cast<void *>(result_)); }

void PgResult::clearResult()
{
    if (streaming_) {
        // Destroyed half read: what remains is read before the next statement.
        if (PgDriver *driver = pgDriver())
            driver->streamAbandoned(this, restUnwanted_);
        streaming_ = false;
    }
    restUnwanted_ = false;
    const bool large = result_ && PQntuples(result_) >= kTrimAfterRows;
    PQclear(result_);
    result_ = nullptr;
    firstHeld_ = false;
    // libpq holds a result in many small blocks, among the ones the rows
    // were stored in since: freed, they stay resident unless handed back.
    if (large)
        malloc_trim(0);
}

void PgResult::failWith(const QString &text, const QString &state)
{
    setLastError(QSqlError(QStringLiteral("PostgreSQL: the statement failed"), text, QSqlError::StatementError, state));
}

bool PgResult::reset(const QString &query)
{
    setQuery(query);
    return run(query, nullptr);
}

bool PgResult::prepare(const QString &) // run with its values at exec
{
    named_.clear();
    return true;
}

void PgResult::bindValue(const QString &placeholder, const QVariant &value, QSql::ParamType type)
{
    QSqlResult::bindValue(placeholder, value, type);
    named_.insert(placeholder.mid(placeholder.startsWith(u':') ? 1 : 0).toLower(), value);
}

bool PgResult::exec()
{
    Parameters parameters;
    QString sql = lastQuery();
    if (!named_.isEmpty()) {
        // Numbered by PostgreSQL's reading of the text; one name, one number.
        const NumberedParameters numbered = numberedParameters(sql, true);
        sql = numbered.text;
        for (const QString &name : numbered.names)
            parameters.values.push_back(pgParameter(named_.value(name.toLower())));
    } else if (boundValueCount() > 0) {
        sql = PgBatch::numberedPositional(sql);
        for (int i = 0; i < boundValueCount(); ++i)
            parameters.values.push_back(pgParameter(boundValue(i)));
    }
    // Prepared, the text is one statement, as a server-side prepare takes it.
    return run(sql, &parameters);
}

bool PgResult::run(const QString &sql, const Parameters *parameters)
{
    clearResult();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    setLastError(QSqlError());
    PgDriver *driver = pgDriver(); // gone with its database
    PGconn *pg = driver ? driver->connection() : nullptr;
    if (!pg) {
        failWith(QStringLiteral("connection is closed"), {});
        return false;
    }
    driver->settleBefore(this);
    const PGTransactionStatusType before = PQtransactionStatus(pg);
    const QByteArray text = sql.toUtf8();
    // A text run directly may hold several statements (a simple query); a
    // prepared one is one statement.
    QStringList statements;
    if (!parameters)
        statements = PgBatch::split(sql).statements;
    bool sent;
    if (parameters) {
        std::vector<const char *> values;
        std::vector<int> lengths, formats;
        std::vector<Oid> types;
        for (const PgParameter &p : parameters->values) {
            values.push_back(p.null ? nullptr : p.value.constData());
            lengths.push_back(int(p.value.size()));
            formats.push_back(p.format);
            types.push_back(p.type);
        }
        sent = PQsendQueryParams(pg, text.constData(), int(values.size()), types.data(), values.data(),
                                 lengths.data(), formats.data(), 0);
    } else {
        sent = PQsendQuery(pg, text.constData());
    }
    if (!sent) {
        failWith(failureText(nullptr, pg), {});
        return false;
    }
    // Rows one result each, as they come: forward-only reads of one statement.
    if (isForwardOnly() && statements.size() <= 1)
        PQsetSingleRowMode(pg);

    PgWait wait(pg, driver->login());
    PGresult *last = nullptr, *error = nullptr;
    QList<QByteArray> tags;
    while (wait.ready()) {
        PGresult *r = PQgetResult(pg);
        if (!r)
            break;
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_SINGLE_TUPLE && !error) {
            PQclear(last);
            result_ = r;
            streaming_ = firstHeld_ = true;
            driver->streamStarted(this, before);
            setSelect(true);
            setActive(true);
            return true;
        }
        if (status == PGRES_COPY_IN) {
            PQputCopyEnd(pg, "COPY FROM STDIN is not supported here");
        } else if (status == PGRES_COPY_OUT) {
            char *buffer = nullptr;
            int got;
            while ((got = PQgetCopyData(pg, &buffer, 1)) >= 0) {
                if (got > 0)
                    PQfreemem(buffer);
                else if (!wait.more())
                    break;
            }
        }
        if (isFailure(r) && !error) {
            error = r;
            continue;
        }
        if (error || isFailure(r)) {
            PQclear(r);
            continue;
        }
        tags.append(QByteArray(PQcmdStatus(r)));
        PQclear(last);
        last = r;
    }
    if (wait.givenUp() || PQstatus(pg) != CONNECTION_OK) {
        // libpq's own report of the loss, without blocking: the socket is closed.
        while (PGresult *r = PQgetResult(pg)) {
            if (!error && isFailure(r))
                error = r;
            else
                PQclear(r);
        }
    }
    if (wait.givenUp() || error || PQstatus(pg) != CONNECTION_OK) {
        const QString state = stateOf(error);
        QString text = wait.givenUp() ? lostAfterCancelText() : failureText(error, pg);
        if (!wait.givenUp() && statements.size() > 1) {
            // The server's text names no statement; a cancel's is the cancel text.
            if (state == u"57014" && StatementTrace::cancelRequested())
                text = cancelledText();
            text = batchOutcome(text, statements, int(tags.size()), tags, pg);
        }
        PQclear(last);
        // Kept, so that where the server says the text failed can be read
        // (pgResultOf); no rows are read from it.
        result_ = error;
        failWith(text, state);
        return false;
    }
    result_ = last;
    setSelect(result_ && PQresultStatus(result_) == PGRES_TUPLES_OK);
    setActive(true);
    return true;
}

// The next row of a stream; false at its end or on a failure (lastError).
bool PgResult::nextStreamed()
{
    if (firstHeld_) {
        firstHeld_ = false;
        return true;
    }
    if (!streaming_)
        return false;
    PQclear(result_);
    result_ = nullptr;
    PgDriver *driver = pgDriver();
    PGconn *pg = driver ? driver->connection() : nullptr;
    if (!pg) {
        streaming_ = false;
        failWith(QStringLiteral("connection is closed"), {});
        return false;
    }
    // A result libpq holds already needs no wait (most rows of a stream).
    PGresult *held = PQflush(pg) == 0 && !PQisBusy(pg) ? PQgetResult(pg) : nullptr;
    if (held && PQresultStatus(held) == PGRES_SINGLE_TUPLE) {
        result_ = held;
        return true;
    }
    PgWait wait(pg, driver->login());
    PGresult *error = nullptr;
    while (held || wait.ready()) {
        PGresult *r = held ? std::exchange(held, nullptr) : PQgetResult(pg);
        if (!r)
            break;
        if (PQresultStatus(r) == PGRES_SINGLE_TUPLE && !error) {
            result_ = r;
            return true;
        }
        if (isFailure(r) && !error)
            error = r;
        else
            PQclear(r);
    }
    streaming_ = false;
    driver->streamEnded(this);
    if (wait.givenUp() || error || PQstatus(pg) != CONNECTION_OK) {
        while (PQstatus(pg) != CONNECTION_OK && !error && (error = PQgetResult(pg)) && !isFailure(error)) {
            PQclear(error);
            error = nullptr;
        }
        failWith(wait.givenUp() ? lostAfterCancelText() : failureText(error, pg), stateOf(error));
        PQclear(error);
    }
    return false;
}

void PgResult::dropStream()
{
    while (streaming_ && nextStreamed()) {
    }
    failWith(QStringLiteral("the rest of the result was read away for another statement on the session"), {});
    setAt(QSql::AfterLastRow);
}

QVariant PgResult::data(int field)
{
    if (!result_ || field < 0 || field >= PQnfields(result_))
        return {};
    return qtCellValue(result_, streaming_ ? 0 : at(), field, numericalPrecisionPolicy());
}

bool PgResult::isNull(int field)
{
    return !result_ || PQgetisnull(result_, streaming_ ? 0 : at(), field);
}

bool PgResult::fetch(int row)
{
    if (!isActive() || row < 0)
        return false;
    if (streaming_ || isForwardOnly()) {
        if (row < at())
            return false;
        while (at() < row) {
            if (!fetchNext())
                return false;
        }
        return true;
    }
    if (!result_ || row >= PQntuples(result_))
        return false;
    setAt(row);
    return true;
}

bool PgResult::fetchNext()
{
    if (!isActive())
        return false;
    if (streaming_) {
        if (!nextStreamed())
            return false;
        setAt(at() == QSql::BeforeFirstRow ? 0 : at() + 1);
        return true;
    }
    const int next = at() == QSql::BeforeFirstRow ? 0 : at() + 1;
    if (!result_ || next >= PQntuples(result_))
        return false;
    setAt(next);
    return true;
}

bool PgResult::fetchFirst()
{
    if (at() == 0)
        return true;
    if (at() != QSql::BeforeFirstRow && (streaming_ || isForwardOnly()))
        return false;
    if (!streaming_) {
        setAt(QSql::BeforeFirstRow);
    }
    return fetchNext();
}

bool PgResult::fetchLast()
{
    if (!isActive())
        return false;
    if (!streaming_) {
        if (!result_ || PQntuples(result_) == 0)
            return false;
        setAt(PQntuples(result_) - 1);
        return true;
    }
    // A stream's last row: read on to it, keeping the row before the end.
    PGresult *kept = nullptr;
    int row = at();
    while (nextStreamed()) {
        PQclear(kept);
        kept = result_;
        result_ = nullptr;
        ++row;
    }
    if (!kept)
        return false;
    result_ = kept;
    setAt(row);
    return true;
}

int PgResult::size()
{
    return result_ && !streaming_ && isSelect() ? PQntuples(result_) : -1;
}

int PgResult::numRowsAffected()
{
    return result_ ? QByteArray(PQcmdTuples(result_)).toInt() : -1;
}

QSqlRecord PgResult::record() const
{
    QSqlRecord out;
    if (!result_)
        return out;
    for (int i = 0; i < PQnfields(result_); ++i) {
        const int oid = int(PQftype(result_, i));
        QSqlField f(QString::fromUtf8(PQfname(result_, i)), qtTypeOfOid(oid));
        // The sizes as Qt's driver reports them: numeric(p,s) as p and s.
        int length = PQfsize(result_, i), precision = PQfmod(result_, i);
        constexpr int header = 4; // a modifier counts the value's length word
        if (oid == pgoid::Timestamp || oid == pgoid::TimestampTz) {
            precision = 3;
        } else if (oid == pgoid::Numeric) {
            if (precision != -1) {
                length = precision >> 16;
                precision = (precision - header) & 0xffff;
            }
        } else if (length == -1 && precision >= header) {
            length = precision - header;
            precision = -1;
        }
        f.setLength(length);
        f.setPrecision(precision);
        f.setSqlType(oid);
        out.append(f);
    }
    return out;
}

// A stream's rest is read when the next statement goes, inside its wait
// (shown, cancellable), never here: closing a dataset waits on no server.
void PgResult::detachFromResultSet() { clearResult(); }

} // namespace vettrel
