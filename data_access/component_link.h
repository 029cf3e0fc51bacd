#pragma once
// The two exclusive link properties of a command or dataset: a reference to
// the shared connection, or a connection string of its own.
#include "data_access/tadoconnection.h"
#include <QPointer>
#include <QString>
#include <memory>

namespace vettrel {

class ComponentLink {
public:
    TADOConnection *connection() const { return connection_; }
    const QString &ownString() const { return ownString_; }
    bool isLinked() const { return connection_ && ownString_.isEmpty(); }
    bool hasOwnString() const { return !ownString_.isEmpty(); }

    // Both return whether anything changed.
    bool setConnection(TADOConnection *connection)
    {
        if (connection == connection_)
            return false;
        connection_ = connection;
        ownString_.clear();
        return true;
    }
    bool setOwnString(const QString &text)
    {
        if (text == ownString_)
            return false;
        connection_ = nullptr;
        ownString_ = text;
        return true;
    }

    // The session a run goes to: the shared one, opened first when closed,
    // or `own`, opened for `component` from the own string when it is empty.
    // Unlinked fails.
    Session &session(std::unique_ptr<Session> &own, const QString &component) const;

private:
    QPointer<TADOConnection> connection_;
    QString ownString_;
};

} // namespace vettrel
