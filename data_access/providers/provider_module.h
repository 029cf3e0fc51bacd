#pragma once
// What a provider library hands the program that loads it on first use
// (provider_modules.cpp): its own openers, the other engines' left null.
// Each library has one C entry, vettrel_<engine>_provider, returning them.
#include "data_access/providers/providers.h"

namespace vettrel {

struct ProviderOpeners {
    std::unique_ptr<Session> (*openEmbedded)(const OpenRequest &, const QString &instance) = nullptr;
    std::unique_ptr<Session> (*openSqliteFile)(const OpenRequest &) = nullptr;
    std::unique_ptr<Session> (*openPostgreSql)(const OpenRequest &) = nullptr;
    std::unique_ptr<Session> (*openOdbc)(const OpenRequest &) = nullptr;
    std::unique_ptr<Session> (*openSqlServer)(const OpenRequest &) = nullptr;
};

} // namespace vettrel

#define VETTREL_PROVIDER_ENTRY(engine, ...)                                                      \
    extern "C" __attribute__((visibility("default"))) const vettrel::ProviderOpeners *engine()  \
    {                                                                                            \
        static const vettrel::ProviderOpeners openers{__VA_ARGS__};                              \
        return &openers;                                                                         \
    }
