// Prints where controls of a window stand as the runtime lays them out: one line a control, in
// the order named, "x y width height" in pixels of the window's working area (the area inside
// the window manager's frame, which a picture of the window shows):
//   control_rects WINDOW CONTROL...
// The window is built from its control table, as the program builds it, but not opened: no
// script runs and no database is needed. The application library is loaded as the program
// loads it, from the tool's own folder. The GUI scenarios (tests/gui/run) take the rectangles
// of main's clock row from here, so that moving a field of that row moves what they leave out.
#include "runtime/control.h"
#include "runtime/window.h"

#include <QApplication>
#include <QLibrary>
#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: control_rects WINDOW CONTROL...\n");
        return 2;
    }
    QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/mossgate"));
    if (!library.load()) {
        std::fprintf(stderr, "control_rects: %s\n", qPrintable(library.errorString()));
        return 1;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    const std::unique_ptr<rt::Window> window(rt::createWindow(name));
    if (!window) {
        std::fprintf(stderr, "control_rects: no window answers to %s\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const rt::Control *c = window->control(QString::fromLocal8Bit(argv[i]));
        if (!c) {
            std::fprintf(stderr, "control_rects: %s has no control %s\n", argv[1], argv[i]);
            return 1;
        }
        const QWidget *w = c->widget();
        const QPoint at = w->mapTo(window.get(), QPoint(0, 0));
        std::printf("%d %d %d %d\n", at.x(), at.y(), w->width(), w->height());
    }
    return 0;
}
