#include "runtime/desktop.h"

#include <QDesktopServices>
#include <QUrl>

namespace rt {

namespace {

DocumentOpener &opener()
{
    static DocumentOpener o;
    return o;
}

} // namespace

bool openWithDefaultApplication(const QString &path)
{
    if (opener()) return opener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

DocumentOpener setDocumentOpener(DocumentOpener o)
{
    DocumentOpener previous = std::move(opener());
    opener() = std::move(o);
    return previous;
}

} // namespace rt
