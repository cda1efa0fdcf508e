// Test-only native methods: what the game's own loop would do on a device (ask for the dialog,
// flush the store), callable from the JVM test host. Built into crustaroo_jni_test only.
#include <jni.h>

#include "engine/system/SettingsStore.h"
#include "game/services/JNIConnector.h"
#include "hosts/android/JniNames.h"

extern "C" {

JNIEXPORT void JNICALL HOST_NATIVE(testShowRateme)(JNIEnv*, jclass) { JNIConnector::getInstance()->showRateme(); }

JNIEXPORT void JNICALL HOST_NATIVE(testShowRateme2)(JNIEnv*, jclass) { JNIConnector::getInstance()->showRateme2(); }

JNIEXPORT jboolean JNICALL HOST_NATIVE(testIsAgreed)(JNIEnv*, jclass) {
    return engine::SettingsStore::getInstance().getBoolForKey(JNIConnector::kAgreedKey, false) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL HOST_NATIVE(testFlush)(JNIEnv*, jclass) {
    return engine::SettingsStore::getInstance().flush() ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
