#include "runtime/dialogs.h"

#include "runtime/application.h"
#include "runtime/controlstyle.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTranslator>
#include <QTreeView>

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

// The kinds of entries the dialogs' lists name, which Qt's own Chinese texts leave in English.
class EntryKindTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        static const char *const kTexts[][2] = {
            {"Folder", "文件夹"}, {"Drive", "驱动器"}, {"Shortcut", "快捷方式"}, {"Unknown", "未知"},
        };
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        for (const auto &t : kTexts)
            if (qstrcmp(source, t[0]) == 0) return QString::fromUtf8(t[1]);
        return {};
    }
};

// The dialogs' list of entries with the sizes and dates in the program's language: the file
// system model writes them in the language of the desktop the program runs on.
class EntryColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid()) return QIdentityProxyModel::data(index, role);
        const QModelIndex entry = mapToSource(index);
        if (index.column() == kSize && !files->isDir(entry)) return QLocale().formattedDataSize(files->size(entry));
        if (index.column() == kDate) return QLocale().toString(files->lastModified(entry), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }

private:
    // The file system model's columns: name, size, kind, date modified.
    static constexpr int kSize = 1, kDate = 3;
};

FileDialogAnswer realDialog(const FileDialogRequest &r)
{
    static const bool kindTexts = [] {
        QCoreApplication::installTranslator(new EntryKindTexts(QCoreApplication::instance()));
        return true;
    }();
    (void)kindTexts;
    // The dialog stands above the window the operator works in, which gets its place back after.
    QFileDialog d(Application::instance().operatorWindow(), r.title, r.path, qtFilter(r.filter));
    // The dialog of the toolkit itself, whose texts are the program's: a desktop's own dialog
    // would speak the desktop's language.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setProxyModel(new EntryColumns(&d));
    // Sizes, kinds and dates show whole in the detail view; the names take the rest.
    if (auto *entries = d.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = entries->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    switch (r.kind) {
    case FileDialogRequest::Save:
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        break;
    case FileDialogRequest::OpenFile:
        d.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogRequest::Folder:
        d.setFileMode(QFileDialog::Directory);
        d.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    // The field or button with the focus is framed as in every window.
    useControlStyle(&d);
    FileDialogAnswer a;
    if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty()) a.path = d.selectedFiles().constFirst();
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
    fileName = QFileInfo(pathName).fileName();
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
