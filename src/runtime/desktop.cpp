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
    // A web address opens in the browser; anything else names a file.
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://")))
        return QDesktopServices::openUrl(QUrl(path));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

DocumentOpener setDocumentOpener(DocumentOpener o)
{
    DocumentOpener previous = std::move(opener());
    opener() = std::move(o);
    return previous;
}

} // namespace rt
