#pragma once
// Opens a document with the desktop's default application for its type,
// without waiting and without reporting anything. Tests install their own.
#include <QString>

namespace vettrel {

class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    virtual void open(const QString &absolutePath) = 0;
};

// The opener in use; setDocumentOpener(nullptr) brings back the desktop one.
DocumentOpener &documentOpener();
void setDocumentOpener(DocumentOpener *opener);

} // namespace vettrel
