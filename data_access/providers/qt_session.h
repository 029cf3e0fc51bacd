#pragma once
// What every provider's session shares: a uniquely named Qt connection,
// errors turned into EOleException without the password, quoting, queries.
#include "data_access/connection_string.h"
#include "data_access/errors.h"
#include "data_access/providers/session.h"
#include <QSqlError>
#include <functional>

namespace vettrel {


// How an engine quotes one identifier.
enum class QuoteStyle { Double, Brackets, Backtick };

// Each part of a schema-qualified name quoted; a part already written in
// [..] or ".." is taken as one part and quoted again in the engine's style.
QString quoteQualifiedName(const QString &name, QuoteStyle style);
QString quoteIdentifier(const QString &part, QuoteStyle style);
// The parts of a qualified name as identifiers, their quotes undone.
QStringList qualifiedNameParts(const QString &name);

// A Qt SQL failure as a provider refusal: the database's text (or the
// driver's), or a text of its own when that one repeats the secret.
EOleException sqlFailure(const QSqlError &error, const QString &source, const QString &secret);

// A connection name no other connection of the process uses.
QString uniqueConnectionName(const QString &provider);

// Whether a connection string asks to keep its password when read back.
QString reportedConnectionString(const QString &given);

struct SessionSetup {
    Engine engine = Engine::SQLite;
    QString provider;         // "SQLite", "PostgreSQL", ... for error sources
    QString connectionString; // as given to openSession
    bool readOnly = false;
    TConnectMode mode = cmUnknown;
    QuoteStyle quoting = QuoteStyle::Double;
    bool streams = true;      // forward-only queries stream rows
    QString secret;           // the password, never shown in an error
};

class QtSession : public Session {
public:
    // Takes an open database; the session owns it from now on.
    QtSession(QSqlDatabase db, SessionSetup setup);
    ~QtSession() override;

    QSqlDatabase database() const override;
    Engine engine() const override { return setup_.engine; }
    bool isReadOnly() const override { return setup_.readOnly; }
    TConnectMode mode() const override { return setup_.mode; }
    QString connectionString() const override { return reported_; }
    QString providerName() const override;
    QString catalogName() const override;
    QString quoteColumnName(const QString &name) const override { return quoteIdentifier(name, setup_.quoting); }
    QString quoteTableName(const QString &name) const override;
    QSqlQuery newQuery(bool exactDecimals, bool forwardOnly) const override;
    bool streamsForwardOnly() const override { return setup_.streams; }
    void close() override;
    QList<ColumnDescription> describeColumns(const QSqlQuery &query, bool exactDecimals) const override;

    // Runs a statement of the provider's own (a pragma, a setting); throws on failure.
    void execOwn(const QString &sql) const;

protected:
    const SessionSetup &setup() const { return setup_; }
    // The Qt connection, invalid once closed; never throws.
    const QSqlDatabase &qtDatabase() const { return db_; }
    [[noreturn]] void fail(const QSqlError &error) const;
    // What an engine adds to a column the Qt driver described: exact
    // decimals typed ftBCD with their scale (ftFloat under doubles follows),
    // declared types the driver does not know.
    virtual void adjustColumn(ColumnDescription &column, const QSqlField &field, int index,
                              const QSqlQuery &query) const;

private:
    QSqlDatabase db_;
    QString name_;
    SessionSetup setup_;
    QString reported_;
};

// What Qt's own type of a value means as a field type.
TFieldType fieldTypeOf(QMetaType type);
// The decimal places a Qt driver reports for a numeric column; -1 when it tells none.
int reportedScale(const QSqlField &field);

// Opens a prepared QSqlDatabase (with `open` when the engine has its own
// way to wait for the connect); on failure removes it and throws the driver's text.
void openOrThrow(QSqlDatabase &db, const QString &source, const QString &secret,
                 const std::function<bool()> &open = {});
// Removes a database that failed to open and throws the driver's text.
[[noreturn]] void throwOpenFailure(QSqlDatabase &db, const QString &source, const QString &secret);

} // namespace vettrel
