#pragma once
// How far this process's resident memory rises while a piece of work runs, from the kernel's
// figures of the process: the tests that bound what a hostile answer may cost and the
// benchmarks that report it read it the same way.
#include <QByteArray>
#include <QFile>
#include <functional>
#include <optional>

namespace peak_memory {

// A figure of this process's /proc status ("VmHWM:", "VmRSS:"), in kB; -1 when it cannot be read.
inline long status_kb(const char *name)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(name)) return line.mid(int(qstrlen(name)) + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

// How far the process's peak resident memory rose above where it stood while `work` ran, in kB
// (the kernel counts lazily: a few hundred kB either way are noise); nothing when the peak
// cannot be started afresh or read.
inline std::optional<long> growth_kb(const std::function<void()> &work)
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));   // "5": the peak starts again from now
    const bool peak = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
    reset.close();
    const long before = status_kb("VmHWM:");
    work();
    if (!peak || before < 0) return std::nullopt;
    return status_kb("VmHWM:") - before;
}

} // namespace peak_memory
