#include "bench/notes.h"
#include <utility>

namespace bench {

QString noteFor(const QString &name)
{
    // The first whose words begin the figure's name.
    static const std::pair<const char *, const char *> notes[] = {
        {"SQLite: client open", "perf: RowStore::appendText grows one std::vector<char>; its regrowth copies and first-touch "
                                "page faults are 17% (synthetic) and 38% (business) of the open. Text kept in fixed-size "
                                "chunks would end the copies (data layer)"},
        {"client open (business", "as above: the text heap's regrowth"},
        {"versus Qt: memory (business", "the text heap's regrowth doubles its buffer; the last doubling's slack stays"},
        {"PostgreSQL: client open", "through Qt's QPSQL: a QVariant per value, text through UTF-16; the libpq path (item 2) replaces it"},
        {"PostgreSQL: versus Qt", "as above: the QPSQL path the libpq reader replaces"},
        {"ODBC", "through Qt's ODBC driver: a QVariant per cell, doubles kept as text; block cursors (item 3) replace it"},
        {"PostgreSQL server cursor", "not a server cursor yet: Close reads the rest of the result (DECLARE/FETCH, item 2)"},
        {"PostgreSQL: open beside", "the driver reads the rest of the half-read cursor before the next statement (item 2)"},
        {"PostgreSQL: memory of that open", "as above: the rest of the cursor's rows are read into memory"},
        {"filter", "perf (synthetic): each row's cell read is 35%, of which decoding its UTF-8 text to UTF-16 for LIKE "
                   "26%; matching the pattern on the stored UTF-8 would close most of it (item 6)"},
        {"Page Down (", "perf: QStyledItemDelegate::paint is 42% on both sides; the rest of the gap is the grid's own cell "
                        "painting (its delegate and indicator), the same at every row count"},
        {"start-up", "after the deferrals: the application icon drawn at seven sizes (6.6 ms; the window system takes "
                     "every size when the window is created), the font database (3.7 ms), the window's controls (7.8 ms) "
                     "and the glyphs of its fonts in the first paint; the minimal window paints no text"},
    };
    for (const auto &[words, note] : notes)
        if (name.startsWith(QString::fromUtf8(words)))
            return QString::fromUtf8(note);
    return {};
}

} // namespace bench
