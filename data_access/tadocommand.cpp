#include "data_access/tadocommand.h"
#include "data_access/statement_trace.h"
#include "data_access/tadoconnection.h"
#include "data_access/refusals.h"

namespace vettrel {

TADOCommand::TADOCommand(QObject *parent) : QObject(parent), commandText_(QStringLiteral("select * from Nalog")) {}

TADOCommand::~TADOCommand()
{
    dropPrivateSession();
}

void TADOCommand::watch(TADOConnection *connection)
{
    // At most one connection is watched; without this a former connection's closing would still
    // reset the runner.
    QObject::disconnect(linkWatch_);
    if (connection)
        linkWatch_ = QObject::connect(connection, &TADOConnection::aboutToDisconnect, this, [this] { runner_.reset(); });
}

void TADOCommand::setConnection(TADOConnection *connection)
{
    if (!link_.setConnection(connection))
        return;
    dropPrivateSession();
    watch(connection);
}

void TADOCommand::setConnectionString(const QString &text)
{
    if (!link_.setOwnString(text))
        return;
    watch(nullptr);
    dropPrivateSession();
}

void TADOCommand::setCommandText(const QString &text)
{
    // Setting the same text again keeps the runner and whatever it has prepared.
    if (text != commandText_)
        runner_.reset();
    commandText_ = text;
}

void TADOCommand::setPrepared(bool on)
{
    prepared_ = on;
    if (!on)
        runner_.reset();
}

void TADOCommand::dropPrivateSession()
{
    // The runner goes first, so that nothing of it still refers to the session when that closes.
    runner_.reset();
    if (private_)
        private_->close();
    private_.reset();
}

int TADOCommand::Execute()
{
    // A run on the shared connection uses it until it ends, failed or not.
    const TADOConnection::Use running(link_.isLinked() ? link_.connection() : nullptr);
    if (private_ && private_->isBroken())
        dropPrivateSession(); // its server went away: connect afresh
    Session *session = &link_.session(private_, Name());
    if (commandText_.isEmpty())
        throw missingPropertyError(Name(), QStringLiteral("CommandText"));
    int affected = -1;
    {
        const auto q = runner_.run(*session, commandText_, parameters_, {paramCheck_, prepared_, true, false}, Name());
        affected = q->isSelect() ? -1 : q->numRowsAffected();
        q->finish();
    }
    // Its result let go (QPSQL reads a streamed one to its end then), the
    // client library knows whether the text began or ended a transaction.
    StatementTrace::noteTransaction(*session, Name());
    return affected;
}

} // namespace vettrel
