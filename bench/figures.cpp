/*
 * Formats pairs of measured values and prints the collected figures as a Markdown table, in the
 * order they were added. The time helpers take seconds and the memory helper takes bytes; each
 * scales to its own unit.
 */
#include "bench/figures.h"
#include "bench/notes.h"
#include <algorithm>

namespace vettrel {

namespace bench {

QString seconds2(double a, double b) { return QStringLiteral("%1 s / %2 s").arg(a, 0, 'f', 3).arg(b, 0, 'f', 3); }

QString milliseconds2(double a, double b)
{
    return QStringLiteral("%1 ms / %2 ms").arg(a * 1e3, 0, 'f', 3).arg(b * 1e3, 0, 'f', 3);
}

QString microseconds2(double a, double b)
{
    // 0.0000125 seconds is shown as "12.50 µs".
    return QStringLiteral("%1 µs / %2 µs").arg(a * 1e6, 0, 'f', 2).arg(b * 1e6, 0, 'f', 2);
}

QString mebibytes2(double a, double b)
{
    return QStringLiteral("%1 MiB / %2 MiB").arg(a / 1048576, 0, 'f', 1).arg(b / 1048576, 0, 'f', 1);
}

void Table::print(std::ostream &out) const
{
    out << "| figure | what is compared | measured | ratio | goal | met | note |\n";
    out << "|---|---|---|---|---|---|---|\n";
    for (const Figure &f : figures_) {
        const bool measured = f.ratio >= 0;
        // Small ratios switch to exponent form, since three decimals would lose them: 0.00042
        // prints as "4.20e-04", not "0.000".
        const QString ratio = measured ? (f.ratio < 0.01 ? QString::number(f.ratio, 'e', 2) : QString::number(f.ratio, 'f', 3)) : QStringLiteral("-");
        // A goal of 0 means there is none and prints "-"; a ratio equal to its goal meets it.
        const QString met = measured && f.goal > 0 ? (f.ratio <= f.goal ? QStringLiteral("yes") : QStringLiteral("not met"))
                                                   : QStringLiteral("-");
        // The note is looked up only for a figure that misses its goal.
        out << "| " << f.name.toStdString() << " | " << f.compared.toStdString() << " | " << f.detail.toStdString()
            << " | " << ratio.toStdString() << " | "
            << (f.goal > 0 ? "at most " + QString::number(f.goal).toStdString() : std::string("-")) << " | "
            << met.toStdString() << " | " << (measured && f.goal > 0 && f.ratio > f.goal ? noteFor(f.name).toStdString() : std::string())
            << " |\n";
    }
    out.flush();
}

} // namespace bench

} // namespace vettrel
