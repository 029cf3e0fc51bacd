/*
 * Reports the life of database statements and transactions to registered observers, and carries a
 * user's cancel back to the running statement. A StatementTrace joins a process-wide stack of
 * working traces when built, leaves it on pause, end or fail, and publishes its event at each of
 * these steps. While a statement runs, pulse() asks the observers whether to stop it; their answer
 * sets a cancel flag shared by the whole stack, which fail() turns into the text to raise.
 * Transactions are told apart from this, by comparing a session's present state with the one last
 * noted.
 */
#include "data_access/statement_trace.h"
#include "data_access/connection_string.h"
#include "data_access/errors.h"
#include "data_access/providers/session.h"
#include <QHash>
#include <QList>
#include <atomic>

namespace vettrel {

namespace {
// Built on first use, so an observer registered while another file's statics are being initialised
// still finds a list.
QList<StatementObserver *> &observers()
{
    static QList<StatementObserver *> list;
    return list;
}

// The traces working now, innermost last (an open connects, then runs).
QList<StatementTrace *> &working()
{
    static QList<StatementTrace *> list;
    return list;
}

// Shared by the whole stack: a cancel taken in a nested trace also holds for the ones around it,
// until stopWork() empties the stack.
bool cancelled = false;
bool givenUp = false;
// Counts from 1, because again() takes id 0 for a trace that never began.
std::atomic<std::uint64_t> lastId{0};
QString tracedFor;

// The transactions the user began, by session, while they last.
QHash<quintptr, TransactionEvent> &transactions()
{
    static QHash<quintptr, TransactionEvent> open;
    return open;
}

void tellTransaction(const TransactionEvent &event)
{
    // A copy, so that an observer may add or remove itself while being told. One removed during
    // the round is still called, so it must live until the round ends.
    const QList<StatementObserver *> list = observers();
    for (StatementObserver *o : list)
        o->transactionChanged(event);
}

constexpr qsizetype kShownValueLength = 60;

QString valueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        return QStringLiteral("<двоичные данные, %1 байт>").arg(v.toByteArray().size());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return v.toString();
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: return v.toTime().toString(Qt::ISODateWithMs);
    case QMetaType::QDateTime: return v.toDateTime().toString(Qt::ISODateWithMs);
    default: break;
    }
    QString text = v.toString();
    // Measured before the cut and the replacements, so the count shown is the value's own: 75
    // characters give the first 60, "…" and "(75 симв.)", while exactly 60 are shown whole.
    const qsizetype length = text.size();
    if (length > kShownValueLength)
        text = text.left(kShownValueLength) + u'…';
    // One line in the journal: a line break shows as a sign of its own.
    text.replace(u'\n', u'↵').replace(u'\r', QString()).replace(u'\t', u' ');
    // Quotes are doubled after the cut, so a doubled pair is never split; the text shown may
    // therefore exceed 60 characters.
    text = u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
    if (length > kShownValueLength)
        text += QStringLiteral(" (%1 симв.)").arg(length);
    return text;
}
} // namespace

QString purposeText(TraceKind kind)
{
    switch (kind) {
    case TraceKind::Text: return QStringLiteral("текст компонента");
    case TraceKind::Connect: return QStringLiteral("подключение");
    case TraceKind::RowWrite: return QStringLiteral("запись строки");
    case TraceKind::KeyLookup: return QStringLiteral("поиск ключа");
    case TraceKind::BaseTables: return QStringLiteral("поиск базовой таблицы");
    case TraceKind::RowCheck: return QStringLiteral("проверка строки перед записью");
    case TraceKind::Transaction: return QStringLiteral("транзакция записи");
    case TraceKind::Savepoint: return QStringLiteral("точка сохранения");
    case TraceKind::ReadBack: return QStringLiteral("чтение строки после записи");
    case TraceKind::InsertedRow: return QStringLiteral("поиск вставленной строки");
    case TraceKind::ServerCursor: return QStringLiteral("курсор сервера");
    case TraceKind::Setting: return QStringLiteral("настройка соединения");
    }
    return {};
}

bool isProgramOwn(TraceKind kind)
{
    // A kind added to TraceKind counts as the program's own until it is excluded here.
    return kind != TraceKind::Text && kind != TraceKind::Connect && kind != TraceKind::RowWrite;
}

BoundValues positionalValues(const QVariantList &values)
{
    BoundValues out;
    for (const QVariant &v : values)
        out.append({QString(), v});
    return out;
}

QString boundValuesText(const BoundValues &values)
{
    QStringList parts;
    int position = 0;
    for (const BoundValue &b : values) {
        // Named values take a place too: a value named a, then an unnamed one, give ":a = …; 2 =
        // …".
        ++position;
        const QString name = b.name.isEmpty() ? QString::number(position) : u':' + b.name;
        // Both arguments go into one arg() call: chained calls would replace a "%2" found inside
        // the name or value.
        parts << QStringLiteral("%1 = %2").arg(name, valueText(b.value));
    }
    return parts.join(QStringLiteral("; "));
}

