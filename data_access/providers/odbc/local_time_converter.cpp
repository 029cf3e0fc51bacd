#include "data_access/providers/odbc/local_time_converter.h"

namespace vettrel {

namespace {
constexpr std::int64_t kDay = LocalTimeConverter::kMsecsPerDay;
// 1970-01-02 and 2037-12-31 on the wall clock: where time_t and the zone
// file agree on every platform.
constexpr std::int64_t kFirst = kDay, kLast = std::int64_t(24836) * kDay;
} // namespace

std::optional<std::int64_t> LocalTimeConverter::toEpoch(std::int64_t local, QDate date, QTime time)
{
    if (local >= spanStart_ && local < spanEnd_)
        return local - offset_;
    const QDateTime wallClock(date, time);
    if (!wallClock.isValid())
        return std::nullopt;
    const std::int64_t epoch = wallClock.toMSecsSinceEpoch();
    if (local >= kFirst && local < kLast)
        learnSpanAround(local, epoch);
    return epoch;
}

void LocalTimeConverter::learnSpanAround(std::int64_t local, std::int64_t epoch)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(epoch, Qt::UTC);
    const std::int64_t offset = local - epoch;
    // The C library and the zone's own data must tell the same offset here.
    if (!zone_.isValid() || std::int64_t(zone_.offsetFromUtc(at)) * 1000 != offset)
        return;
    const QTimeZone::OffsetData before = zone_.previousTransition(at), after = zone_.nextTransition(at);
    std::int64_t start = kFirst, end = kLast;
    if (before.atUtc.isValid())
        start = std::max(start, std::int64_t(before.atUtc.toMSecsSinceEpoch()) + offset + kDay);
    if (after.atUtc.isValid())
        end = std::min(end, std::int64_t(after.atUtc.toMSecsSinceEpoch()) + offset - kDay);
    if (local < start || local >= end)
        return;
    spanStart_ = start;
    spanEnd_ = end;
    offset_ = offset;
}

} // namespace vettrel
