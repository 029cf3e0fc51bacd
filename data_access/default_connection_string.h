#pragma once
#include <QString>

// The string the connection and the table start with; its host is the build's
// VETTREL_SQLSERVER_HOST setting.
QString defaultConnectionString();
