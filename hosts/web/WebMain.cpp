// crustaroo in a web page: the page (page/page.js) passes its choices as the program's arguments,
// the same flags as the desktop program's (screen shape, seed, data folder, assets, and for tests
// --headless with a script and --trace); the exit code and any failure go back to the page.
#include <cstdio>

#include "hosts/common/AppFactory.h"
#include "hosts/common/CommandLine.h"
#include "hosts/web/WebHost.h"

int main(int argc, char** argv) {
    hosts::CommandLine commandLine = hosts::parseCommandLine(argc, argv);
    if (!commandLine.ok()) {
        std::fprintf(stderr, "crustaroo: %s\n", commandLine.error.c_str());
        hosts::reportRunEnd(2, commandLine.error);
        return 2;
    }
    return hosts::runWeb(commandLine.options, createApplication);
}
