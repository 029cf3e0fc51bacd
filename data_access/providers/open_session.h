#pragma once
// Where a component gets its session: the provider named by the connection
// string opens it (providers/<engine>/).
#include "data_access/providers/session.h"

namespace vettrel {

// Opens a session from a connection string; the provider is chosen by its
// Provider key. Every refusal (unknown provider, unreadable string, server
// unreachable, login refused, unknown catalog) is an EOleException carrying
// the driver's own text and never the password.
std::unique_ptr<Session> openSession(const QString &connectionString, TConnectMode mode,
                                     const std::optional<LoginCredentials> &login);

// openSession for `component`, traced as a connect: the text is the string
// without its password, the failure the provider's own reason.
std::unique_ptr<Session> openTracedSession(const QString &component, const QString &connectionString,
                                           TConnectMode mode, const std::optional<LoginCredentials> &login);

} // namespace vettrel
