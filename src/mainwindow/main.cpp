// Program entry: the application, the translations, the new-version check, then
// the main window until it closes.
#include "DisplayCheck.h"
#include "MainForm.h"
#include "ToolbarIcons.h"
#include "translation/translation.h"

#include <QApplication>
#include <cstdio>
#include <memory>

namespace {

// ---- The new-version check's place in the start-up order. ----------------------
// It runs after the translations are loaded and before the main window exists; it
// may show its dialog and end the program. Returns false when the program is to
// end here without a window.
bool RunUpdateCheck()
{
    return true;
}

} // namespace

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
    if (!RunUpdateCheck())
        return 0;

    TfrmMain window;
    window.show();
    return app->exec();
}
