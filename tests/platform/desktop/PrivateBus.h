// A private D-Bus session bus for one test: a dbus-daemon with a minimal
// configuration (no service activation, so no real file manager can start),
// and a fake org.freedesktop.FileManager1 that records the calls it gets.
#pragma once

#include "FsHelpers.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QProcess>
#include <QStringList>
#include <QThread>

namespace qs::test {

class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool Running() const { return !FAddress.isEmpty(); }
    // A new connection to the bus under its own name.
    QDBusConnection Connect(const QString &name);

private:
    SafeTempTree FDir;
    QProcess FDaemon;
    QString FAddress;
    QStringList FConnections;
};

// Answers every call on /org/freedesktop/FileManager1 (with an error when told
// to) and keeps the member names and their first argument. It lives on a thread
// of its own, since the calls under test block the main thread until answered.
class FakeFileManager final : public QDBusVirtualObject
{
public:
    struct Call
    {
        QString Member;
        QStringList Uris;
    };

    explicit FakeFileManager(bool answerWithError = false);
    ~FakeFileManager() override;
    // Registers the service and the object on the connection.
    bool Register(QDBusConnection bus);

    QList<Call> Calls() const;

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    bool FError;
    QThread FThread;
    mutable QMutex FLock; // calls arrive on the D-Bus thread
    QList<Call> FCalls;
};

} // namespace qs::test