bool execTraced(const Session &session, QSqlQuery &query, TraceKind kind)
{
    // The component is left empty, so the trace takes the name set by the nearest TraceFor.
    StatementTrace trace(session, {}, query.lastQuery(), kind, positionalValues(query.boundValues()));
    // The wait marks the session waiting; a lookup asked of a const session
    // changes nothing else of it.
    auto &waiting = const_cast<Session &>(session);
    if (!waiting.runWaiting(query, [&query] { return query.exec(); }, Session::Wait::Execute)) {
        session.noteFailure(query);
        trace.fail(driverText(query.lastError()));
        return false;
    }
    // A select reports -1 rows when the driver cannot tell the size of its result.
    trace.end(query.isSelect() ? query.size() : query.numRowsAffected());
    return true;
}

// Keeps the outer name and restores it on destruction, so these nest as long as they go in reverse
// order, as locals do.
TraceFor::TraceFor(const QString &component) : previous_(std::exchange(tracedFor, component)) {}

TraceFor::~TraceFor() { tracedFor = previous_; }

QString TraceFor::current() { return tracedFor; }

void addStatementObserver(StatementObserver *observer)
{
    if (!observers().contains(observer))
        observers().append(observer);
}

void removeStatementObserver(StatementObserver *observer) { observers().removeAll(observer); }

// fail() also looks for this text at the start of an engine's message: one that begins with it is
// raised as it is, with its details.
QString cancelledText() { return QStringLiteral("Операция отменена пользователем"); }

QString lostAfterCancelText()
{
    return QStringLiteral("Соединение с сервером потеряно: сервер не ответил на отмену и мог выполнить оператор до конца");
}

StatementTrace::StatementTrace(const Session &session, const QString &component, const QString &text,
                               TraceKind kind, const BoundValues &values)
    : StatementTrace(session.providerName(), session.catalogName(), component, text, kind, values)
{
}

StatementTrace::StatementTrace(const QString &engine, const QString &catalog, const QString &component,
                               const QString &text, TraceKind kind, const BoundValues &values)
    : open_(true)
{
    event_.id = ++lastId;
    event_.started = QDateTime::currentDateTime();
    event_.component = component.isEmpty() ? tracedFor : component;
    event_.engine = engine;
    event_.catalog = catalog;
    event_.text = text;
    event_.kind = kind;
    event_.values = boundValuesText(values);
    clock_.start();
    // Joins the stack before publishing, so an observer told of the start already finds
    // anyWorking() true and can request a cancel.
    startWork();
    publish();
}

StatementTrace StatementTrace::again() const
{
    if (event_.id == 0)
        return {};
    // The repeat gets an id, start time and clock of its own, and counts as working at once.
    StatementTrace next(event_.engine, event_.catalog, event_.component, event_.text, event_.kind);
    next.event_.values = event_.values;
    return next;
}

// Relies on open_ and working_ starting false; otherwise the assignment would first end a trace
// that never began.
StatementTrace::StatementTrace(StatementTrace &&other) noexcept { *this = std::move(other); }

StatementTrace &StatementTrace::operator=(StatementTrace &&other) noexcept
{
    if (this == &other)
        return *this;
    // The statement being replaced is reported as done with the rows known so far, since nothing
    // else could close it afterwards.
    if (open_)
        end(event_.rows);
    event_ = std::move(other.event_);
    clock_ = other.clock_;
    open_ = std::exchange(other.open_, false);
    working_ = std::exchange(other.working_, false);
    calls_ = other.calls_;
    // The stack holds addresses. The new object takes the old one's place rather than being
    // appended, which would make an outer trace the innermost.
    if (working_)
        working().replace(working().indexOf(&other), this);
    return *this;
}

StatementTrace::~StatementTrace()
{
    // A trace left open, even by an exception, is reported as done; to show a failure, call fail()
    // or failCurrent() before it is destroyed.
    if (open_)
        end(event_.rows);
}

void StatementTrace::startWork()
{
    if (working_)
        return;
    working_ = true;
    working().append(this);
}

void StatementTrace::stopWork()
{
    if (!working_)
        return;
    working_ = false;
    // Removed by address, not popped, as a trace may pause or end while a later one still works.
    working().removeAll(this);
    // The cancel ends with the last working trace. Kept longer, it would stop the next statement,
    // which nobody cancelled; cleared sooner, the outer traces would miss it.
    if (working().isEmpty())
        cancelled = givenUp = false;
}

void StatementTrace::pause(qint64 total)
{
    if (!open_)
        return;
    // The trace stays open but off the stack: pulse() passes it over until resume(), which puts it
    // back as the innermost.
    event_.rows = total;
    event_.phase = StatementEvent::Paused;
    stopWork();
    publish();
}

void StatementTrace::resume()
{
    if (!open_ || working_)
        return;
    event_.phase = StatementEvent::Running;
    startWork();
    publish();
}

