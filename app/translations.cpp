#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vettrel {

bool installQtRussianTranslations(QObject *owner)
{
    // qtbase holds the widgets' and the dialogs' texts; qt_ru would pull in
    // every module's file, most of which the program never loads.
    auto *translator = new QTranslator(owner);
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace vettrel
