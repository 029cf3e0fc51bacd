#include "data_access/tadoconnection.h"
#include "data_access/providers/open_session.h"
#include "data_access/connection_string.h"
#include "data_access/default_connection_string.h"
#include "data_access/refusals.h"
#include "data_access/login_prompt.h"
#include "data_access/statement_trace.h"
#include <algorithm>

namespace vettrel {

namespace {
// The value of one key, for the properties that mirror a key; an unreadable
// string has none (the provider reports it at connect).
QString keyValue(const QString &connectionString, const QString &key)
{
    try {
        return ConnectionString::parse(connectionString).value(key);
    } catch (const EOleException &) {
        return {};
    }
}
}

TADOConnection::TADOConnection(QObject *parent)
    : QObject(parent), connectionString_(defaultConnectionString()), connectWith_(connectionString_)
{
}

TADOConnection::~TADOConnection()
{
    disconnect();
    announceClosing(); // also whatever reads on a session already gone
}

QString TADOConnection::Provider() const
{
    return keyValue(connectionString_, QStringLiteral("Provider"));
}

void TADOConnection::setConnectionString(const QString &text)
{
    if (text == ConnectionString())
        return;
    if (Connected())
        throw objectOpenError();
    connectionString_ = text;
    connectWith_ = text;
}

void TADOConnection::setMode(TConnectMode mode)
{
    if (mode == mode_)
        return;
    if (Connected())
        throw objectOpenError();
    mode_ = mode;
}

void TADOConnection::setConnected(bool on)
{
    if (on == Connected())
        return;
    if (on)
        connect();
    else
        disconnect();
}

void TADOConnection::connect()
{
    std::optional<LoginCredentials> login;
    if (loginPrompt_) {
        LoginPrompter *prompter = loginPrompter();
        if (prompter)
            login = prompter->ask(Name(), keyValue(connectWith_, QStringLiteral("User ID")));
        if (!login)
            throw loginCancelledError(Name());
    }
    // The reported string may have lost its password; connecting again
    // (after the auto-disconnect, say) uses the text as written.
    std::unique_ptr<Session> fresh = openTracedSession(Name(), connectWith_, mode_, login);
    // A lost session goes only once its successor is open, so a failed
    // attempt leaves what the linked datasets had read on screen.
    disconnect();
    session_ = std::move(fresh);
    session_->watchTransactionEnd([this] { emit transactionEnded(); });
    connectionString_ = session_->connectionString();
    emit connectedChanged(true);
}

void TADOConnection::disconnect()
{
    if (!session_ || disconnecting_)
        return;
    disconnecting_ = true;
    announceClosing();
    emit aboutToDisconnect();
    session_->close();
    session_.reset();
    disconnecting_ = false;
    emit connectedChanged(false);
}

Session &TADOConnection::requireSession()
{
    if (!Connected())
        connect();
    return *session_;
}

void TADOConnection::setKeepConnection(bool on)
{
    if (on == keepConnection_)
        return;
    keepConnection_ = on;
    checkAutoDisconnect();
}

TADOConnection::Use::Use(TADOConnection *connection, std::function<void()> readRest, std::function<void()> closing)
    : connection_(connection)
{
    if (connection)
        connection->uses_.append({this, std::move(readRest), std::move(closing)});
}

TADOConnection::Use::~Use()
{
    TADOConnection *connection = connection_;
    leave();
    if (connection)
        connection->checkAutoDisconnect();
}

void TADOConnection::Use::leave()
{
    if (connection_)
        connection_->uses_.removeIf([this](const UseEntry &e) { return e.use == this; });
    connection_ = nullptr;
}

bool TADOConnection::isUsedBy(const Use *use) const
{
    return std::any_of(uses_.begin(), uses_.end(), [use](const UseEntry &e) { return e.use == use; });
}

void TADOConnection::checkAutoDisconnect()
{
    // Closing would roll back a transaction the user began and has not ended.
    if (keepConnection_ || !session_ || disconnecting_ || !uses_.isEmpty() || session_->inTransaction())
        return;
    disconnect();
}

// A use may end while another is told (a dataset closing): each is asked
// only while it lasts.
void TADOConnection::readRestOfCursors()
{
    const QList<UseEntry> uses = uses_;
    for (const UseEntry &e : uses)
        if (e.readRest && isUsedBy(e.use))
            e.readRest();
}

void TADOConnection::announceClosing()
{
    const QList<UseEntry> uses = uses_;
    for (const UseEntry &e : uses)
        if (e.closing && isUsedBy(e.use))
            e.closing();
}

} // namespace vettrel