void StatementTrace::end(qint64 rows)
{
    if (!open_)
        return;
    event_.rows = rows;
    event_.phase = StatementEvent::Done;
    // Closed before publishing, so a later end(), fail() or the destructor reports nothing more.
    open_ = false;
    stopWork();
    publish();
}

QString StatementTrace::fail(const QString &text)
{
    // An engine that knows more than "cancelled" says it in a text of its
    // own: the connection given up after the bound, a batch's cancelled
    // statement with what was kept. One that gave the connection up says
    // so by connectionGivenUp() where its driver's text cannot.
    const bool told = text == lostAfterCancelText() || text.startsWith(cancelledText());
    // Must be worked out before stopWork(), which may clear both flags. A connection given up
    // outranks a cancel, and a cancel outranks the driver's text unless that text already tells of
    // it.
    const QString raised = givenUp ? lostAfterCancelText() : cancelled && !told ? cancelledText() : text;
    if (!open_)
        return raised;
    event_.phase = StatementEvent::Failed;
    // The engine's own words stay beside the cancel text: they say how it stopped.
    event_.failure = cancelled && text != raised ? QStringLiteral("%1 (%2)").arg(raised, text) : raised;
    open_ = false;
    stopWork();
    publish();
    return raised;
}

void StatementTrace::failCurrent()
{
    if (!open_)
        return;
    try {
        // Rethrows the exception being handled to learn its type, so this may be called only from
        // within a catch block; with no exception in flight the program would terminate.
        throw;
    } catch (const Exception &e) {
        fail(e.message());
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
    } catch (...) {
        fail(QStringLiteral("Unspecified error"));
    }
}

void StatementTrace::publish()
{
    // The clock is started once, in the constructor, so the time told includes pauses.
    event_.elapsedMs = clock_.elapsed();
    const QList<StatementObserver *> list = observers();
    for (StatementObserver *o : list)
        o->statementChanged(event_);
}

void StatementTrace::workOn()
{
    // Only the innermost trace asks, so an outer one does not raise the cancel while a nested
    // statement works. fail() closes the trace before the throw, which keeps the destructor from
    // reporting it as done.
    if (working_ && working().last() == this && pulse())
        throw EOleException(fail(cancelledText()), event_.component);
}

bool StatementTrace::pulse()
{
    if (working().isEmpty())
        return false;
    StatementTrace *current = working().last();
    current->event_.elapsedMs = current->clock_.elapsed();
    const QList<StatementObserver *> list = observers();
    // The loop goes on after one observer cancels, so the others still get their progress; a later
    // false does not take the cancel back.
    for (StatementObserver *o : list)
        if (o->statementWorking(current->event_))
            cancelled = true;
    return cancelled;
}

bool StatementTrace::anyWorking() { return !working().isEmpty(); }

bool StatementTrace::cancelRequested() { return cancelled; }

void StatementTrace::requestCancel()
{
    // With nothing working the request is dropped, or it would hit the next statement to start.
    if (!working().isEmpty())
        cancelled = true;
}

// Counts only under a cancel: a connection lost for another reason keeps the engine's own text.
// Call it before fail(), which reads the flag.
void StatementTrace::connectionGivenUp() { givenUp = cancelled; }

void StatementTrace::noteTransaction(const Session &session, const QString &component)
{
    const auto key = quintptr(&session);
    const bool inside = session.inTransaction();
    // Tells only a change: a session still inside, or still outside, is passed over, so repeated
    // calls are harmless.
    if (inside == transactions().contains(key))
        return;
    TransactionEvent event{key, inside, QDateTime::currentDateTime(), component, session.providerName(),
                           session.catalogName()};
    if (inside)
        transactions().insert(key, event);
    else
        transactions().remove(key);
    tellTransaction(event);
}

void StatementTrace::noteClosed(const Session &session)
{
    // take() gives a default event when no transaction was noted, and session 0 marks that, as no
    // object has a null address. Forgetting the entry here matters because a later session may get
    // the same address.
    TransactionEvent event = transactions().take(quintptr(&session));
    if (event.session == 0)
        return;
    event.inside = false;
    tellTransaction(event);
}

namespace {
QString valueOf(const QString &connectionString, const QString &key)
{
    try {
        // A string that does not parse yields an empty value, so the caller gets no name instead
        // of an exception.
        return ConnectionString::parse(connectionString).value(key).trimmed();
    } catch (const EOleException &) {
        return {};
    }
}
} // namespace

QString providerOfConnectionString(const QString &connectionString)
{
    return valueOf(connectionString, QStringLiteral("Provider"));
}

QString catalogOfConnectionString(const QString &connectionString)
{
    // The first key with a non-blank value wins: "Data Source=srv;Initial Catalog=shop" gives
    // "shop", and without the catalog "srv".
    for (const char *key : {"Initial Catalog", "Data Source", "DSN"})
        if (const QString v = valueOf(connectionString, QLatin1String(key)); !v.isEmpty())
            return v;
    return {};
}

} // namespace vettrel
