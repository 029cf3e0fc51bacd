#include "main_window/document_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace vettrel {

namespace {

class DesktopDocumentOpener final : public DocumentOpener {
public:
    void open(const QString &absolutePath) override
    {
        // The outcome is the desktop's business: a missing document or
        // application is not reported by the program.
        (void)QDesktopServices::openUrl(QUrl::fromLocalFile(absolutePath));
    }
};

DocumentOpener *&installed()
{
    static DocumentOpener *opener = nullptr;
    return opener;
}

} // namespace

DocumentOpener &documentOpener()
{
    static DesktopDocumentOpener desktop;
    return installed() ? *installed() : desktop;
}

void setDocumentOpener(DocumentOpener *opener) { installed() = opener; }

} // namespace vettrel
