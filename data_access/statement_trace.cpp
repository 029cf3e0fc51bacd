#include "data_access/statement_trace.h"
#include "data_access/connection_string.h"
#include "data_access/errors.h"
#include "data_access/providers/session.h"
#include <QList>
#include <atomic>

namespace vettrel {

namespace {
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

bool cancelled = false;
bool givenUp = false;
std::atomic<std::uint64_t> lastId{0};
} // namespace

void addStatementObserver(StatementObserver *observer)
{
    if (!observers().contains(observer))
        observers().append(observer);
}

void removeStatementObserver(StatementObserver *observer) { observers().removeAll(observer); }

QString cancelledText() { return QStringLiteral("Операция отменена пользователем"); }

QString lostAfterCancelText()
{
    return QStringLiteral("Соединение с сервером потеряно: сервер не ответил на отмену и мог выполнить оператор до конца");
}

StatementTrace::StatementTrace(const Session &session, const QString &component, const QString &text)
    : StatementTrace(session.providerName(), session.catalogName(), component, text)
{
}

StatementTrace::StatementTrace(const QString &engine, const QString &catalog, const QString &component,
                               const QString &text)
    : open_(true)
{
    event_.id = ++lastId;
    event_.started = QDateTime::currentDateTime();
    event_.component = component;
    event_.engine = engine;
    event_.catalog = catalog;
    event_.text = text;
    clock_.start();
    startWork();
    publish();
}

StatementTrace StatementTrace::again() const
{
    if (event_.id == 0)
        return {};
    return StatementTrace(event_.engine, event_.catalog, event_.component, event_.text);
}

StatementTrace::StatementTrace(StatementTrace &&other) noexcept { *this = std::move(other); }

StatementTrace &StatementTrace::operator=(StatementTrace &&other) noexcept
{
    if (this == &other)
        return *this;
    if (open_)
        end(event_.rows);
    event_ = std::move(other.event_);
    clock_ = other.clock_;
    open_ = std::exchange(other.open_, false);
    working_ = std::exchange(other.working_, false);
    calls_ = other.calls_;
    if (working_)
        working().replace(working().indexOf(&other), this);
    return *this;
}

StatementTrace::~StatementTrace()
{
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
    working().removeAll(this);
    if (working().isEmpty())
        cancelled = givenUp = false;
}

void StatementTrace::pause(qint64 total)
{
    if (!open_)
        return;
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
    event_.elapsedMs = clock_.elapsed();
    const QList<StatementObserver *> list = observers();
    for (StatementObserver *o : list)
        o->statementChanged(event_);
}

void StatementTrace::workOn()
{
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
    for (StatementObserver *o : list)
        if (o->statementWorking(current->event_))
            cancelled = true;
    return cancelled;
}

bool StatementTrace::anyWorking() { return !working().isEmpty(); }

bool StatementTrace::cancelRequested() { return cancelled; }

void StatementTrace::requestCancel()
{
    if (!working().isEmpty())
        cancelled = true;
}

void StatementTrace::connectionGivenUp() { givenUp = cancelled; }

namespace {
QString valueOf(const QString &connectionString, const QString &key)
{
    try {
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
    for (const char *key : {"Initial Catalog", "Data Source", "DSN"})
        if (const QString v = valueOf(connectionString, QLatin1String(key)); !v.isEmpty())
            return v;
    return {};
}

} // namespace vettrel
