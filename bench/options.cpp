/*
 * Turns the benchmark's command line into an Options value, read as pairs of a key and its value
 * after the program name. Settings not given keep their defaults. An unknown key, or a size or run
 * count below 1, throws before the options are returned.
 */
#include "bench/options.h"
#include <stdexcept>

namespace vettrel {

namespace bench {

Options parseOptions(const QStringList &args)
{
    Options o;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &key = args[i], &value = args[i + 1];
        if (key == u"--rows") o.rows = value.toLongLong();
        else if (key == u"--pg-rows") o.pgRows = value.toLongLong();
        else if (key == u"--odbc-rows") o.odbcRows = value.toLongLong();
        else if (key == u"--big") o.huge = value.toLongLong();
        else if (key == u"--small") o.small = value.toLongLong();
        else if (key == u"--pg-big") o.pgHuge = value.toLongLong();
        else if (key == u"--grid-rows") {
            // A given list replaces the default sizes instead of adding to them: "5000,20000"
            // leaves exactly those two.
            o.gridRows.clear();
            for (const QString &n : value.split(u',', Qt::SkipEmptyParts))
                o.gridRows.push_back(n.toLongLong());
        } else if (key == u"--runs") o.runs = value.toInt();
        else if (key == u"--rounds") o.rounds = value.toInt();
        else if (key == u"--dir") o.dir = value;
        else if (key == u"--only") o.only = value.split(u',', Qt::SkipEmptyParts);
        else throw std::runtime_error("unknown argument " + key.toStdString());
    }
    // Text that is not a number converts to 0, so "--rows abc" is caught here too.
    if (o.runs < 1 || o.rounds < 1 || o.rows < 1 || o.pgRows < 1 || o.odbcRows < 1 || o.huge < 1 || o.small < 1 || o.pgHuge < 1
        || o.gridRows.empty())
        throw std::runtime_error("sizes and runs must be at least 1");
    return o;
}

} // namespace bench

} // namespace vettrel
