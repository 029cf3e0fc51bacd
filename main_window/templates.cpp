// The templates button.
#include "main_window/document_opener.h"
#include "main_window/tform1.h"

#include <QDir>

namespace vettrel {

void TForm1::Button2Click(QObject *)
{
    // A bare name, looked up in the current directory, whatever the program's own.
    documentOpener().open(QDir::current().absoluteFilePath(QStringLiteral("Shablon_query.doc")));
}

} // namespace vettrel
