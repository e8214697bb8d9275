#pragma once
// File and folder dialogs. The program shows the desktop's own dialogs; tests install a handler
// that records each request and answers from a script.
#include <QString>
#include <functional>

namespace rt {

struct FileDialogRequest {
    enum Kind { Save, OpenFile, Folder } kind = Save;
    QString title;
    QString path;          // the suggested path (Save, OpenFile) or folder (Folder)
    QString extension;     // default extension, without the dot
    QString filter;        // as the scripts give it: "Excel Files (*.xls),*.xls"
};

// The answer: accepted with the chosen path (a file, or a folder for Folder), or cancelled.
struct FileDialogAnswer {
    bool accepted = false;
    QString path;
};

using FileDialogHandler = std::function<FileDialogAnswer(const FileDialogRequest &)>;
FileDialogHandler setFileDialogHandler(FileDialogHandler handler);

// GetFileSaveName / GetFileOpenName: 1 chosen (pathName is the full path, fileName its last
// part), 0 cancelled. `pathName` holds the suggestion on entry.
int GetFileSaveName(const QString &title, QString &pathName, QString &fileName,
                    const QString &extension = {}, const QString &filter = {}, const QString &initDir = {});
int GetFileOpenName(const QString &title, QString &pathName, QString &fileName,
                    const QString &extension = {}, const QString &filter = {}, const QString &initDir = {});
// GetFolder: 1 chosen (`directory` set), 0 cancelled.
int GetFolder(const QString &title, QString &directory);

} // namespace rt
