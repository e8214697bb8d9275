#pragma once
// Shared by the fuzz targets: the input as text, message boxes answered without a screen, and
// a scratch file for inputs that arrive as files.
#include "runtime/messagebox.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <unistd.h>

namespace fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input as UTF-8 text (bad sequences become U+FFFD, as a file read would).
inline QString text(const uint8_t *data, size_t size) { return QString::fromUtf8(bytes(data, size)); }

// Boxes the code under test shows (a refused bitmap) are answered with the first button.
inline void quietBoxes()
{
    static const bool once = [] {
        rt::setMessageBoxHandler([](const QString &, const QString &, rt::Icon, rt::Buttons, int) { return 1; });
        return true;
    }();
    (void)once;
}

// A file of this process that holds `content` (rewritten for every input).
inline QString scratchFile(const char *name, const QByteArray &content)
{
    const QString path = QDir::tempPath() + QStringLiteral("/points-fuzz-%1-%2").arg(::getpid()).arg(QLatin1String(name));
    if (FILE *f = std::fopen(path.toLocal8Bit().constData(), "wb")) {
        std::fwrite(content.constData(), 1, size_t(content.size()), f);
        std::fclose(f);
    }
    return path;
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace fuzz
