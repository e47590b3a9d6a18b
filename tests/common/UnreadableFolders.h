// Folders that cannot be read, also when the tests run as root: root reads a
// folder of mode 000 through two capabilities, which a guard takes away from
// the calling thread (and the threads it starts meanwhile) and gives back at
// its end. A program run meanwhile gets them back when it starts, so it is run
// through WithoutAccessOverride instead.
#pragma once

#include <QStringList>
#include <QtGlobal>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qs::test {

class TNoAccessOverride
{
public:
    TNoAccessOverride()
    {
        FHeader.version = _LINUX_CAPABILITY_VERSION_3;
        FHeader.pid = 0;
        if (::syscall(SYS_capget, &FHeader, FSaved) != 0)
            qFatal("TNoAccessOverride: capget failed");
        __user_cap_data_struct dropped[2] = {FSaved[0], FSaved[1]};
        dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        if (::syscall(SYS_capset, &FHeader, dropped) != 0)
            qFatal("TNoAccessOverride: capset failed");
    }
    ~TNoAccessOverride() { ::syscall(SYS_capset, &FHeader, FSaved); }
    TNoAccessOverride(const TNoAccessOverride &) = delete;
    TNoAccessOverride &operator=(const TNoAccessOverride &) = delete;

private:
    __user_cap_header_struct FHeader{};
    __user_cap_data_struct FSaved[2]{};
};

// A program and its arguments, run so that it cannot read what the guard
// above keeps from the tests (setpriv drops the capabilities for good).
inline QStringList WithoutAccessOverride(const QString &program, const QStringList &args)
{
    if (::geteuid() != 0)
        return QStringList{program} + args;
    return QStringList{QStringLiteral("setpriv"),
                       QStringLiteral("--bounding-set=-dac_override,-dac_read_search"), program} +
           args;
}

} // namespace qs::test
