// Connection strings: a text is refused with EOleException naming where, or
// read; what is read writes back to a text that reads the same, and its
// password-free copy reads too and holds no password, nor does the
// connection string nested in its Extended Properties.
#include "data_access/connection_string.h"
#include "data_access/errors.h"
#include "tests/fuzz/fuzz_input.h"

using namespace vettrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    ConnectionString cs;
    try {
        cs = ConnectionString::parse(text);
    } catch (const EOleException &e) {
        // Every refusal ends by naming a character of the text.
        const QString &m = e.message();
        static const QString at = QStringLiteral(" (символ ");
        const qsizetype p = m.lastIndexOf(at);
        FUZZ_CHECK(p > 0 && m.endsWith(QStringLiteral(").")));
        bool ok = false;
        const qsizetype position = m.mid(p + at.size(), m.size() - p - at.size() - 2).toLongLong(&ok);
        FUZZ_CHECK(ok && position >= 1 && position <= text.size() + 1);
        return 0;
    }
    const QString written = cs.toString();
    auto show = [&] { std::fprintf(stderr, "read:    %s\nwritten: %s\n", escaped(text).constData(), escaped(written).constData()); };
    ConnectionString again;
    try {
        again = ConnectionString::parse(written);
    } catch (const EOleException &e) {
        show();
        std::fprintf(stderr, "refused: %s\n", qUtf8Printable(e.message()));
        FUZZ_CHECK(!"toString() wrote a text that parse() refuses");
    }
    if (again.pairs() != cs.pairs())
        show();
    FUZZ_CHECK(again.pairs() == cs.pairs());

    const ConnectionString safe = ConnectionString::parse(connectionStringWithoutPassword(text));
    FUZZ_CHECK(!safe.contains(QStringLiteral("Password")) && !safe.contains(QStringLiteral("PWD")));
    // Nor does the connection string nested in it, if it reads as one.
    try {
        const ConnectionString nested = ConnectionString::parse(safe.value(QStringLiteral("Extended Properties")));
        FUZZ_CHECK(!nested.contains(QStringLiteral("Password")) && !nested.contains(QStringLiteral("PWD")));
    } catch (const EOleException &) {
    }
    return 0;
}
