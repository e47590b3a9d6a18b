#include "uNewVersionCheck.h"

#include "HttpClient.h"
#include "PrivateDownloadFile.h"
#include "TfrmNewVersion.h"
#include "VersionDocuments.h"

#include <QUrl>

namespace qs::update {

bool CheckForNewVersion(const UpdateSettings &settings)
{
    NewVersionMessage.clear();
    ExitAfterDialog = false;

    HttpClient http(QString::fromLatin1(UserAgent));
    http.SetMaxRedirects(10);
    http.SetReadTimeout(settings.readTimeoutMs);
    http.SetMaxBodyBytes(MaxDocumentBytes);
    // A site that accepts but answers slowly must not hold up the start for longer than
    // one read time-out in all, however its bytes trickle in.
    if (settings.readTimeoutMs > 0)
        http.SetDeadline(QDeadlineTimer(settings.readTimeoutMs));

    QByteArray document;
    if (!http.Get(QUrl(settings.siteBaseUrl +
                       QStringLiteral("/download/version/quiltspan-version.html")),
                  document)
             .ok) {
        return false;
    }
    const QStringList versionLines = DocumentLines(document);
    if (versionLines.isEmpty())
        return false;
    const auto version = ParseVersionLine(versionLines.first());
    // Without news the change list is not needed: the answer is false whatever it holds.
    if (!version || (version->lowestAllowed <= RunningVersion && version->latest <= RunningVersion))
        return false;

    document.clear();
    if (!http.Get(QUrl(settings.siteBaseUrl +
                       QStringLiteral("/download/version/quiltspan-changes.html")),
                  document)
             .ok) {
        return false;
    }
    QStringList changes = DocumentLines(document);
    changes.removeIf([](const QString &line) { return line.isEmpty(); });

    const QString shown = DisplayVersion(version->latestText);
    const bool mandatory = version->lowestAllowed > RunningVersion;
    const QString head =
        mandatory
            ? QStringLiteral("This version of the software is out of date. You must download the "
                             "current version %1 to continue using the software.")
                  .arg(shown)
            : QStringLiteral("The new version %1 is available").arg(shown);

    QString message = head + QStringLiteral("\r\n\r\nWhat's new:\r\n");
    for (const QString &line : changes)
        message += line + QStringLiteral("\r\n");
    NewVersionMessage = message;
    if (mandatory)
        ExitAfterDialog = true;
    return true;
}

bool RunNewVersionCheck(const UpdateSettings &settings)
{
    // The installer an earlier run downloaded and started is no longer needed.
    PrivateDownloadFile::RemoveLeftovers(settings.tempFolder);
    if (!CheckForNewVersion(settings))
        return true;
    TfrmNewVersion dialog(settings);
    dialog.exec();
    return dialog.Tag() != 0;
}

} // namespace qs::update
