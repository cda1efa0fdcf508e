// The native methods of the host activity. The host must call them on the thread that runs the
// game's main loop, like every other call into the game.
#include <jni.h>

#include "engine/system/FileUtils.h"
#include "game/services/JNIConnector.h"
#include "hosts/android/JniHostCalls.h"
#include "hosts/android/JniNames.h"
#include "hosts/common/HostSetup.h"

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    jnihost::attach(vm);
    // The game's data folder, as on the other hosts (the device host may still set another).
    engine::FileUtils::getInstance().setApplicationFolder(hosts::kApplicationFolder, hosts::kDataDirVariable);
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) { jnihost::detach(); }

JNIEXPORT void JNICALL HOST_NATIVE(onRatemeYes)(JNIEnv*, jclass) { JNIConnector::getInstance()->onRatemeYes(); }

JNIEXPORT void JNICALL HOST_NATIVE(onRatemeNo)(JNIEnv*, jclass) { JNIConnector::getInstance()->onRatemeNo(); }

JNIEXPORT jstring JNICALL HOST_NATIVE(getFlurryId)(JNIEnv* env, jclass) {
    return env->NewStringUTF(JNIConnector::getInstance()->getFlurryId().c_str());
}

}  // extern "C"
