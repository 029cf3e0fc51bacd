/*
 * Registers a precise time's conversion to its text once per process, and tells whether a
 * timestamp's fraction goes beyond milliseconds.
 */
#include "data_access/precise_time.h"

namespace vettrel {

void PreciseTime::registerMetaType()
{
    static const bool done = [] {
        QMetaType::registerConverter<PreciseTime, QString>([](const PreciseTime &t) { return t.text; });
        return true;
    }();
    (void)done;
}

bool hasSubMillisecondDigits(QStringView text)
{
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0)
        return false;
    // The digits end at a zone: in 10:00:00.1234+02 only the 4 is examined.
    qsizetype end = dot + 1;
    while (end < text.size() && text[end].isDigit())
        ++end;
    // Trailing zeros add no precision: .120000 is a millisecond value.
    for (qsizetype i = dot + 4; i < end; ++i)
        if (text[i] != u'0')
            return true;
    return false;
}

} // namespace vettrel
