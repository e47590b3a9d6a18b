// Readable failure messages for Qt texts in GoogleTest assertions, and the
// folder for temporary files.
#pragma once

#include <QDir>

#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        *os << (i ? ", " : "");
        PrintTo(list[i], os);
    }
    *os << '}';
}

// The folder for the tests' temporary files: QS_TEST_TMP (made when missing), or
// the system's temporary folder.
inline QString TestTempBase()
{
    const QString base = qEnvironmentVariable("QS_TEST_TMP");
    if (base.isEmpty() || !QDir().mkpath(base))
        return QDir::tempPath();
    return base;
}
