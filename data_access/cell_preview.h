#pragma once
// A cell's value as a grid shows it, read without copying a long text or a
// blob whole, so that a huge cell costs no more to show than a short one: a
// text past the bound comes as its first characters, a blob as its size.
#include <QVariant>

namespace vettrel {

struct CellPreview {
    QVariant value;           // the value, a long text's first characters, or null for a blob
    bool cut = false;         // the text goes on past `value`
    qsizetype blobBytes = -1; // a blob's size

    static CellPreview of(QVariant value, qsizetype maxChars);
    // A text stored as UTF-8: only the bytes of its first maxChars characters are decoded.
    static CellPreview ofUtf8(const char *utf8, std::size_t size, qsizetype maxChars);
    static CellPreview ofBlob(qsizetype bytes);
};

} // namespace vettrel
