#pragma once
// What the components send to an engine, as it happens: every statement
// (and every connect) is traced from its start to its end or failure, and
// whoever watches (the journal, the progress window) is told. While a traced
// operation works, the engines' wait loops call pulse(): the watchers may
// let events through there and ask the operation to stop.
#include "data_access/providers/session.h"
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <cstdint>

namespace vettrel {

// Why a statement is sent: a component's own text, or one the program sends
// on a component's behalf.
enum class TraceKind {
    Text,         // the component's text: CommandText, SQL, a table's SELECT
    Connect,
    RowWrite,     // the INSERT, UPDATE or DELETE of an edited row
    KeyLookup,    // the catalog: a table's key and row identity
    BaseTables,   // the catalog: which table a result's column comes from
    RowCheck,     // the row read (and locked where the engine can) before a write
    Transaction,  // a write's own BEGIN, COMMIT, ROLLBACK
    Savepoint,    // a write inside the transaction the user began
    ReadBack,     // the row read after a write
    InsertedRow,  // the identity of the row just inserted
    ServerCursor, // a server cursor's BEGIN, FETCH, CLOSE, COMMIT
    Setting,      // a setting of the connection
};
// What the journal says a statement of that kind is for.
QString purposeText(TraceKind kind);
// Whether the program sends it by itself: not a component's text, connect or write.
bool isProgramOwn(TraceKind kind);

// A value bound to a statement's parameter: `name` for a named one, empty
// for the next positional one.
struct BoundValue {
    QString name;
    QVariant value;
};
using BoundValues = QList<BoundValue>;
BoundValues positionalValues(const QVariantList &values);
// The values as the journal shows them, on one line: a long text elided,
// binary data as its size.
QString boundValuesText(const BoundValues &values);

struct StatementEvent {
    enum Phase { Running, Paused, Done, Failed };
    std::uint64_t id = 0;
    QDateTime started;
    QString component; // "ADOQuery1"
    QString engine;    // the provider: "SQLite", "PostgreSQL", ...
    QString catalog;
    QString text;      // as sent; never a password
    TraceKind kind = TraceKind::Text;
    QString values;    // boundValuesText of the values bound to it
    qint64 rows = -1;  // fetched or affected so far; -1 when the engine tells none
    qint64 elapsedMs = 0;
    Phase phase = Running;
    QString failure;
};

// A transaction the user began with a text of theirs (BEGIN), as the
// session's client library tells it.
struct TransactionEvent {
    quintptr session = 0; // which session; the same key until it closes
    bool inside = false;
    QDateTime since;      // when the text that began it was sent
    QString component;    // who sent that text
    QString engine;
    QString catalog;
};

class StatementObserver {
public:
    virtual ~StatementObserver() = default;
    // A statement started, fetched more rows, paused, ended or failed.
    virtual void statementChanged(const StatementEvent &event) = 0;
    // Called often while `event` works; true asks it to stop.
    virtual bool statementWorking(const StatementEvent &) { return false; }
    // A text of the user's began or ended a transaction on a session.
    virtual void transactionChanged(const TransactionEvent &) {}
};

void addStatementObserver(StatementObserver *observer);
void removeStatementObserver(StatementObserver *observer);

// The text a cancelled operation fails with.
QString cancelledText();
// The text of one whose server did not answer the cancel within the bound:
// the connection was given up, and the server may still finish the statement.
QString lostAfterCancelText();

class StatementTrace {
public:
    StatementTrace() = default; // traces nothing
    // An empty component is the one a TraceFor in force names.
    StatementTrace(const Session &session, const QString &component, const QString &text,
                   TraceKind kind = TraceKind::Text, const BoundValues &values = {});
    StatementTrace(const QString &engine, const QString &catalog, const QString &component, const QString &text,
                   TraceKind kind = TraceKind::Text, const BoundValues &values = {});
    StatementTrace(StatementTrace &&other) noexcept;
    StatementTrace &operator=(StatementTrace &&other) noexcept;
    ~StatementTrace(); // one still open ends with the rows it has

    bool isOpen() const { return open_; }
    // A new trace of the same statement (none if this one traced nothing):
    // reading on after a failure or a cancel is watched and cancellable again.
    StatementTrace again() const;
    // Rows fetched so far; cheap enough to call once per row. Throws the
    // cancel failure once the user asked the operation to stop.
    void rows(qint64 total)
    {
        event_.rows = total;
        if ((++calls_ & 1023) == 0)
            workOn();
    }
    // A streamed result waits for its next page, or fetches it.
    void pause(qint64 total);
    void resume();
    void end(qint64 rows);
    // Records the failure; returns the text to raise (the cancel text when
    // the user cancelled).
    QString fail(const QString &text);
    // Records the failure being handled now (inside a catch).
    void failCurrent();

    // Lets the watchers run while the current operation works: true when
    // the user asked it to stop. Engines call it from their wait loops.
    static bool pulse();
    // Whether an operation is working now (no other may start from an event).
    static bool anyWorking();
    // Whether the operation working now was asked to stop.
    static bool cancelRequested();
    // Asks the operation working now to stop, as its Cancel does; nothing
    // when none works.
    static void requestCancel();
    // The engine gave the connection up after the cancel went unanswered:
    // the operation fails with lostAfterCancelText(), not as cancelled.
    static void connectionGivenUp();

    // After a text of `component` ran on `session`, its result read: tells
    // the watchers when the session went into or out of a transaction (a
    // result still being read tells neither on PostgreSQL).
    static void noteTransaction(const Session &session, const QString &component);
    // A session closing ends the transaction it was in.
    static void noteClosed(const Session &session);

private:
    void startWork();
    void stopWork();
    void workOn();
    void publish();

    StatementEvent event_;
    QElapsedTimer clock_;
    bool open_ = false;
    bool working_ = false;
    std::uint32_t calls_ = 0;
};

// Runs a query of the program's own, prepared and bound, through the
// session's traced wait: its journal line (for the component a TraceFor
// names), the progress window and Cancel. Its failure is recorded, not
// raised: the caller reads lastError.
bool execTraced(const Session &session, QSqlQuery &query, TraceKind kind);

// Who the statements sent meanwhile are for, where the code sending them
// does not know (an engine's catalog lookup asked for by a dataset).
class TraceFor {
public:
    explicit TraceFor(const QString &component);
    ~TraceFor();
    TraceFor(const TraceFor &) = delete;
    TraceFor &operator=(const TraceFor &) = delete;
    static QString current();

private:
    QString previous_;
};

// The Provider key of a connection string, as the journal names the engine.
QString providerOfConnectionString(const QString &connectionString);
// The catalog a connection string names (Initial Catalog, else Data Source or DSN).
QString catalogOfConnectionString(const QString &connectionString);

} // namespace vettrel
