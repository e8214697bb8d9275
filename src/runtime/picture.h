#pragma once
// Pictures by the names the scripts use ("image\lt_button.gif"): looked up relative to the
// current folder (the working folder), with backslashes as separators and, since scripts and
// definitions spell picture names in any case, without regard to letter case when the exact
// name is missing.
#include <QPixmap>
#include <QString>

namespace rt {

// The file a picture name refers to, or "" when there is none.
QString picturePath(const QString &name);
QPixmap loadPicture(const QString &name);

} // namespace rt
