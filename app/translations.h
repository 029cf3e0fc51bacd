#pragma once

class QObject;

namespace vettrel {

// Qt's own Russian texts (standard buttons, the line edit's and the text
// editor's context menus, the standard dialogs), whatever the desktop's
// language: the window itself speaks Russian.

// Installs the translators Qt ships in its translations folder; false when
// none is there (the package with them is missing).
bool installQtRussianTranslations(QObject *owner);

} // namespace vettrel
