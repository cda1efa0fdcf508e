/*
 * Carries calls from the engine's host bridge to static methods of the Java activity. attach
 * stores the VM and the class and installs a handler that picks a call function by method name.
 * That function gets the thread's environment, looks up the Java method, builds the strings and
 * makes the call. Both call functions rely on the class reference that attach stores, and return
 * false without it.
 */
#include "hosts/android/JniHostCalls.h"

#include "engine/system/Log.h"
#include "engine/system/HostBridge.h"

namespace jnihost {
namespace {

constexpr const char* kActivityClass = CRUSTAROO_ANDROID_ACTIVITY_PATH;
// Five strings in, void out. This, the count below and the argument list in callShowRateme must
// change together.
constexpr const char* kShowRatemeSignature =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
constexpr size_t kShowRatemeArguments = 5;

JavaVM* javaVm = nullptr;
jclass activityClass = nullptr;   // global reference

// A Java exception must not stay pending across native code; it is logged and dropped.
bool clearedException(JNIEnv* env, const char* during) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    engine::log::warn("JNI: the host threw during ", during);
    return true;
}

}  // namespace

void attach(JavaVM* vm) {
    // Set first, because environment() returns null without it.
    javaVm = vm;
    JNIEnv* env = environment();
    if (!env) return;
    // Found here, on the loading thread: its class loader is the one that knows the app's classes.
    jclass found = env->FindClass(kActivityClass);
    if (!found || clearedException(env, "FindClass")) {
        engine::log::warn("JNI: no host class '", kActivityClass, "'; the rating dialog cannot be shown");
    } else {
        // A local reference ends when the native call returns to Java; the global one keeps the
        // class usable in later calls.
        activityClass = static_cast<jclass>(env->NewGlobalRef(found));
        env->DeleteLocalRef(found);
    }
    // Installed even when the class was not found; the call functions then return false. The
    // handler ignores their results, and also an openAddress without exactly one argument.
    engine::HostBridge::getInstance().setCallHandler(
        [](const std::string& method, const std::vector<std::string>& args) {
            if (method == "showRateme") callShowRateme(args);
            else if (method == "openAddress" && args.size() == 1) callOpenAddress(args[0]);
        });
}

void detach() {
    // The handler goes first, so the bridge can't start a call while the class is being dropped.
    // The VM pointer is cleared last, since environment() needs it to delete the reference.
    engine::HostBridge::getInstance().setCallHandler({});
    if (JNIEnv* env = environment(); env && activityClass) env->DeleteGlobalRef(activityClass);
    activityClass = nullptr;
    javaVm = nullptr;
}

JNIEnv* environment() {
    if (!javaVm) return nullptr;
    void* env = nullptr;
    // Succeeds when the thread is already attached, so attaching is only the fallback.
    if (javaVm->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK) return static_cast<JNIEnv*>(env);
    if (javaVm->AttachCurrentThread(&env, nullptr) == JNI_OK) return static_cast<JNIEnv*>(env);
    engine::log::warn("JNI: cannot attach this thread to the Java VM");
    return nullptr;
}

bool callOpenAddress(const std::string& address) {
    JNIEnv* env = environment();
    if (!env || !activityClass) return false;
    jmethodID method = env->GetStaticMethodID(activityClass, "openAddress", "(Ljava/lang/String;)V");
    if (!method) {
        env->ExceptionClear();   // an older host without the method: nothing is opened
        return false;
    }
    jstring text = env->NewStringUTF(address.c_str());
    if (!text) {
        clearedException(env, "NewStringUTF");
        return false;
    }
    env->CallStaticVoidMethod(activityClass, method, text);
    bool called = !clearedException(env, "openAddress");
    env->DeleteLocalRef(text);
    return called;
}

bool callShowRateme(const std::vector<std::string>& texts) {
    JNIEnv* env = environment();
    // The size check also keeps texts[index] in range in the loop below.
    if (!env || !activityClass || texts.size() != kShowRatemeArguments) return false;
    jmethodID method = env->GetStaticMethodID(activityClass, "showRateme", kShowRatemeSignature);
    if (!method) {
        env->ExceptionClear();   // NoSuchMethodError: the host has no dialog; nothing is shown
        return false;
    }
    // Starts as all nulls, so the cleanup at the end can tell which strings were made and release
    // just those.
    jstring strings[kShowRatemeArguments] = {};
    bool made = true;
    for (size_t index = 0; index < kShowRatemeArguments; ++index) {
        strings[index] = env->NewStringUTF(texts[index].c_str());
        made = made && strings[index] != nullptr;
    }
    bool called = false;
    if (made) {
        env->CallStaticVoidMethod(activityClass, method, strings[0], strings[1], strings[2], strings[3], strings[4]);
        // True means the Java method returned without throwing, not that the player answered.
        called = !clearedException(env, "showRateme");
    } else {
        clearedException(env, "NewStringUTF");
    }
    for (jstring text : strings)
        if (text) env->DeleteLocalRef(text);
    return called;
}

}  // namespace jnihost
