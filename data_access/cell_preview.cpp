/*
 * Builds previews from a value already in a QVariant or from raw UTF-8 bytes; both paths bound the
 * text in UTF-16 units, not in visible characters.
 */
#include "data_access/cell_preview.h"

namespace vettrel {

CellPreview CellPreview::of(QVariant value, qsizetype maxChars)
{
    if (value.typeId() == QMetaType::QByteArray && !value.isNull())
        return ofBlob(static_cast<const QByteArray *>(value.constData())->size());
    if (value.typeId() == QMetaType::QString && !value.isNull()) {
        const QString &text = *static_cast<const QString *>(value.constData());
        if (text.size() > maxChars)
            return {text.first(maxChars), true};
    }
    return {std::move(value)};
}

CellPreview CellPreview::ofUtf8(const char *utf8, std::size_t size, qsizetype maxChars)
{
    if (size <= std::size_t(maxChars)) // no more characters than bytes
        return {QString::fromUtf8(utf8, qsizetype(size))};
    // A character takes at most three bytes per UTF-16 unit it becomes.
    const std::size_t enough = std::size_t(maxChars) * 3;
    // With maxChars 100, up to 100 bytes are decoded as they are, up to 300 are decoded and then
    // cut if needed, and beyond that at most 300 are decoded.
    if (size <= enough)
        return of(QString::fromUtf8(utf8, qsizetype(size)), maxChars);
    std::size_t n = enough;
    // utf8[n] is the first byte left out; a continuation byte there means the cut splits a
    // character, so n moves back to its lead byte.
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) // not inside a character
        --n;
    QString text = QString::fromUtf8(utf8, qsizetype(n));
    if (text.size() > maxChars)
        text.truncate(maxChars);
    return {text, true};
}

CellPreview CellPreview::ofBlob(qsizetype bytes)
{
    CellPreview p;
    p.blobBytes = bytes;
    return p;
}

} // namespace vettrel
