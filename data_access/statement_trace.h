#pragma once
// What the components send to an engine, as it happens: every statement
// (and every connect) is traced from its start to its end or failure, and
// whoever watches (the journal, the progress window) is told. While a traced
// operation works, the engines' wait loops call pulse(): the watchers may
// let events through there and ask the operation to stop.
#include "data_access/providers/session.h"
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <cstdint>

namespace vettrel {

struct StatementEvent {
    enum Phase { Running, Paused, Done, Failed };
    std::uint64_t id = 0;
    QDateTime started;
    QString component; // "ADOQuery1"
    QString engine;    // the provider: "SQLite", "PostgreSQL", ...
    QString catalog;
    QString text;      // as sent; never a password
    qint64 rows = -1;  // fetched or affected so far; -1 when the engine tells none
    qint64 elapsedMs = 0;
    Phase phase = Running;
    QString failure;
};

class StatementObserver {
public:
    virtual ~StatementObserver() = default;
    // A statement started, fetched more rows, paused, ended or failed.
    virtual void statementChanged(const StatementEvent &event) = 0;
    // Called often while `event` works; true asks it to stop.
    virtual bool statementWorking(const StatementEvent &) { return false; }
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
    StatementTrace(const Session &session, const QString &component, const QString &text);
    StatementTrace(const QString &engine, const QString &catalog, const QString &component, const QString &text);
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

// The Provider key of a connection string, as the journal names the engine.
QString providerOfConnectionString(const QString &connectionString);
// The catalog a connection string names (Initial Catalog, else Data Source or DSN).
QString catalogOfConnectionString(const QString &connectionString);

} // namespace vettrel
