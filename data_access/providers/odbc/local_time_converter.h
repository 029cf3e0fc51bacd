#pragma once
// Local wall-clock times to milliseconds since the epoch, as QDateTime
// reckons its local times, without asking the C library for each value
// (each ask checks the zone file on disk): the zone's offset is kept for
// the span between two of its transitions. Times within a day of a
// transition, and outside the years the C library's clock covers the same
// way everywhere, are reckoned by QDateTime itself.
#include <QDateTime>
#include <QTimeZone>
#include <cstdint>
#include <optional>

namespace vettrel {

class LocalTimeConverter {
public:
    // A wall-clock day in the milliseconds `local` counts.
    static constexpr std::int64_t kMsecsPerDay = 86400000;

    // `local` is date and time as milliseconds since 1970-01-01 00:00 on the
    // wall clock; none when the local clock skipped that time (a change to
    // summer time).
    std::optional<std::int64_t> toEpoch(std::int64_t local, QDate date, QTime time);

private:
    void learnSpanAround(std::int64_t local, std::int64_t epoch);

    QTimeZone zone_ = QTimeZone::systemTimeZone();
    std::int64_t spanStart_ = 0, spanEnd_ = 0; // wall-clock times where offset_ holds
    std::int64_t offset_ = 0;
};

} // namespace vettrel
