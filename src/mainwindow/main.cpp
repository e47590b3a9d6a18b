// Program entry: the informational options, the application, the translations,
// the new-version check, then the main window until it closes.
#include "AppIdentity.h"
#include "DisplayCheck.h"
#include "MainForm.h"
#include "ToolbarIcons.h"
#include "translation/translation.h"
#include "update/uNewVersionCheck.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// --help and --version print and end the program before anything needs a
// display. Other arguments are left alone: Qt's own (-platform, -style) are
// read by the application object.
std::optional<int> AnswerInformationalOption(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("quiltspan %s\n", QS_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: quiltspan [--help | --version]\n"
                        "Shows what fills a disk as treemaps, lists and duplicate groups.\n"
                        "Without options the window opens.\n"
                        "\n"
                        "  --help     print this help and exit\n"
                        "  --version  print the version and exit\n");
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> answered = AnswerInformationalOption(argc, argv))
        return *answered;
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

    TfrmMain window;
    window.show();
    return app->exec();
}
