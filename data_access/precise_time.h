#pragma once
// A date, time or date-time as the engine wrote it, for values Qt's types
// cannot hold exactly: microseconds (QDateTime and QTime stop at the
// millisecond) or a text form the engine would not write back the same.
// The text is what is shown and what a write compares with, so the row is
// found again; `value` (to the millisecond) is what filters and sorting read.
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace vettrel {

struct PreciseTime {
    QVariant value; // QDate, QTime or QDateTime
    QString text;   // the engine's own text of it

    friend bool operator==(const PreciseTime &a, const PreciseTime &b) { return a.text == b.text; }

    // Lets QVariant convert it to its text.
    static void registerMetaType();
};

} // namespace vettrel

Q_DECLARE_METATYPE(vettrel::PreciseTime)

namespace vettrel {

// A timestamp text ("2020-01-15 10:00:00.123456", a zone after it or not)
// whose fraction has more digits than a millisecond keeps.
bool hasSubMillisecondDigits(QStringView text);

} // namespace vettrel
