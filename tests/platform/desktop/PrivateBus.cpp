/*
 * PrivateBus runs a dbus-daemon of its own, using a config file and a socket in its own folder,
 * and reads the daemon's address from its output; connections made through it are named, and they
 * are dropped before the daemon is stopped. FakeFileManager serves the file manager's object path
 * as a virtual object living on a thread of its own. It records the member and first argument of
 * every message, then answers each one with an empty reply or with an error. The record is guarded
 * by a mutex because the test thread reads it through Calls().
 */
#include "PrivateBus.h"

#include <QFile>
#include <QMutexLocker>

namespace qs::test {

PrivateBus::PrivateBus()
{
    const QString config = FDir.Path() + QStringLiteral("/bus.conf");
    QFile file(config);
    // If the config cannot be written, the constructor returns early and FAddress stays empty.
    if (!file.open(QIODevice::WriteOnly))
        return;
    // The policy lets any connection send anywhere and own any name, so the fake can take
    // org.freedesktop.FileManager1.
    file.write(
        QStringLiteral(
            R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
            .arg(FDir.Path())
            .toUtf8());
    file.close();
    // --nofork keeps the daemon a child of this QProcess, and --print-address=1 writes its address
    // to stdout.
    FDaemon.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!FDaemon.waitForStarted(5000))
        return;
    // Waits for a whole line, up to 5 seconds per wait, and stops once no more output comes.
    while (!FDaemon.canReadLine() && FDaemon.waitForReadyRead(5000)) {
    }
    // trimmed() removes the newline after the address.
    FAddress = QString::fromUtf8(FDaemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    // Named connections are dropped before the daemon is stopped.
    for (const QString &name : std::as_const(FConnections))
        QDBusConnection::disconnectFromBus(name);
    if (FDaemon.state() != QProcess::NotRunning) {
        FDaemon.terminate();
        // Terminates first, and kills only if the daemon has not ended within 3 seconds.
        if (!FDaemon.waitForFinished(3000)) {
            FDaemon.kill();
            FDaemon.waitForFinished(3000);
        }
    }
}

QDBusConnection PrivateBus::Connect(const QString &name)
{
    FConnections.append(name);
    // The name is recorded before connecting, so it is disconnected later even if the connection
    // fails.
    return QDBusConnection::connectToBus(FAddress, name);
}

FakeFileManager::FakeFileManager(bool answerWithError) : FError(answerWithError)
{
    FThread.start();
    // After the move, the object belongs to FThread's event loop; that is why the list of calls is
    // guarded by FLock.
    moveToThread(&FThread);
}

FakeFileManager::~FakeFileManager()
{
    FThread.quit();
    FThread.wait();
}

bool FakeFileManager::Register(QDBusConnection bus)
{
    // The object path is registered before the service name, and the && means the name is not
    // taken if the path fails.
    return bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), this) &&
           bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
}

QList<FakeFileManager::Call> FakeFileManager::Calls() const
{
    QMutexLocker lock(&FLock);
    return FCalls;
}

QString FakeFileManager::introspect(const QString &) const
{
    // No introspection data is offered.
    return {};
}

bool FakeFileManager::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    {
        QMutexLocker lock(&FLock);
        const QVariantList args = message.arguments();
        // Records the member and the first argument as a list of strings, or an empty list when
        // the message has no arguments.
        FCalls.append({message.member(), args.isEmpty() ? QStringList() : args[0].toStringList()});
    }
    // Every message is answered: with the error org.example.Failed when FError is set, and with an
    // empty reply otherwise.
    connection.send(FError ? message.createErrorReply(QStringLiteral("org.example.Failed"),
                                                      QStringLiteral("cannot show"))
                           : message.createReply());
    // Returning true marks every message as handled.
    return true;
}

} // namespace qs::test
