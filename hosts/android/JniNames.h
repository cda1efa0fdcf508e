// JniNames: the exported names of the host activity's native methods, made from the activity's
// class name (a build setting) by the JNI naming rule: HOST_NATIVE(onRatemeYes) becomes
// Java_<class with '.' as '_'>_onRatemeYes.
#pragma once

#ifndef CRUSTAROO_JNI_PREFIX
#error "CRUSTAROO_JNI_PREFIX must name the host activity class (set by the build)"
#endif

#define CRUSTAROO_JNI_JOIN(prefix, method) prefix##_##method
#define CRUSTAROO_JNI_NAME(prefix, method) CRUSTAROO_JNI_JOIN(prefix, method)
#define HOST_NATIVE(method) CRUSTAROO_JNI_NAME(CRUSTAROO_JNI_PREFIX, method)
