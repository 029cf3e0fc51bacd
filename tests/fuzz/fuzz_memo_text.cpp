// The memo's line conversions: splitting yields lines without breaks that
// join back to the text with every break written as CR LF, and appending a
// line adds its text and one CR LF after what was there.
#include "controls/memo_text.h"
#include "tests/fuzz/fuzz_input.h"

using namespace vettrel;

namespace {

// By hand: a regular expression refuses texts with lone surrogates.
QString crlf(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QStringLiteral("\r\n");
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = fuzzText(data, size);
    // The first NUL splits the input into the memo's text and a line to append.
    const qsizetype nul = input.indexOf(QChar(0));
    const QString text = nul < 0 ? input : input.first(nul);
    const QString line = nul < 0 ? QString() : input.sliced(nul + 1);

    const QStringList lines = memo_text::splitLines(text);
    FUZZ_CHECK(!lines.isEmpty());
    for (const QString &l : lines)
        FUZZ_CHECK(!l.contains(u'\r') && !l.contains(u'\n'));
    const QString joined = memo_text::joinLines(lines);
    FUZZ_CHECK(joined == crlf(text));
    FUZZ_CHECK(memo_text::splitLines(joined) == lines);

    const QString appended = memo_text::joinLines(memo_text::appendLine(lines, line));
    const QString before = lines.last().isEmpty() ? joined : joined + QStringLiteral("\r\n");
    FUZZ_CHECK(appended == before + crlf(line) + QStringLiteral("\r\n"));
    return 0;
}
