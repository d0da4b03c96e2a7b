// ztdesign: the design host. It opens a form file at design time, shows the form with its
// controls where the file puts them, lets the user select a control with the mouse, open its
// property sheet and its about box, and saves the form back along its file (DesignSession.h,
// DesignWindow.h).
//
// Usage: ztdesign FORM.frm [--apply SCRIPT] [--select NAME] [--sheet PAGE] [--png FILE]
//                          [--library LIB]
//   --apply SCRIPT  runs SCRIPT (the script host's language) against the open form with no
//                   window, the form and its controls as variables; the exit code is the
//                   script's (0 ran to its end, 1 an expect failed, 2 an error, 3 a syntax error)
//   --select NAME   selects that control first
//   --sheet PAGE    opens the selected control's property sheet on that tab (1 the first); with
//                   --png the sheet window is rendered instead of the design window
//   --png FILE      renders the design window off-screen to FILE and exits (also what happens
//                   with no display when no script is given; the default file is ztdesign.png)
//   --library LIB   the control library to register (default: the one beside the program)
// Exit codes: 0 done; 2 the form could not be opened or a step failed (the reason goes to
// standard error); 3 the script could not be read; 64 a bad command line.

#include <QApplication>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/automation/AutomationError.h"
#include "platform/container/PropertySheet.h"
#include "platform/desktop/ModalPresenter.h"
#include "platform/desktop/OffscreenRender.h"
#include "platform/desktop/PropertySheetWindow.h"
#include "platform/desktop/RuntimeFolder.h"
#include "tools/design/DesignSession.h"
#include "tools/design/DesignWindow.h"

namespace {

constexpr int kUsage = 64;

int usage(std::ostream& os, int code, const std::string& why = {}) {
    if (!why.empty()) os << "ztdesign: " << why << "\n";
    os << "usage: ztdesign FORM.frm [--apply SCRIPT] [--select NAME] [--sheet PAGE] [--png FILE] "
          "[--library LIB]\n";
    return code;
}

int help() {
    usage(std::cout, 0);
    std::cout
        << "Opens FORM.frm at design time: select a control with the mouse, open its property\n"
           "sheet (double click, Control > Properties..., F4) or its about box, save with Ctrl+S.\n"
           "  --apply SCRIPT  runs SCRIPT (the script host's language) against the open form with\n"
           "                  no window; the form and its controls are variables\n"
           "  --select NAME   selects that control first\n"
           "  --sheet PAGE    opens the selected control's property sheet on that tab (1 the\n"
           "                  first); with --png the sheet is rendered instead of the form\n"
           "  --png FILE      renders the window off-screen to FILE and exits (with no display\n"
           "                  this happens anyway, to ztdesign.png)\n"
           "  --library LIB   the control library to register (default: the one beside the\n"
           "                  program)\n"
           "Exit codes: 0 done, 1 an expect of the script failed, 2 an error, 3 the script could\n"
           "not be read or has a syntax error, 64 a bad command line.\n";
    return 0;
}

bool hasEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The off-screen platform cannot pass a window's size limits on and says so each time a main
// window's layout sets them: a notice about the platform, not the program, printed on every
// headless run. Only that message is dropped; every other one goes to the handler before.
QtMessageHandler qtMessages = nullptr;
void dropOffscreenSizeHintNotice(QtMsgType type, const QMessageLogContext& context,
                                 const QString& message) {
    if (type == QtWarningMsg &&
        message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    if (qtMessages) qtMessages(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    std::string form, script, select, png, library, sheetPage;
    bool pngGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (arg == "-h" || arg == "--help") return help();
        if (arg == "--apply") {
            if (!value(script)) return usage(std::cerr, kUsage);
        } else if (arg == "--select") {
            if (!value(select)) return usage(std::cerr, kUsage);
        } else if (arg == "--sheet") {
            if (!value(sheetPage) || sheetPage.empty() ||
                sheetPage.find_first_not_of("0123456789") != std::string::npos ||
                sheetPage.size() > 3 || std::stoi(sheetPage) < 1)
                return usage(std::cerr, kUsage, "--sheet takes a tab number, 1 the first");
        } else if (arg == "--png") {
            if (!value(png) || png.empty()) return usage(std::cerr, kUsage);
            pngGiven = true;
        } else if (arg == "--library") {
            if (!value(library)) return usage(std::cerr, kUsage);
        } else if (arg.rfind("-", 0) == 0) {
            return usage(std::cerr, kUsage, "unknown option " + arg);
        } else if (!form.empty()) {
            return usage(std::cerr, kUsage, "one form only (" + form + " and " + arg + ")");
        } else {
            form = arg;
        }
    }
    if (form.empty()) return usage(std::cerr, kUsage, "no form file given");
    if (!sheetPage.empty() && select.empty())
        return usage(std::cerr, kUsage,
                     "--sheet needs --select NAME, the control whose sheet opens");

    std::optional<std::string> source;
    if (!script.empty()) {
        std::ifstream in(script, std::ios::binary);
        if (!in) {
            std::cerr << "ztdesign: cannot read " << script << "\n";
            return 3;
        }
        source.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    const bool noDisplay = !hasEnv("DISPLAY") && !hasEnv("WAYLAND_DISPLAY");
    const bool window = !source || pngGiven;
    if (window && (noDisplay || pngGiven) && !hasEnv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool offscreen = pngGiven || (platform && std::string(platform) == "offscreen");
    if (png.empty()) png = "ztdesign.png";

    std::optional<QApplication> app;
    if (window) {
        zt::provideRuntimeFolder();
        if (offscreen) qtMessages = qInstallMessageHandler(dropOffscreenSizeHintNotice);
        app.emplace(argc, argv);
    }
    try {
        zt::script::HostOptions host;
        host.controlLibrary = library;
        zt::design::DesignSession session(form, std::cout, std::cerr, host);
        if (!select.empty()) session.select(zt::fromUtf8(select));
        int code = 0;
        if (source) {
            code = session.apply(*source, std::filesystem::path(script).parent_path());
            if (!window || code != 0) return code;
        }
        zt::installDesktopModalPresenter();
        zt::design::DesignWindow designer(session);
        if (!sheetPage.empty()) {
            zt::PropertySheet& sheet = session.openPropertySheet();
            const size_t page = static_cast<size_t>(std::stoi(sheetPage));
            if (page > sheet.pageCount()) {
                std::cerr << "ztdesign: the property sheet of " << select << " has "
                          << sheet.pageCount() << " tabs; --sheet " << sheetPage << " names none\n";
                return 2;
            }
            sheet.selectPage(page - 1);
            zt::PropertySheetWindow window(sheet, &designer);
            if (offscreen) {
                zt::renderWidgetToPng(window, png);
                return 0;
            }
            window.exec();
            sheet.close();
        }
        if (offscreen) {
            zt::renderWidgetToPng(designer, png);
            return 0;
        }
        designer.show();
        return app->exec();
    } catch (const zt::AutomationError& e) {
        std::cerr << "ztdesign: " << zt::toUtf8(e.description()) << "\n";
        return 2;
    }
}
