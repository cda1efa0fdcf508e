// TestHost: the one headless host of the test process (one GL context per process), started
// with the demo's defaults and a scratch data and output folder; launchDemo() starts afresh.
#pragma once

#include <string>

#include "hosts/headless/HeadlessHost.h"

namespace hosts::testing {

HeadlessHost& testHost();
const std::string& scratchFolder();   // ends with '/'
// Ends whatever ran and launches a new demo app on its home scene.
void launchDemo();
// Parses and runs a script; on a bad script the test fails and 2 is returned.
int runScript(const std::string& text, std::string* failure = nullptr);

}  // namespace hosts::testing
