#pragma once
// An exact fixed-point number: a 128-bit mantissa and a decimal scale, as
// decimal and numeric columns hold them while EnableBCD is on.
#include <QMetaType>
#include <QString>
#include <optional>

class Decimal {
public:
    static constexpr int MaxDigits = 38;

    Decimal() = default;
    Decimal(__int128 mantissa, int scale) : mantissa_(mantissa), scale_(scale) {}

    // Reads "-123.4500", "1e3", "+.5"; nullopt for anything that is not an
    // exact decimal of at most MaxDigits digits.
    static std::optional<Decimal> fromString(QStringView text);

    __int128 mantissa() const { return mantissa_; }
    int scale() const { return scale_; }

    // The same value with exactly `scale` digits after the point; nullopt
    // when that would drop non-zero digits or overflow.
    std::optional<Decimal> rescaled(int scale) const;

    // The value at `scale` digits after the point, rounded half away from
    // zero where digits go (as SQL Server stores into a narrower column);
    // nullopt on overflow.
    std::optional<Decimal> rounded(int scale) const;

    // Exact text with every digit of the scale kept: "12.30", "-0.05".
    QString toString() const;
    double toDouble() const;

    // Equal values compare equal whatever their scales.
    friend bool operator==(const Decimal &a, const Decimal &b);
    friend bool operator<(const Decimal &a, const Decimal &b);

    // Lets QVariant convert a Decimal to text and to double.
    static void registerMetaType();

private:
    __int128 mantissa_ = 0;
    int scale_ = 0;
};

Q_DECLARE_METATYPE(Decimal)
