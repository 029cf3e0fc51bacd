/*
 * Turns values into the cells a filter clause tests, in two ways. A QVariant is sorted by its type
 * into a FilterCell at once, while UTF-8 text is wrapped as bytes and decoded only when a test
 * asks for it. Text in either kind is borrowed, from the variant, the scratch string, the caller's
 * bytes or the decoder's buffer, so a cell must be tested before its source changes.
 */
#include "data_access/filter/filter_cell.h"

#include <QStringDecoder>
#include <limits>

namespace vettrel {

namespace filter {

FilterCell filterCellOf(const QVariant &v, QString &scratch)
{
    if (!v.isValid() || v.isNull())
        return FilterCell::null();
    switch (v.typeId()) {
    case QMetaType::Bool: return FilterCell::ofBoolean(v.toBool());
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::Long: case QMetaType::ULong:
        return FilterCell::ofInteger(v.toLongLong());
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // Values above 2^63-1 do not fit the signed integer, so they go on as doubles and lose
        // exactness: 9223372036854775809 becomes 9223372036854775808.
        if (u <= qulonglong(std::numeric_limits<qint64>::max()))
            return FilterCell::ofInteger(qint64(u));
        return FilterCell::ofReal(double(u));
    }
    case QMetaType::Double: case QMetaType::Float: return FilterCell::ofReal(v.toDouble());
    // The view points into the variant's own string, so `v` must outlive the cell.
    case QMetaType::QString: return FilterCell::ofText(*static_cast<const QString *>(v.constData()));
    // Qt 6 no longer calls an invalid date null; the filter does.
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isValid() ? FilterCell::ofDate(d) : FilterCell::null();
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? FilterCell::ofDateTime(dt) : FilterCell::null();
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        return t.isValid() ? FilterCell::ofTime(t) : FilterCell::null();
    }
    case QMetaType::QByteArray: scratch = QString::fromUtf8(v.toByteArray()); break;
    default:
        // A type with no text form counts as null.
        if (!v.canConvert<QString>())
            return FilterCell::null();
        scratch = v.toString();
        break;
    }
    return FilterCell::ofText(scratch);
}

FilterCell FilterUtf8Decoder::cell(QByteArrayView utf8)
{
    FilterCell c;
    c.type = FilterCell::Type::Text;
    c.utf8 = utf8;
    c.decoder = this;
    return c;
}

QStringView FilterUtf8Decoder::decode(QByteArrayView utf8)
{
    // UTF-8 never takes more UTF-16 code units than it has bytes.
    if (buffer_.size() < utf8.size())
        buffer_.resize(utf8.size());
    // Stateless: a sequence cut short at the end reads as U+FFFD, as in
    // QString::fromUtf8, not as nothing.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The buffer may be longer than this text, left grown by an earlier one, so the view ends
    // where the decoder stopped writing.
    const QChar *end = decoder.appendToBuffer(buffer_.data(), utf8);
    return QStringView(buffer_.constData(), end - buffer_.constData());
}

} // namespace filter

} // namespace vettrel
