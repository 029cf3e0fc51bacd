/*
 * Holds one process-wide string in a function-local static, empty until the setter runs.
 */
#include "controls/application_title.h"

namespace vettrel {

namespace {
QString &title()
{
    static QString value;
    return value;
}
}

QString applicationTitle() { return title(); }
void setApplicationTitle(const QString &value) { title() = value; }

} // namespace vettrel
