#include "data_access/tfield.h"
#include "data_access/tcustomadodataset.h"
#include "data_access/decimal.h"
#include "data_access/refusals.h"
#include "data_access/precise_time.h"
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace vettrel {

QString fieldText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == qMetaTypeId<Decimal>())
        return value.value<Decimal>().toString();
    // Fractional seconds only where the value has them, so the text typed
    // back is the value shown; doubles as PostgreSQL writes its specials.
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (std::isnan(d))
            return QStringLiteral("NaN");
        if (std::isinf(d))
            return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
        if (d == 0 && std::signbit(d))
            return QStringLiteral("-0");
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    default: return value.toString();
    }
}

namespace {
// "Infinity", "-Infinity" and "NaN" as PostgreSQL writes them, any case, and "inf".
double typedDouble(const QString &text, bool &ok)
{
    QStringView t(text);
    const bool negative = t.startsWith(u'-');
    if (negative || t.startsWith(u'+'))
        t = t.sliced(1);
    if (t.compare(u"infinity", Qt::CaseInsensitive) == 0 || t.compare(u"inf", Qt::CaseInsensitive) == 0) {
        ok = true;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (t.compare(u"nan", Qt::CaseInsensitive) == 0) {
        ok = true;
        return std::numeric_limits<double>::quiet_NaN();
    }
    return text.toDouble(&ok);
}

// Qt's years before Christ are negative (44 BC is -44, there is no year 0).
QDate beforeChrist(QDate d) { return QDate(-d.year(), d.month(), d.day()); }

// A date as shown: ISO, or with " BC" after it as PostgreSQL writes it
// (kept as the text, which is what the engine gets).
QVariant typedDate(const QString &text, bool &ok)
{
    const bool bc = text.endsWith(QLatin1String(" BC"), Qt::CaseInsensitive);
    const QString iso = bc ? text.chopped(3).trimmed() : text;
    static const QRegularExpression form(QStringLiteral(R"(^\d{4,}-\d\d-\d\d$)"));
    const QDate d = form.match(iso).hasMatch() ? QDate::fromString(iso, Qt::ISODate) : QDate();
    ok = d.isValid();
    if (!ok || !bc)
        return d;
    return QVariant::fromValue(PreciseTime{beforeChrist(d), text});
}

// A date-time as shown: "yyyy-MM-dd HH:mm:ss[.fraction]", a T for the
// space, " BC" after it.
QVariant typedDateTime(const QString &text, bool &ok)
{
    const bool bc = text.endsWith(QLatin1String(" BC"), Qt::CaseInsensitive);
    const QString shown = bc ? text.chopped(3).trimmed() : text;
    QDateTime dt = QDateTime::fromString(shown, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(shown, Qt::ISODateWithMs);
    ok = dt.isValid();
    if (!ok || !bc)
        return dt;
    dt.setDate(beforeChrist(dt.date()));
    return QVariant::fromValue(PreciseTime{dt, text});
}
} // namespace

QString TField::FieldName() const { return dataSet_->fieldName(index_); }
TFieldType TField::DataType() const { return dataSet_->fieldType(index_); }
QVariant TField::Value() const { return dataSet_->fieldValue(index_); }
QString TField::AsString() const { return fieldText(Value()); }
void TField::setValue(const QVariant &value) { dataSet_->setFieldValue(index_, value); }

void TField::setAsString(const QString &text)
{
    if (text.isEmpty() && DataType() != ftWideString) {
        setValue(QVariant());
        return;
    }
    bool ok = true;
    QVariant v;
    switch (DataType()) {
    case ftInteger: case ftLargeint: v = text.trimmed().toLongLong(&ok); break;
    case ftFloat: v = typedDouble(text.trimmed(), ok); break;
    case ftBCD: {
        const auto d = Decimal::fromString(text);
        ok = d.has_value();
        if (ok)
            v = QVariant::fromValue(*d);
        break;
    }
    case ftBoolean: {
        const QString t = text.trimmed().toLower();
        ok = t == u"true" || t == u"false" || t == u"1" || t == u"0";
        v = t == u"true" || t == u"1";
        break;
    }
    case ftDate: v = typedDate(text.trimmed(), ok); break;
    case ftTime: {
        if (text.trimmed() == u"24:00:00") { // PostgreSQL's end of the day, past any QTime
            v = QVariant::fromValue(PreciseTime{QTime(23, 59, 59, 999), text.trimmed()});
            break;
        }
        QTime t = QTime::fromString(text.trimmed(), Qt::ISODateWithMs);
        // A time with its zone after it ("10:20:30+03"): the text keeps the zone.
        static const QRegularExpression zone(QStringLiteral(R"([+-]\d\d(:?\d\d)?$)"));
        if (const auto m = zone.match(text.trimmed()); !t.isValid() && m.hasMatch()) {
            t = QTime::fromString(text.trimmed().left(m.capturedStart()), Qt::ISODateWithMs);
            if (t.isValid()) {
                v = QVariant::fromValue(PreciseTime{t, text.trimmed()});
                break;
            }
        }
        ok = t.isValid();
        v = t;
        break;
    }
    case ftDateTime: v = typedDateTime(text.trimmed(), ok); break;
    case ftBlob: v = text.toUtf8(); break;
    default: v = text; break;
    }
    // Digits finer than Qt's millisecond are kept in the text the engine gets.
    if (ok && (DataType() == ftTime || DataType() == ftDateTime) && v.typeId() != qMetaTypeId<PreciseTime>()
        && hasSubMillisecondDigits(text))
        v = QVariant::fromValue(PreciseTime{v, text.trimmed()});
    if (!ok)
        throw fieldValueError(FieldName(), text);
    setValue(v);
}

} // namespace vettrel
