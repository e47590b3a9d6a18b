// The window's module entry, called by the quiltspan executable (src/app) with
// the arguments for the application object and what the command line asks:
// the application, the translations, the new-version check, then the main
// window until it closes.
#include "AppIdentity.h"
#include "DisplayCheck.h"
#include "MainForm.h"
#include "ScanTask.h"
#include "StartRequest.h"
#include "ToolbarIcons.h"
#include "platform/FileNames.h"
#include "translation/translation.h"
#include "update/uNewVersionCheck.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" __attribute__((visibility("default"))) int
quiltspan_window_main(int argc, char **argv, const char *scanFolder, const char *savedScan)
{
    if (const QString problem = MissingDisplayMessage(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    QCoreApplication::setApplicationName(QStringLiteral("Quiltspan"));
    std::unique_ptr<QApplication> app;
    {
        const StartupGuard guard;
        app = std::make_unique<QApplication>(argc, argv);
    }
    UseFallbackIconTheme();
    SetUpApplicationIdentity();

    LoadTranslations();
    // The new-version check runs before the window exists; its dialog may end
    // the program here.
    if (!qs::update::RunNewVersionCheck())
        return 0;

    int code = 0;
    {
        TfrmMain window;
        window.show();
        if (scanFolder)
            ScanFolderOnStart(window, qs::platform::DecodeFileName(scanFolder));
        else if (savedScan)
            OpenSavedScanOnStart(window, qs::platform::DecodeFileName(savedScan));
        code = app->exec();
    }
    // A scan task that the window left behind (blocked in the kernel by a mount
    // that does not answer) may wake at any time: end without running the
    // destructors of what it might still use.
    if (TScanTask::Running() > 0) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
