/*
 * Turns field values into text and text back into typed values. A TField stores no value: it reads
 * and writes by its index through the dataset, which picks the stored row or the one being edited.
 * setAsString() parses by the field's type and hands on only what parsed.
 */
#include "data_access/tfield.h"
#include "data_access/tcustomadodataset.h"
#include "data_access/decimal.h"
#include "data_access/refusals.h"
#include "data_access/precise_time.h"
#include <QDateTime>
#include <QRegularExpression>

namespace vettrel {

QString fieldText(const QVariant &value)
{
    if (value.isNull())
        return {};
    // The id of a registered type is not a compile-time constant, so it cannot be a case below.
    if (value.typeId() == qMetaTypeId<Decimal>())
        return value.value<Decimal>().toString();
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: return value.toTime().toString(Qt::ISODateWithMs);
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The shortest digits that read back as the same double: 0.1 gives "0.1".
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default: return value.toString();
    }
}

QString TField::FieldName() const { return dataSet_->fieldName(index_); }
TFieldType TField::DataType() const { return dataSet_->fieldType(index_); }
QVariant TField::Value() const { return dataSet_->fieldValue(index_); }
QString TField::AsString() const { return fieldText(Value()); }
void TField::setValue(const QVariant &value) { dataSet_->setFieldValue(index_, value); }

void TField::setAsString(const QString &text)
{
    // Empty text means null, except in a string field, where it is a value.
    if (text.isEmpty() && DataType() != ftWideString) {
        setValue(QVariant());
        return;
    }
    bool ok = true;
    QVariant v;
    switch (DataType()) {
    case ftInteger: case ftLargeint: v = text.trimmed().toLongLong(&ok); break;
    case ftFloat: v = text.trimmed().toDouble(&ok); break;
    case ftBCD: {
        const auto d = Decimal::fromString(text);
        ok = d.has_value();
        if (ok)
            v = QVariant::fromValue(*d);
        break;
    }
    case ftBoolean: {
        const QString t = text.trimmed().toLower();
        // Any other word is refused, not taken as false.
        ok = t == u"true" || t == u"false" || t == u"1" || t == u"0";
        v = t == u"true" || t == u"1";
        break;
    }
    case ftDate: { const QDate d = QDate::fromString(text.trimmed(), Qt::ISODate); ok = d.isValid(); v = d; break; }
    case ftTime: {
        QTime t = QTime::fromString(text.trimmed(), Qt::ISODateWithMs);
        // A time with its zone after it ("10:20:30+03"): the text keeps the zone.
        static const QRegularExpression zone(QStringLiteral(R"([+-]\d\d(:?\d\d)?$)"));
        // "10:20:30+03" does not parse whole; the tail matches at 8, and the first 8 characters
        // give the time.
        if (const auto m = zone.match(text.trimmed()); !t.isValid() && m.hasMatch()) {
            t = QTime::fromString(text.trimmed().left(m.capturedStart()), Qt::ISODateWithMs);
            if (t.isValid()) {
                // Already a PreciseTime, so the wrapping after the switch passes it by.
                v = QVariant::fromValue(PreciseTime{t, text.trimmed()});
                break;
            }
        }
        ok = t.isValid();
        v = t;
        break;
    }
    case ftDateTime: {
        // The form fieldText() writes is tried first, then ISO.
        QDateTime dt = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
        ok = dt.isValid();
        v = dt;
        break;
    }
    case ftBlob: v = text.toUtf8(); break;
    default: v = text; break;
    }
    // Digits finer than Qt's millisecond are kept in the text the engine gets.
    if (ok && (DataType() == ftTime || DataType() == ftDateTime) && v.typeId() != qMetaTypeId<PreciseTime>()
        && hasSubMillisecondDigits(text))
        v = QVariant::fromValue(PreciseTime{v, text.trimmed()});
    // Thrown before setValue(), so the old value stays.
    if (!ok)
        throw fieldValueError(FieldName(), text);
    setValue(v);
}

} // namespace vettrel
