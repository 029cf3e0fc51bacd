#pragma once
#include <QString>

namespace vettrel {

// The string the connection and the table start with; its host is the build's
// VETTREL_SQLSERVER_HOST setting.
QString defaultConnectionString();

} // namespace vettrel
