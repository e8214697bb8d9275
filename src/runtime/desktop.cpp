#include "runtime/desktop.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace rt {

namespace {

DocumentOpener &opener()
{
    static DocumentOpener o;
    return o;
}

// Whether the desktop names an application for the file's type. The desktop's own launcher
// reports success as soon as it has started looking, even when nothing opens the type; asking
// first lets the operator hear that nothing can open the file. Unknown (true) when the desktop
// offers no way to ask.
bool desktopHasApplicationFor(const QString &path)
{
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty()) return true;
    const QString type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    QProcess p;
    p.start(query, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return true;
    }
    return !p.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

bool openWithDefaultApplication(const QString &path)
{
    if (opener()) return opener()(path);
    // A web address opens in the browser; anything else names a file.
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://")))
        return QDesktopServices::openUrl(QUrl(path));
    if (!desktopHasApplicationFor(path)) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

DocumentOpener setDocumentOpener(DocumentOpener o)
{
    DocumentOpener previous = std::move(opener());
    opener() = std::move(o);
    return previous;
}

} // namespace rt
