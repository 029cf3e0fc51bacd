#include "data_access/providers/session.h"
#include "data_access/decimal.h"
#include "data_access/precise_time.h"

QVariant Session::bindable(const QVariant &v) const
{
    if (v.typeId() == qMetaTypeId<Decimal>())
        return v.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v.value<Decimal>().toString());
    if (v.typeId() == qMetaTypeId<PreciseTime>())
        return v.value<PreciseTime>().text;
    // A value holding a null text or blob is an empty one: Qt's drivers would bind it as NULL.
    if (!v.isNull() && v.typeId() == QMetaType::QString && v.toString().isNull())
        return QStringLiteral("");
    if (!v.isNull() && v.typeId() == QMetaType::QByteArray && v.toByteArray().isNull())
        return QByteArray("", 0);
    return v;
}

EOleException noStatementFailure(const QString &source)
{
    return EOleException(QStringLiteral("The command text holds no statement."), source);
}
