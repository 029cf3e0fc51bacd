/*
 * Gives Qt a fallback for two font families, each only when the family is missing. For Tahoma the
 * font files in Wine's folder are tried before a substitute is named.
 */
#include "app/fonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace vettrel {

namespace {

bool hasFamily(const QString &family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

bool loadWineTahoma()
{
    bool loaded = false;
    for (const char *file : {"tahoma.ttf", "tahomabd.ttf"}) {
        const QString path = QStringLiteral("/usr/share/wine/fonts/") + QLatin1String(file);
        // One file is enough to count as loaded; addApplicationFont returns -1 on failure.
        if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0)
            loaded = true;
    }
    // The family is looked up again, since substitution goes by family name, not by file.
    return loaded && hasFamily(QStringLiteral("Tahoma"));
}

} // namespace

void installFontSubstitutes()
{
    if (!hasFamily(QStringLiteral("Times New Roman")))
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    if (!hasFamily(QStringLiteral("Tahoma")) && !loadWineTahoma())
        QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
}

} // namespace vettrel
