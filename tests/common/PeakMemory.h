// The peak resident memory of this process, with a reset, so a test can check
// that one step stays within a generous memory bound (Linux 4.0 and later).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

namespace qs::test {

// Starts a new peak at the current resident size; false when the kernel cannot.
inline bool ResetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The peak resident size since the start or the last reset, in bytes; -1 when unknown.
inline qint64 PeakMemoryBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Peak memory added by `step` over the resident size before it.
template <typename Step> qint64 PeakMemoryAddedBy(Step step)
{
    if (!ResetPeakMemory())
        return -1;
    const qint64 before = PeakMemoryBytes();
    step();
    return PeakMemoryBytes() - before;
}

} // namespace qs::test
