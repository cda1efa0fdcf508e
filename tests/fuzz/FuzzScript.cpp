// The headless host's input script language, with and without a screenshot folder.
#include "hosts/headless/Script.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool canScreenshot : {true, false}) {
        hosts::Script script;
        hosts::ScriptError error;
        if (hosts::Script::parse(fuzz::asText(data, size), canScreenshot, &script, &error)) {
            hosts::HostOptions options;
            script.applyHeader(options);
        }
    }
    return 0;
}
