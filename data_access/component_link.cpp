#include "data_access/component_link.h"
#include "data_access/errors.h"

Session &ComponentLink::session(std::unique_ptr<Session> &own) const
{
    if (isLinked())
        return connection_->requireSession();
    if (!hasOwnString())
        throw EDatabaseError(QStringLiteral("Missing Connection or ConnectionString"));
    if (!own)
        own = openSession(ownString_, cmUnknown, std::nullopt);
    return *own;
}
