// Trialbed: the test program of the list control. It opens frmTest (the form file beside the
// program), whose load binds four sample records to the control, and shows the window.
//
// Usage: Trialbed [--png FILE]
// With no display (neither DISPLAY nor WAYLAND_DISPLAY set), with QT_QPA_PLATFORM=offscreen, or
// with --png, it does not wait for the user: it renders the window off-screen to FILE (default
// trialbed.png in the current folder), prints the list to standard output and exits with 0.
// Exit status 1: the form could not be loaded or shown (the reason goes to standard error);
// 64: a bad command line, as for the script host and the design host.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "harness/ControlLibrary.h"
#include "harness/ListPrint.h"
#include "harness/frmTest.h"
#include "platform/automation/AutomationError.h"
#include "platform/desktop/FormWindow.h"
#include "platform/desktop/ModalPresenter.h"
#include "platform/desktop/OffscreenRender.h"
#include "platform/desktop/RuntimeFolder.h"

namespace {

bool hasEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

constexpr int kUsage = 64;

int usage() {
    std::cerr << "usage: Trialbed [--png FILE]\n";
    return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
    std::string png;
    bool pngGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--png" && i + 1 < argc) {
            png = argv[++i];
            pngGiven = true;
        } else if (arg.rfind("--png=", 0) == 0) {
            png = arg.substr(6);
            pngGiven = true;
        } else if (arg == "-h" || arg == "--help") {
            std::cout << "usage: Trialbed [--png FILE]\n";
            return 0;
        } else if (arg.rfind("-", 0) == 0 && arg.rfind("-platform", 0) != 0) {
            return usage();
        }
    }
    if (pngGiven && png.empty()) return usage();

    const bool noDisplay = !hasEnv("DISPLAY") && !hasEnv("WAYLAND_DISPLAY");
    if (noDisplay && !hasEnv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool offscreen =
        pngGiven || noDisplay || (platform && std::string(platform) == "offscreen");
    if (png.empty()) png = "trialbed.png";
    zt::provideRuntimeFolder();

    QApplication app(argc, argv);
    const std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString();
    try {
        const zt::RegistrationResult registration = zt::ensureControlRegistered(folder);
        if (std::string notice = zt::replacementNotice(registration); !notice.empty())
            std::cerr << notice << "\n";
        zt::installDesktopModalPresenter();

        zt::frmTest form(folder / "frmTest.frm");
        // "Exit" ends the program at once: the event loop stops and nothing else runs.
        form.onExit = [] { QCoreApplication::exit(0); };
        zt::FormWindow& window = form.window();
        form.Form_Load();

        if (offscreen) {
            zt::renderWidgetToPng(window, png);
            std::cout << zt::printList(form.ListView1()) << std::flush;
            return 0;
        }
        window.show();
        return app.exec();
    } catch (const zt::AutomationError& e) {
        std::cerr << "Trialbed: error " << e.number() << " (" << zt::toUtf8(e.source())
                  << "): " << zt::toUtf8(e.description()) << "\n";
        return 1;
    }
}
