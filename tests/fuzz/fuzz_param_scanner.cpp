// SQL texts through the parameter scanner: every name it returns is a
// non-empty run of name characters that follows a ':' in the text, and no
// two names differ only in case.
#include "data_access/param_scanner.h"
#include "tests/fuzz/fuzz_input.h"

using namespace vettrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = fuzzText(data, size);
    // Both readings: the standard one and PostgreSQL's, with its dollar and E'' strings.
    for (const bool dollarQuotes : {false, true}) {
        const QStringList names = scanParameters(sql, dollarQuotes);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString &name = names[i];
            FUZZ_CHECK(!name.isEmpty());
            for (QChar c : name)
                FUZZ_CHECK(c.isLetterOrNumber() || c.isMark() || c == u'_');
            FUZZ_CHECK(sql.contains(u':' + name));
            for (qsizetype j = 0; j < i; ++j)
                FUZZ_CHECK(names[j].compare(name, Qt::CaseInsensitive) != 0);
        }
    }
    return 0;
}
