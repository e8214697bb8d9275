// Start stub of the program: starts the runtime, loads the application library `mossgate` by
// name from the program's own folder and raises the application's open event through the one
// entry the library exports; then runs the event loop until no window is open. The program and
// the library share no symbols: everything else meets through the runtime's registries.
#include "export/report/f_dw2excel.h"
#include "runtime/messagebox.h"

#include <QApplication>
#include <QLibrary>

namespace {

// The command line as the application's open event receives it (at most 1,024 characters).
QString command_line(int argc, char **argv)
{
    QStringList parts;
    for (int i = 1; i < argc; ++i) parts << QString::fromLocal8Bit(argv[i]);
    return parts.join(QLatin1Char(' ')).left(1024);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The working folder is the folder the program was started in; the open event takes it.
    // The export is the program's own; the library's windows reach it by name.
    register_export_functions();

    QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/mossgate"));
    using OpenEntry = int (*)(const char16_t *);
    auto entry = reinterpret_cast<OpenEntry>(library.resolve("mossgate_open"));
    if (!entry) {
        rt::messagebox(QStringLiteral("mossgate"), library.errorString(), rt::Icon::StopSign);
        return 1;
    }
    const QString line = command_line(argc, argv);
    // The entry answers 1 when the open event already ended the run (no window stayed open).
    if (entry(reinterpret_cast<const char16_t *>(line.utf16())) != 0) return 0;
    return app.exec();
}
