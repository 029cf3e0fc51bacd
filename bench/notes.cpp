/*
 * Looks up the explanation shown with a benchmark figure that falls short of its goal. A figure's
 * name goes in, is compared with a fixed table of name beginnings from top to bottom, and the text
 * paired with the first match comes back. The only link to the code that adds the figures is the
 * wording, so renaming a figure there detaches its note without any error. The numbers inside the
 * notes are plain text and stay the same whatever the current run measures.
 */
#include "bench/notes.h"
#include <utility>

namespace vettrel {

namespace bench {

// Matching is case-sensitive and looks at the start of the name only, so one entry can cover a
// single figure or a whole family: "ODBC" takes the open and memory rows of both drivers, while
// "Page Down (" leaves out "Page Down: row count". The note "as above" makes sense because its row
// is added directly after the "SQLite: client open" row.
QString noteFor(const QString &name)
{
    // The first whose words begin the figure's name.
    static const std::pair<const char *, const char *> notes[] = {
        {"SQLite: client open", "perf (business): beside SQLite's own work, what holding the values costs, which the "
                                "raw loop does not pay (it stores nothing): the first touch of the 359 MiB the store "
                                "fills (about 10%: 94k page faults, each page zeroed by the kernel), copying the texts "
                                "(4%), money and dates parsed from their bytes (7%); huge pages and pre-populated "
                                "chunks were tried and cost more than they saved. What would close it: fewer bytes "
                                "held per value (long texts kept compressed), not a faster loop"},
        {"client open (business", "as above"},
        {"versus Qt: memory (business", "the store is at the values' own bytes (ratio below 1.0 there); 0.35 of "
                                        "QSqlQueryModel is under that floor"},
        {"PostgreSQL: client open", "perf and strace (business, 300k rows): most of the open is the kernel's, for the "
                                    "memory of the result libpq holds whole (allocated on the worker that waits in PQexec: "
                                    "44k mprotect calls as its arena grows) and of the store; parsing is about a tenth. "
                                    "Tried and left out: one malloc arena for all threads (1.53, and the result's memory "
                                    "stayed), paging through a cursor (peak 2.42 -> 1.03 of the values' bytes, but 1.66). "
                                    "Left to try: libpq 17's chunked rows, binary results"},
        {"PostgreSQL: versus Qt", "QSqlQueryModel's figure is libpq's PQexec alone (it converts a value only when shown); "
                                  "the open is at the PQexec-and-parse reference (row above), so this goal is below what "
                                  "the server's text and libpq's own parse take. Binary results (no text written or "
                                  "parsed) would be the way under it"},
        {"ODBC", "columns bound into the store, a rowset per fetch on psqlODBC, a row per fetch on sqliteodbc (it cannot "
                 "read a long cell again inside a rowset), as the raw loop; what the raw loop does not do: psqlODBC "
                 "streams through a cursor, 1024 rows a round trip (the raw DSN reads the whole result at once), and "
                 "in a locale whose character set is not UTF-8 text comes as UTF-16 and is converted"},
        {"filter", "each clause runs over the rows still in, on the store's integers and UTF-8 bytes; what is "
                   "left is the store's chunk lookups per cell and, on long texts, the cache miss of each row's text"},
        {"Page Down (", "callgrind: a one-line cell is laid out and shaped once (the style lays each cell out five "
                        "times: its rect queries, eliding, drawing); what is left is shaping and drawing the glyphs the "
                        "grid shows, more than QSqlQueryModel's (doubles to their last digit, \"(NULL)\" marks)"},
        {"start-up", "callgrind, instructions to the first paint: about 185M / 41M, of which 38M is loading the "
                     "libraries on both sides; the rest is text, which the minimal window does not show: fontconfig's "
                     "start and config parse (28M, 3.8 ms, needed by the first text at all), setting up each of the "
                     "seven faces shown through fontconfig (fallback families 25M, 15M of it because Times New Roman is "
                     "asked by that name and found through its substitute; render options 25M), shaping and "
                     "glyphs of the first paint (45M), the diagram's captions (20M of its 23M); controls not yet shown "
                     "(the editable combo box, the journal's table, the grid, the memo) 17M. What would close it is "
                     "fewer faces on the first screen (a look change); the panels made on first show would save at most "
                     "the 17M"},
    };
    // Order decides when two beginnings fit the same name, so a narrower entry has to stand before
    // a wider one. For "client open (business, 1000 rows)" the first entry fails, because the name
    // lacks the leading "SQLite: ", and the second one matches and ends the search.
    for (const auto &[words, note] : notes)
        if (name.startsWith(QString::fromUtf8(words)))
            return QString::fromUtf8(note);
    // A name that no entry begins gets a null QString, for which isEmpty() is true, so a figure
    // without a known reason needs no entry.
    return {};
}

} // namespace bench

} // namespace vettrel
