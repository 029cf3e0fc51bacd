/*
 * Chooses between the linked connection's session and one the caller owns; with neither a link nor
 * a string it throws.
 */
#include "data_access/component_link.h"
#include "data_access/providers/open_session.h"
#include "data_access/refusals.h"
#include "data_access/statement_trace.h"

namespace vettrel {

Session &ComponentLink::session(std::unique_ptr<Session> &own, const QString &component) const
{
    if (isLinked()) {
        Session &shared = connection_->requireSession();
        connection_->readRestOfCursors();
        return shared;
    }
    if (!hasOwnString())
        throw missingLinkError();
    // Once opened, `own` is reused, so the caller must empty it for a changed string to take
    // effect.
    if (!own)
        own = openTracedSession(component, ownString_, cmUnknown, std::nullopt);
    return *own;
}

} // namespace vettrel
