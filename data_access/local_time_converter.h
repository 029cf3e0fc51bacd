#pragma once
// Local wall-clock times to milliseconds since the epoch, as QDateTime
// reckons its local times, without asking the C library for each value:
// while TZ is unset, glibc reads /etc/localtime again on every local-time
// call. The offsets come from the system zone's own transitions, read once;
// the span between two transitions is kept, so a result of many rows costs
// a few lookups in all. Times within an hour of a change of offset (the
// skipped and the repeated hour) and outside the years 1970 to 2037 are left
// to the caller's QDateTime, which reads them as Qt always has.
#include <QTimeZone>
#include <cstdint>
#include <optional>

namespace vettrel {

class LocalTimeConverter {
public:
    // `local` is a date and time as milliseconds since 1970-01-01 00:00 on
    // the wall clock; none where QDateTime is to reckon it.
    std::optional<std::int64_t> toEpoch(std::int64_t local)
    {
        if (local >= spanStart_ && local < spanEnd_)
            return local - offset_;
        return learnSpanAround(local);
    }

private:
    std::optional<std::int64_t> learnSpanAround(std::int64_t local);

    QTimeZone zone_ = QTimeZone::systemTimeZone();
    bool checked_ = false;  // the C library was asked once whether it agrees
    bool agrees_ = true;
    std::int64_t spanStart_ = 0, spanEnd_ = 0; // wall-clock times where offset_ holds
    std::int64_t offset_ = 0;
    std::int64_t leftStart_ = 0, leftEnd_ = 0; // wall-clock times left to QDateTime
};

} // namespace vettrel
