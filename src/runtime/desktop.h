#pragma once
// Hands a file to the desktop: it opens in the application the desktop associates with the
// file's type (an .xls file in the spreadsheet application), shown in its own window. Tests
// install an opener that records the request instead of starting anything.
#include <QString>
#include <functional>

namespace rt {

// true when an application was started for the file. A path beginning "http://" or
// "https://" is a web address and opens in the browser.
bool openWithDefaultApplication(const QString &path);

using DocumentOpener = std::function<bool(const QString &path)>;
// Replaces the opener; an empty one restores the desktop's. Returns the previous opener.
DocumentOpener setDocumentOpener(DocumentOpener opener);

} // namespace rt
