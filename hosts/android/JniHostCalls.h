// JniHostCalls: the calls from the game to the Java host. It keeps the Java VM and a global
// reference to the host activity class (found once, when the library is loaded, with the class
// loader that loaded it) and answers the host bridge's "showRateme" by calling the activity's
// static method of that name, and "openAddress" (the store, after the parental gate) likewise.
// A missing class or method is silent: nothing is shown or opened.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace jnihost {

// From JNI_OnLoad: remembers the VM and the activity class, and installs the bridge's call handler.
void attach(JavaVM* vm);
// From JNI_OnUnload: drops the class and the handler.
void detach();

// The JNI environment of the calling thread (attached when it was not); null without a VM.
JNIEnv* environment();
// Calls the activity's static showRateme(String x5); false when the host cannot be reached.
bool callShowRateme(const std::vector<std::string>& texts);
// Calls the activity's static openAddress(String); false when the host cannot be reached.
bool callOpenAddress(const std::string& address);

}  // namespace jnihost
