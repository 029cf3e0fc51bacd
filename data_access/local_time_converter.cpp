#include "data_access/local_time_converter.h"
#include <QDateTime>
#include <algorithm>

namespace vettrel {

namespace {
constexpr std::int64_t kDay = 86400000, kHour = 3600000;
// 1970-01-02 and 2037-12-31 on the wall clock: where time_t and the zone
// file agree on every platform.
constexpr std::int64_t kFirst = kDay, kLast = std::int64_t(24836) * kDay;

QDateTime utc(std::int64_t msecs) { return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC); }
} // namespace

std::optional<std::int64_t> LocalTimeConverter::learnSpanAround(std::int64_t local)
{
    if (!agrees_ || !zone_.isValid() || local < kFirst || local >= kLast
        || (local >= leftStart_ && local < leftEnd_))
        return std::nullopt;
    // The offset at the instant the wall-clock time names, found from a
    // guess: a wall-clock time two offsets disagree on is near a change.
    const std::int64_t guess = std::int64_t(zone_.offsetFromUtc(utc(local))) * 1000;
    const std::int64_t offset = std::int64_t(zone_.offsetFromUtc(utc(local - guess))) * 1000;
    const std::int64_t epoch = local - offset;
    if (offset != std::int64_t(zone_.offsetFromUtc(utc(epoch))) * 1000)
        return std::nullopt;
    if (!checked_) {
        // Asked of localtime, not mktime: mktime would move the guess it
        // starts from, which decides Qt's reading of a repeated hour.
        checked_ = true;
        agrees_ = std::int64_t(QDateTime::fromMSecsSinceEpoch(epoch, Qt::LocalTime).offsetFromUtc()) * 1000 == offset;
        if (!agrees_)
            return std::nullopt;
    }
    // Around a transition at instant T from offset a to b, the wall-clock
    // times from T + min(a, b) to T + max(a, b) are skipped or repeated;
    // an hour more on each side is left to QDateTime as well.
    std::int64_t start = kFirst, end = kLast;
    const QTimeZone::OffsetData before = zone_.previousTransition(utc(epoch + 1));
    if (before.atUtc.isValid()) {
        const std::int64_t at = before.atUtc.toMSecsSinceEpoch();
        const std::int64_t was = std::int64_t(zone_.offsetFromUtc(utc(at - 1))) * 1000;
        start = std::max(start, at + std::max(was, offset) + kHour);
        if (local < start) {
            leftStart_ = at + std::min(was, offset) - kHour;
            leftEnd_ = start;
            return std::nullopt;
        }
    }
    const QTimeZone::OffsetData after = zone_.nextTransition(utc(epoch));
    if (after.atUtc.isValid()) {
        const std::int64_t at = after.atUtc.toMSecsSinceEpoch();
        const std::int64_t next = std::int64_t(after.offsetFromUtc) * 1000;
        end = std::min(end, at + std::min(next, offset) - kHour);
        if (local >= end) {
            leftStart_ = end;
            leftEnd_ = at + std::max(next, offset) + kHour;
            return std::nullopt;
        }
    }
    spanStart_ = start;
    spanEnd_ = end;
    offset_ = offset;
    return epoch;
}

} // namespace vettrel
