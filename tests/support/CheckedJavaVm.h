#pragma once

// A Java VM in the test process with -Xcheck:jni, everything it prints kept so a test can look
// for its warnings. A process can make only one VM.

#include <jni.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "engine/host/JniBridge.h"

namespace test {

namespace checked_java_vm {

inline std::mutex outputMutex;
inline std::string output;

inline jint JNICALL captureOutput(FILE*, const char* format, va_list args) {
    char buffer[4096];
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::lock_guard lock(outputMutex);
    if (length > 0) {
        output.append(buffer, std::min<std::size_t>(std::size_t(length), sizeof buffer - 1));
    }
    return length;
}

}  // namespace checked_java_vm

// Starts the VM on `classPath` and hands it to the JNI bridge; null when it would not start.
inline JavaVM* startCheckedJavaVm(const std::string& classPath) {
    std::string option = "-Djava.class.path=" + classPath;
    JavaVMOption options[] = {
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {option.data(), nullptr},
        {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&checked_java_vm::captureOutput)},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_6;
    args.nOptions = sizeof options / sizeof options[0];
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        return nullptr;
    }
    engine::JniBridge::setJavaVm(vm);
    return vm;
}

// What the VM has printed so far.
inline std::string checkedJavaVmOutput() {
    std::lock_guard lock(checked_java_vm::outputMutex);
    return checked_java_vm::output;
}

}  // namespace test
