// The new-version check that runs at start-up, before the main window exists: it
// asks the vendor's web site for the latest version and the change list, and when
// there is news shows `TfrmNewVersion`, which offers (or, for a version too old to
// run, demands) the download of the installer. A check that fails is silent.
//
// Program entry:  if (!qs::update::RunNewVersionCheck()) return 0;
#pragma once

#include "platform/Site.h"

#include <QDir>
#include <QString>

namespace qs::update {

// The running version, in the site's form: the last digit is the minor version (2.4).
inline constexpr int RunningVersion = 24;
inline constexpr char UserAgent[] = "Mozilla/4.0 (compatible; MyApp)";
// The site's small documents (version line, change list, installer digest) are
// refused beyond this size, so a broken or hostile site cannot fill the memory.
inline constexpr qint64 MaxDocumentBytes = 64 * 1024;

// Where the check and the download go; tests point it at a server of their own.
struct UpdateSettings
{
    QString siteBaseUrl = platform::SiteBaseUrl(); // scheme and host, no trailing '/'
    // Longest wait for the site's next bytes, in the check and in the download; the
    // whole check also ends within it.
    int readTimeoutMs = 10000;
    // The new private folder of the downloaded installer is made in here.
    QString tempFolder = QDir::tempPath();
    // A larger installer is refused, whatever its digest.
    qint64 maxInstallerBytes = qint64(1) << 30;
};

// Module state, set by the check and by the dialog.
inline QString NewVersionMessage;      // the text the dialog shows
inline bool ExitAfterDialog = false;   // the program ends when the dialog closes
inline bool DownloadCancelled = false; // the user asked to abort the running download

// True when the dialog must be shown; NewVersionMessage and ExitAfterDialog are then set.
// Every failure (no network, a time-out, an HTTP error, a line that does not parse)
// gives false and shows nothing.
bool CheckForNewVersion(const UpdateSettings &settings = {});

// The program entry's step: removes the download folders that earlier runs left in
// `settings.tempFolder`, runs the check and, when it reports news, shows
// `TfrmNewVersion` modally. Returns true when the program goes on to the main window,
// false when it must end now (the dialog's `Tag` was 0). Needs the QApplication.
bool RunNewVersionCheck(const UpdateSettings &settings = {});

} // namespace qs::update
