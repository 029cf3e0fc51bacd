// Exact decimals: a text is refused or read; what is read writes back to a
// text that reads as the same value at the same scale, and rescaling,
// rounding, comparing and converting to double agree with each other. A
// second line, when there is one, is the other operand.
#include "data_access/decimal.h"
#include "tests/fuzz/fuzz_input.h"
#include <cmath>

using namespace vettrel;

namespace {
void checkOne(const Decimal &d)
{
    const QString text = d.toString();
    const auto again = Decimal::fromString(text);
    FUZZ_CHECK(again && again->toString() == text && *again == d && again->scale() == d.scale());
    FUZZ_CHECK(!std::isnan(d.toDouble()));
    for (int scale : {0, 2, d.scale(), d.scale() + 1, 40}) {
        const auto r = d.rescaled(scale);
        const auto n = d.rounded(scale);
        if (scale > Decimal::MaxScale) {
            FUZZ_CHECK(!r && !n);
            continue;
        }
        if (r) {
            FUZZ_CHECK(*r == d && r->scale() == scale);
            FUZZ_CHECK(n && n->toString() == r->toString()); // nothing to round
        }
        if (n) {
            FUZZ_CHECK(n->scale() == scale);
            // Rounded to the scale it has, it stays the same.
            FUZZ_CHECK(n->rescaled(scale) && *n->rescaled(scale) == *n);
        }
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = fuzzText(data, size);
    const qsizetype line = input.indexOf(u'\n');
    const auto a = Decimal::fromString(line < 0 ? QStringView(input) : QStringView(input).first(line));
    if (a)
        checkOne(*a);
    if (line < 0)
        return 0;
    const auto b = Decimal::fromString(QStringView(input).sliced(line + 1));
    if (!a || !b)
        return 0;
    checkOne(*b);
    const bool less = *a < *b, greater = *b < *a, equal = *a == *b;
    FUZZ_CHECK(int(less) + int(greater) + int(equal) == 1);
    if (less)
        FUZZ_CHECK(a->toDouble() <= b->toDouble());
    // At one scale, equal values are the same text.
    const int scale = std::max(a->scale(), b->scale());
    const auto ra = a->rescaled(scale), rb = b->rescaled(scale);
    FUZZ_CHECK(ra && rb && (ra->toString() == rb->toString()) == equal);
    if (equal)
        FUZZ_CHECK(a->toDouble() == b->toDouble());
    return 0;
}
