// crustaroo: the program. Parses the flags, then runs the application in a window or, with
// --headless, off-screen with an input script. Exit codes: 0 normal end, 1 failed expectation
// or a run that could not start, 2 bad flags, a bad script, a --record file that cannot be written
// or a data folder path too long to use, 3 another game already has the data folder open,
// 128 + N a run that signal N (SIGTERM, SIGINT, SIGHUP) ended, once what it was saving is kept.
#include <cstdio>

#include "hosts/common/AppFactory.h"
#include "hosts/common/CommandLine.h"
#include "hosts/desktop/DesktopHost.h"
#include "hosts/headless/HeadlessHost.h"

int main(int argc, char** argv) {
    hosts::CommandLine commandLine = hosts::parseCommandLine(argc, argv);
    if (!commandLine.ok()) {
        std::fprintf(stderr, "crustaroo: %s\nTry 'crustaroo --help' for the list of flags.\n",
                     commandLine.error.c_str());
        return 2;
    }
    const hosts::HostOptions& options = commandLine.options;
    if (options.help) {
        std::fputs(hosts::usageText("crustaroo").c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", hosts::versionText().c_str());
        return 0;
    }
    if (options.headless) return hosts::runHeadless(options, createApplication);
    return hosts::runDesktop(options, createApplication);
}
