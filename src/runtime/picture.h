#pragma once
// Pictures by the names the scripts use ("image\lt_button.gif"): looked up relative to the
// current folder (the working folder), with backslashes as separators (nativePath) and, since
// scripts and definitions spell picture names in any case, without regard to letter case when
// the exact name is missing.
#include <QPixmap>
#include <QString>

namespace rt {

// The path of a name as the windows are written with it. In a relative name, one that does not
// begin with "/" ("image\login.jpg"), each backslash is a separator. A path from the root comes
// back exactly as it stands: it is built from the working folder or chosen by the operator, and
// on this system a backslash is an ordinary character of a folder's name, which taken for a
// separator would lead to another folder's files. This is the one place a backslash becomes a
// separator; every other path is used as it stands.
QString nativePath(const QString &scriptPath);

// The file a picture name refers to, or "" when there is none.
QString picturePath(const QString &name);
QPixmap loadPicture(const QString &name);

} // namespace rt
