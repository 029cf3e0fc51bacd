// The value readers of data_access/value_text.h against slow, obvious
// references: a regular expression for the form, Qt's QDate and QTime for
// the calendar and the clock, Decimal for exact decimals, strtod (in the C
// locale a fuzzer runs in) for doubles. Every input is
// read as bytes (the cursors) and as UTF-16 (the filter); both must agree.
#include "data_access/decimal.h"
#include "data_access/value_text.h"
#include "tests/fuzz/fuzz_input.h"
#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <cerrno>
#include <cmath>
#include <cstdlib>

using namespace vettrel;
using namespace vettrel::value_text;

namespace {

template <class C>
struct Read {
    bool date = false, clock = false, zone = false, decimal = false;
    std::int64_t julian = 0, msecs = 0, mantissa = 0;
    int zoneSeconds = 0, scale = 0;
};

template <class C>
Read<C> readAll(const C *p, std::size_t n, int wantScale)
{
    Read<C> r;
    Cursor<C> c = cursor(p, n);
    r.date = readIsoDate(c, r.julian) && c.atEnd();
    c = cursor(p, n);
    Clock clock;
    r.clock = readMillisecondClock(c, clock) && c.atEnd();
    r.msecs = clock.msecsOfDay();
    c = cursor(p, n);
    r.zone = readZone(c, r.zoneSeconds) && c.atEnd();
    r.decimal = readDecimalMantissa(p, n, wantScale, r.mantissa, r.scale);
    return r;
}

QRegularExpression exact(const char *pattern)
{
    return QRegularExpression(QStringLiteral("\\A(?:%1)\\z").arg(QLatin1String(pattern)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    const int wantScale = size > 0 ? int(data[size - 1] % 24) - 2 : -1; // -2 and -1: as written
    const QByteArray bytes = text.toUtf8();
    const Read<char> b = readAll(bytes.constData(), std::size_t(bytes.size()), wantScale < 0 ? -1 : wantScale);
    const Read<QChar> w = readAll(text.constData(), std::size_t(text.size()), wantScale < 0 ? -1 : wantScale);

    // Dates: four, two and two ASCII digits, a day Qt's calendar has.
    static const QRegularExpression dateForm = exact("([0-9]{4})-([0-9]{2})-([0-9]{2})");
    const auto d = dateForm.match(text);
    const QDate qd = d.hasMatch() ? QDate(d.captured(1).toInt(), d.captured(2).toInt(), d.captured(3).toInt()) : QDate();
    FUZZ_CHECK(w.date == qd.isValid() && b.date == w.date);
    if (w.date)
        FUZZ_CHECK(w.julian == qd.toJulianDay() && b.julian == w.julian);

    // Times: hh:mm:ss with a fraction of one to three digits or none.
    static const QRegularExpression clockForm = exact("([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]{1,3}))?");
    const auto t = clockForm.match(text);
    QTime qt;
    if (t.hasMatch()) {
        const QString ms = t.captured(4);
        qt = QTime(t.captured(1).toInt(), t.captured(2).toInt(), t.captured(3).toInt(),
                   ms.isEmpty() ? 0 : (ms + QStringLiteral("00")).left(3).toInt());
    }
    FUZZ_CHECK(w.clock == qt.isValid() && b.clock == w.clock);
    if (w.clock)
        FUZZ_CHECK(w.msecs == qt.msecsSinceStartOfDay() && b.msecs == w.msecs);

    // Zones: +hh, +hh:mm, +hh:mm:ss, or with a minus.
    static const QRegularExpression zoneForm = exact("([+-])([0-9]{2})(?::([0-9]{2})(?::([0-9]{2}))?)?");
    const auto z = zoneForm.match(text);
    FUZZ_CHECK(w.zone == z.hasMatch() && b.zone == w.zone);
    if (w.zone)
        FUZZ_CHECK(w.zoneSeconds == (z.captured(1) == u"-" ? -1 : 1)
                           * (z.captured(2).toInt() * 3600 + z.captured(3).toInt() * 60 + z.captured(4).toInt())
                   && b.zoneSeconds == w.zoneSeconds);

    // Decimals: what the fast reader takes is Decimal's value of the text,
    // at the scale asked for; a plain decimal of few digits it must take.
    FUZZ_CHECK(b.decimal == w.decimal || text.contains(QRegularExpression(QStringLiteral("[^\\x00-\\x7f]"))));
    if (w.decimal) {
        const auto ref = Decimal::fromString(text);
        FUZZ_CHECK(ref.has_value());
        FUZZ_CHECK(*ref == Decimal(w.mantissa, w.scale));
        FUZZ_CHECK(wantScale < 0 || w.scale == wantScale);
    }
    static const QRegularExpression plain = exact("[ \\t\\n\\r]*[+-]?0*([0-9]{0,9})(\\.[0-9]{0,9})?[ \\t\\n\\r]*");
    if (const auto m = plain.match(text); m.hasMatch() && (m.capturedLength(1) > 0 || m.capturedLength(2) > 1)
        && wantScale < 0)
        FUZZ_CHECK(w.decimal && b.decimal);

    // Doubles: what readDouble takes, strtod reads whole as the same value;
    // past the range, finite stays finite when asked.
    for (const bool finite : {false, true}) {
        double v = 0;
        if (!readDouble(bytes.constData(), std::size_t(bytes.size()), v, finite))
            continue;
        FUZZ_CHECK(bytes.indexOf('\0') < 0);
        char *end = nullptr;
        errno = 0;
        const double ref = std::strtod(bytes.constData(), &end);
        FUZZ_CHECK(end == bytes.constData() + bytes.size());
        if (std::isnan(ref))
            FUZZ_CHECK(std::isnan(v));
        else if (errno == ERANGE && std::isinf(ref))
            FUZZ_CHECK(finite && std::fabs(v) == std::numeric_limits<double>::max() && std::signbit(v) == std::signbit(ref));
        else if (errno == ERANGE) // a subnormal, or past the smallest one
            FUZZ_CHECK(v == ref || (finite && v == 0));
        else
            FUZZ_CHECK(v == ref);
    }
    return 0;
}
