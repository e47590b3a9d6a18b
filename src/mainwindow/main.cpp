// Program entry: the application, the translations, the new-version check, then
// the main window until it closes.
#include "DisplayCheck.h"
#include "MainForm.h"
#include "ToolbarIcons.h"
#include "translation/translation.h"
#include "update/uNewVersionCheck.h"

#include <QApplication>
#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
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

    LoadTranslations();
    // The new-version check runs before the window exists; its dialog may end
    // the program here.
    if (!qs::update::RunNewVersionCheck())
        return 0;

    TfrmMain window;
    window.show();
    return app->exec();
}
