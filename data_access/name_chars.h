#pragma once
// What may stand in a parameter's or a filter's field name after its first
// character: the scanner and the filter agree on it.
#include <QChar>

namespace vettrel {

inline bool isNamePart(QChar c) { return c.isLetterOrNumber() || c.isMark() || c == u'_'; }

} // namespace vettrel
