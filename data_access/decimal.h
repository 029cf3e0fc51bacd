#pragma once
// An exact fixed-point number, as decimal and numeric columns hold them while
// EnableBCD is on: a 128-bit mantissa and a decimal scale for every value of
// up to 38 digits (SQL Server's whole range), and a digit string beyond that,
// up to PostgreSQL numeric's own limits.
#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <optional>

namespace vettrel {

class Decimal {
public:
    // Digits the compact form holds.
    static constexpr int MaxDigits = 38;
    // PostgreSQL numeric's limits: digits after the point, and before it.
    static constexpr int MaxScale = 16383;
    static constexpr int MaxWholeDigits = 131072;

    Decimal() = default;
    // 0 <= scale <= MaxScale.
    Decimal(__int128 mantissa, int scale);

    // Reads "-123.4500", "1e3", "+.5"; nullopt for anything that is not an
    // exact decimal within the limits above.
    static std::optional<Decimal> fromString(QStringView text);

    // Whether the value is held as mantissa() × 10^-scale(); mantissa() is
    // 0 for the other values.
    bool isCompact() const { return digits_.isEmpty(); }
    __int128 mantissa() const { return mantissa_; }
    int scale() const { return scale_; }

    // The same value with exactly `scale` digits after the point; nullopt
    // when that would drop non-zero digits or leave the limits.
    std::optional<Decimal> rescaled(int scale) const;
    // The value at `scale` digits after the point, rounded half away from
    // zero where digits go (as SQL Server stores into a narrower column) or
    // padded with zeros; nullopt outside the limits.
    std::optional<Decimal> rounded(int scale) const;

    // Exact text with every digit of the scale kept: "12.30", "-0.05".
    QString toString() const;
    // The double nearest the value (an infinity beyond the doubles' range).
    double toDouble() const;

    // Equal values compare equal whatever their scales.
    friend bool operator==(const Decimal &a, const Decimal &b);
    friend bool operator!=(const Decimal &a, const Decimal &b) { return !(a == b); }
    friend bool operator<(const Decimal &a, const Decimal &b);

    // Lets QVariant convert a Decimal to text and to double.
    static void registerMetaType();

private:
    // |value| × 10^scale as decimal digits without leading zeros ("" for 0).
    QByteArray magnitude() const;
    bool negative() const { return isCompact() ? mantissa_ < 0 : negative_; }
    static std::optional<Decimal> fromMagnitude(bool negative, QByteArray digits, qint64 scale);
    friend int compare(const Decimal &a, const Decimal &b);

    __int128 mantissa_ = 0;
    int scale_ = 0;
    bool negative_ = false; // the sign of a value held as digits_
    QByteArray digits_;     // magnitude() of a value beyond the compact form
};

} // namespace vettrel

Q_DECLARE_METATYPE(vettrel::Decimal)
