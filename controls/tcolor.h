#pragma once
// A colour as the original toolkit stored it: $00BBGGRR, red in the low byte.
// Values with the high byte set name system colours, resolved through the
// application palette.
#include <QColor>
#include <QtGlobal>

namespace vettrel {

class TColor {
public:
    constexpr TColor() = default;
    constexpr explicit TColor(qint32 value) : value_(value) {}
    static constexpr TColor fromRgb(int r, int g, int b) { return TColor(qint32(r | (g << 8) | (b << 16))); }
    static TColor fromQColor(const QColor &c) { return fromRgb(c.red(), c.green(), c.blue()); }

    constexpr qint32 value() const { return value_; }
    constexpr bool isSystemColor() const { return (quint32(value_) >> 24) != 0; }
    QColor toQColor() const;

    friend constexpr bool operator==(TColor a, TColor b) { return a.value_ == b.value_; }

private:
    qint32 value_ = 0;
};

inline constexpr TColor clBlack{0x000000};
inline constexpr TColor clRed{0x0000FF};
inline constexpr TColor clLime{0x00FF00};
inline constexpr TColor clYellow{0x00FFFF};
inline constexpr TColor clSilver{0xC0C0C0};
inline constexpr TColor clWhite{0xFFFFFF};

// System colours: high byte set, low bytes the system colour index.
inline constexpr TColor clBtnFace{qint32(0xFF00000F)};
inline constexpr TColor clBtnShadow{qint32(0xFF000010)};
inline constexpr TColor clBtnHighlight{qint32(0xFF000014)};
inline constexpr TColor clWindow{qint32(0xFF000005)};
inline constexpr TColor clWindowText{qint32(0xFF000008)};

} // namespace vettrel
