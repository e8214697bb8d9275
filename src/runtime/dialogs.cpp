#include "runtime/dialogs.h"

#include "runtime/application.h"
#include "runtime/profile.h"

#include <QFileDialog>
#include <QFileInfo>

namespace rt {

namespace {

// "Excel Files (*.xls),*.xls,All (*.*),*.*" -> "Excel Files (*.xls);;All (*.*)"
QString qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char(','));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) out << parts[i].trimmed();
    return out.join(QLatin1String(";;"));
}

FileDialogAnswer realDialog(const FileDialogRequest &r)
{
    FileDialogAnswer a;
    const QString start = nativePath(r.path);
    // The dialog stands above the window the operator works in, which gets its place back after.
    QWidget *owner = Application::instance().operatorWindow();
    switch (r.kind) {
    case FileDialogRequest::Save:
        a.path = QFileDialog::getSaveFileName(owner, r.title, start, qtFilter(r.filter));
        break;
    case FileDialogRequest::OpenFile:
        a.path = QFileDialog::getOpenFileName(owner, r.title, start, qtFilter(r.filter));
        break;
    case FileDialogRequest::Folder:
        a.path = QFileDialog::getExistingDirectory(owner, r.title, start);
        break;
    }
    a.accepted = !a.path.isEmpty();
    return a;
}

FileDialogHandler &handler()
{
    static FileDialogHandler h = realDialog;
    return h;
}

int fileDialog(FileDialogRequest::Kind kind, const QString &title, QString &pathName, QString &fileName,
               const QString &extension, const QString &filter, const QString &initDir)
{
    FileDialogRequest r{kind, title, initDir.isEmpty() ? pathName : initDir + QLatin1Char('/') + pathName,
                        extension, filter};
    const FileDialogAnswer a = handler()(r);
    if (!a.accepted) return 0;
    pathName = a.path;
    if (kind == FileDialogRequest::Save && !extension.isEmpty() && QFileInfo(pathName).suffix().isEmpty())
        pathName += QLatin1Char('.') + extension;
    fileName = QFileInfo(nativePath(pathName)).fileName();
    return 1;
}

} // namespace

FileDialogHandler setFileDialogHandler(FileDialogHandler h)
{
    FileDialogHandler old = std::move(handler());
    handler() = h ? std::move(h) : FileDialogHandler(realDialog);
    return old;
}

int GetFileSaveName(const QString &title, QString &pathName, QString &fileName, const QString &extension,
                    const QString &filter, const QString &initDir)
{
    return fileDialog(FileDialogRequest::Save, title, pathName, fileName, extension, filter, initDir);
}

int GetFileOpenName(const QString &title, QString &pathName, QString &fileName, const QString &extension,
                    const QString &filter, const QString &initDir)
{
    return fileDialog(FileDialogRequest::OpenFile, title, pathName, fileName, extension, filter, initDir);
}

int GetFolder(const QString &title, QString &directory)
{
    FileDialogRequest r{FileDialogRequest::Folder, title, directory, {}, {}};
    const FileDialogAnswer a = handler()(r);
    if (!a.accepted) return 0;
    directory = a.path;
    return 1;
}

} // namespace rt
