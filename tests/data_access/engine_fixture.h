#pragma once
// The engines the data-access suite runs against, and what differs between
// them, declared here once: how to reach each, and the few SQL texts that
// are not the same everywhere.
#include "data_access/login_prompt.h"
#include "tests/data_access/missing_engine.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

using namespace vettrel;

struct EngineProfile {
    QString name;
    QString connectionString; // with the password where the engine needs one
    QString skipReason;       // not empty: the engine is not available here
    QString password;         // the one inside connectionString, if any
    // A result far larger than a page, streamed by the engine (empty: no such text).
    QString hugeQuery;
    qint64 hugeRows = 0;
    // Rows 1..299 of one column, then the engine fails while reading on.
    QString failsAtRow300;
    // Inserts ids 1..n with v = 'r' || id into da_big.
    QString fillBig;
    // Whether the engine keeps DECIMAL(18,2) exact to its last digit.
    bool exactDecimals = true;
    // Whether a quoted table name keeps its case (an unquoted one is folded).
    bool quotedNamesKeepCase = false;
    // Whether the driver tells DECIMAL columns apart (sqliteodbc reports them as text).
    bool decimalsReported = true;
    // The connection string without credentials, for the login prompt (empty: none needed).
    QString withoutCredentials;
    QString userName;
};

// Every engine of the suite, with a fresh SQLite file per call under `dir`,
// and the embedded default ("embedded").
QList<EngineProfile> engineProfiles(const QString &dir);

// Adds one "engine" row per profile to the current data-driven test.
void addEngineRows();
// One row per engine and case ("sqlite: case"), the case's index in "variant".
void addEngineRows(const QStringList &cases);
EngineProfile engineNamed(const QString &name, const QString &dir);

// In a test fed by addEngineRows: the row's engine as `var`, its tables made
// afresh; skips when the engine is not there.
#define USE_ENGINE(var)                                                    \
    QFETCH(QString, engine);                                               \
    const EngineProfile var = engineNamed(engine, dir_.path());            \
    if (!var.skipReason.isEmpty())                                         \
        VETTREL_SKIP_MISSING_ENGINE(var.skipReason);                       \
    createTables(var);                                                     \
    if (QTest::currentTestFailed())                                        \
        return

// Creates the suite's tables afresh: da_items (key, text, decimal, integer),
// da_notes (joined to items), da_nokey (no primary key), da_big (3 pages and a bit).
void createTables(const EngineProfile &engine);
int bigRows();

// Runs one statement on a private session, for set-up and for changing
// rows behind a dataset's back.
void runDirect(const EngineProfile &engine, const QString &sql);

// Answers the login prompt as a person would, and records what it was asked.
class ScriptedLoginPrompter : public LoginPrompter {
public:
    std::optional<LoginCredentials> answer;
    QStringList askedFor;
    std::optional<LoginCredentials> ask(const QString &componentName, const QString &userName) override
    {
        askedFor << componentName + u'|' + userName;
        return answer;
    }
};
