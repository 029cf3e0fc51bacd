#pragma once
// The program's providers are libraries of their own, loaded when a
// connection first asks for their engine: the engines' C libraries (libpq,
// unixODBC, SQLite) are not mapped before. The tests link them instead.
#include "data_access/providers/provider_module.h"

namespace vettrel {

// Loads the provider library at `path` and returns what its `entry` hands
// over. A library that is missing or does not load (an engine library of
// its own missing) is refused with an EOleException naming `provider`.
const ProviderOpeners &loadProviderModule(const QString &path, const char *entry, const QString &provider);

// Where the program's provider libraries are: beside the program as built,
// or the installed library folder.
QString providerModuleFolder();

} // namespace vettrel
