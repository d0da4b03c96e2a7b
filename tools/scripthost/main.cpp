// ztscript: runs a script of the script host (Interpreter.h) from a file or standard input.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/automation/Diagnostics.h"
#include "tools/scripthost/Interpreter.h"

namespace {

// Arguments are read in one left-to-right pass that fills the host options, may install the
// diagnostic handler and remembers at most one script name. The whole source is then loaded into a
// string and handed to runScript, whose result becomes the exit code. A bad argument ends the run
// with kUsage before any script is read.
constexpr int kUsage = 64;

void usage(std::ostream& os) {
    os << "usage: ztscript [--library <libZtADOControls.so>] [--diagnostics] [<script> | -]\n"
          "       ztscript --help\n";
}

}  // namespace

int main(int argc, char** argv) {
    zt::script::HostOptions host;
    std::string file;
    bool haveFile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes effect when the pass reaches it, so a bad argument further left is reported
        // instead of the help.
        if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            std::cout << "\n"
                         "  <script>          the script file; relative file names in it are taken\n"
                         "                    from its folder (- or none: standard input)\n"
                         "  --library <file>  the control library to register for this run\n"
                         "                    (default: libZtADOControls.so beside the program)\n"
                         "  --diagnostics     also write the controls' diagnostic texts to standard\n"
                         "                    error: diagnostic <control name>: <text>\n"
                         "\n"
                      << zt::script::languageSummary();
            return 0;
        }
        if (arg == "--diagnostics") {
            // The controls' diagnostic texts go to standard error as they are reported, after
            // whatever the script printed before them.
            zt::setDiagnosticHandler([](zt::TextView source, zt::TextView text) {
                std::cout.flush();
                std::cerr << "diagnostic " << zt::toUtf8(source) << ": " << zt::toUtf8(text)
                          << "\n";
            });
            continue;
        }
        if (arg == "--library") {
            // The next argument is taken as the file whatever it looks like, even one starting
            // with a dash; if the option is repeated, the last file wins.
            if (i + 1 >= argc) {
                std::cerr << "ztscript: --library needs the file of a control library\n";
                usage(std::cerr);
                return kUsage;
            }
            host.controlLibrary = argv[++i];
            continue;
        }
        // The size test lets a lone "-" through as the name for standard input, while "-x" is
        // rejected as an unknown option.
        if (haveFile || (arg.size() > 1 && arg[0] == '-')) {
            if (haveFile)
                std::cerr << "ztscript: one script only (" << file << ", then " << arg << ")\n";
            else
                std::cerr << "ztscript: unknown option " << arg << "\n";
            usage(std::cerr);
            return kUsage;
        }
        file = arg;
        haveFile = true;
    }

    std::string source;
    zt::script::RunOptions options;
    if (!haveFile || file == "-") {
        source.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        // Binary mode keeps the bytes as stored, with no line-ending translation.
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::cerr << "ztscript: cannot read " << file << ": " << std::strerror(errno) << "\n";
            return zt::script::kExitSyntax;
        }
        source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Made absolute first so that a bare name still has a folder: "a.txt" run from /work gives
        // /work, where its own parent path would be empty. For standard input the folder keeps its
        // default.
        options.folder = std::filesystem::absolute(file).parent_path();
    }
    return zt::script::runScript(source, std::cout, std::cerr, options, host);
}
