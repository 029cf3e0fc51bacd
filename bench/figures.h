#pragma once
// The table of figures the benchmark prints.
#include <QString>
#include <ostream>
#include <vector>

namespace vettrel {

namespace bench {

struct Figure {
    QString name;
    QString compared;
    double ratio = 0;  // negative: not measured, `detail` says why
    double goal = 0;   // the ratio must be at most this
    QString detail;    // the two measured values behind the ratio
};

class Table {
public:
    void add(Figure f) { figures_.push_back(std::move(f)); }
    void print(std::ostream &out) const;

private:
    std::vector<Figure> figures_;
};

QString seconds2(double a, double b);
QString milliseconds2(double a, double b);
QString microseconds2(double a, double b);
QString mebibytes2(double a, double b);

} // namespace bench

} // namespace vettrel
