/*
 * Looks up the explanatory note for a benchmark figure by the words its name begins with. The
 * notes sit in one constant table of pairs, the opening words first and the text second, and the
 * lookup walks it from the top and stops at the first pair that fits. Nothing is computed or
 * measured here: the numbers inside the notes are fixed text and do not follow a new run.
 */
#include "bench/notes.h"
#include <utility>

namespace vettrel {

namespace bench {

// The match is a case-sensitive prefix match on the whole figure name, including its punctuation,
// so renaming a figure where it is added to the table silently drops its note. "Page Down ("
// leaves out the figure "Page Down: row count", because the character after "Down" differs. One
// entry can serve several figures: "filter" fits both "filter (...)" and "filter versus a plain
// loop (...)", and "PostgreSQL: client open" also fits the binary reference and the ", first"
// rows.
QString noteFor(const QString &name)
{
    // The first whose words begin the figure's name.
    static const std::pair<const char *, const char *> notes[] = {
        {"PostgreSQL: client open", "the open reads libpq's single-row stream straight into the store, as the "
                                    "reference does; what is left is the typed parse per cell (PgRowCursor) against "
                                    "the reference's, and the progress pulse per row batch"},
        {"PostgreSQL (", "libpq holds one row at a time during the open; the rest of the peak is the store's chunks "
                         "(the client memory row)"},
        {"PostgreSQL: versus Qt", "QSqlQueryModel's figure is libpq's PQexec alone (it converts a value only when shown); "
                                  "the goal is below what receiving and keeping the values takes (the same-work rows above)"},
        {"versus Qt: memory (business", "the store is at the values' own bytes (ratio below 1.0 there); 0.35 of "
                                        "QSqlQueryModel is under that floor"},
        {"ODBC sqliteodbc", "perf (business, 1M rows, samples component / reference): the driver manager and the "
                            "driver per SQLFetch, one per row against one per 256-row array (libodbc 487 / 8, "
                            "pthread mutexes 4.9k / 2.8k, sqliteodbc 3.1k / 2.6k, of 35k / 30k), and the store's "
                            "appends. sqliteodbc cannot read a cut cell again inside a rowset: with StepAPI=1 its "
                            "SQLSetPos fails and SQLGetData returns the rowset's last row; without StepAPI SQLSetPos "
                            "lands on the wrong row and the next rowset skips one. A row array would lose long cells, "
                            "so the component reads a row per fetch there; what would close it is a driver that "
                            "positions inside a rowset"},
        {"ODBC psqlODBC", "rowsets divide the driver's 1024-row trip, so it asks the server once a trip; the "
                          "fetch that starts a trip runs on a helper thread (Cancel can stop it there) and the "
                          "driver's work in it runs about a fifth slower on a second core (1.24 s against 1.08 s "
                          "timed inside the fetches); the rest is read in place. Run-to-run spread is wide here "
                          "(1.03-1.22 over five runs); what would close it is a driver call that returns while it "
                          "waits (psqlODBC reports SQL_AM_NONE)"},
        {"filter", "each clause runs over the rows still in, on the store's integers and UTF-8 bytes; what is "
                   "left is the store's chunk lookups per cell and, on long texts, the cache miss of each row's text"},
        {"Page Down (", "callgrind: a one-line cell is laid out and shaped once (the style lays each cell out five "
                        "times: its rect queries, eliding, drawing); what is left is shaping and drawing the glyphs the "
                        "grid shows, more than QSqlQueryModel's (doubles to their last digit, \"(NULL)\" marks)"},
        {"start-up", "callgrind, instructions of the whole run: about 136M / 47M, of which loading the libraries "
                     "is 18M / 15M (the engines' load on a provider's first use; the minimal window is a program of "
                     "Qt Widgets alone); the rest is text, which the minimal window does not show: fontconfig's "
                     "start and config parse (28M, needed by the first text at all) and Qt's list of its fonts (7M), "
                     "setting up eleven faces (render options 23M; two are for what is not shown: the hidden memo's "
                     "and the combo box edit's first, default face, the one fallback search left, 2.5M), the "
                     "diagram drawn with its three faces of its own (18M), shaping and glyphs of the first paint "
                     "(23M). The journal's table and the catalog window are made when first used. Reading "
                     "fontconfig's configuration on a thread beside the application object's construction did not "
                     "pay. One line of text alone doubles the minimal window's start (the row beside a line of "
                     "text); against that window the program is about 1.6x. Drawing the diagram on a thread beside "
                     "the window's construction did not pay either (36.6 -> 36.2 ms offscreen, 30 runs: the thread "
                     "loads its faces again). What would close it is fewer faces on the first screen (a look "
                     "change)"},
    };
    // Order decides when two entries fit the same name. At present no entry's words begin
    // another's, so the order has no effect; a new, longer prefix such as "filter versus" would
    // have to stand above "filter" or it would never be reached. The words and the note are UTF-8
    // literals, converted here on each call, so the static table holds plain pointers and needs no
    // construction of strings.
    for (const auto &[words, note] : notes)
        if (name.startsWith(QString::fromUtf8(words)))
            return QString::fromUtf8(note);
    // A null QString, which is also empty, so a caller can test it with isEmpty().
    return {};
}

} // namespace bench

} // namespace vettrel
