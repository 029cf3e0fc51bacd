#pragma once
// Fuzz bytes as a QString. UTF-8 keeps the corpus readable; an input that
// starts with 0xFF is taken as raw UTF-16 so lone surrogates get tried too.
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

inline QString fuzzText(const uint8_t *data, size_t size)
{
    if (size > 0 && data[0] == 0xFF) {
        QString raw(qsizetype((size - 1) / 2), Qt::Uninitialized);
        std::memcpy(raw.data(), data + 1, size_t(raw.size()) * 2);  // data + 1 is not aligned for QChar
        return raw;
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A text for a report: printable ASCII as it is, everything else as \uXXXX,
// since the texts that break tend to hold NULs and lone surrogates.
inline QByteArray escaped(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'\\')
            out += char(c.unicode());
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0')).toLatin1();
    }
    return out;
}

// A broken promise of the code under test: report and crash so libFuzzer keeps the input.
#define FUZZ_CHECK(cond)                                                                 \
    do {                                                                                 \
        if (!(cond)) {                                                                   \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                \
        }                                                                                \
    } while (0)
