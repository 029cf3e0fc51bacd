#pragma once
// One open database connection made by a provider from a connection string.
// The components hold sessions; the providers make them (open_session.h).
#include "data_access/enums.h"
#include "data_access/login_prompt.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <memory>
#include <optional>

enum class Engine { SQLite, PostgreSQL, Odbc };

class Session {
public:
    virtual ~Session() = default;

    // The open Qt connection; its name is unique to this session.
    virtual QSqlDatabase database() const = 0;
    virtual Engine engine() const = 0;
    virtual bool isReadOnly() const = 0;

    // The connection string as the connection reports it after connecting:
    // without the password when Persist Security Info is False.
    virtual QString connectionString() const = 0;

    // A table name quoted as an identifier, a schema-qualified one part by part.
    virtual QString quoteTableName(const QString &name) const = 0;

    // Makes a query on this session ready to run: precision policy (exact
    // decimals or doubles), forward-only for streamed reads.
    virtual QSqlQuery newQuery(bool exactDecimals, bool forwardOnly) const = 0;

    // Whether a forward-only query streams rows (true) or loads them all.
    virtual bool streamsForwardOnly() const = 0;

    // Closes the connection; further use fails. Idempotent.
    virtual void close() = 0;
};

// Opens a session from a connection string; the provider is chosen by its
// Provider key. Every refusal (unknown provider, unreadable string, server
// unreachable, login refused, unknown catalog) is an EOleException carrying
// the driver's own text and never the password.
std::unique_ptr<Session> openSession(const QString &connectionString, TConnectMode mode,
                                     const std::optional<LoginCredentials> &login);
