#pragma once

// JniBridge: the host bridge of a host app on a Java VM (the library loaded by
// System.loadLibrary). Host calls are calls of static Java methods:
//   - lookups: a class and a method are looked up once, by class, name and signature, and kept
//     (the class as a global reference); a failed lookup is remembered too, so a missing method
//     costs one Java exception in the life of the process;
//   - threads: any thread may call; one the VM does not know is attached on its first call and
//     detached when it ends;
//   - local references: every call runs in a local frame of its own, popped on every path;
//   - exceptions: one the host method throws is cleared, logged once per method, and the call
//     reported as Failed, so the caller takes its fallback;
//   - strings cross as UTF-16 (NewString, GetStringRegion), never as JNI's modified UTF-8:
//     emoji, CJK and U+0000 arrive as they were sent.

#include <jni.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/host/HostBridge.h"

namespace engine {

class JniBridge : public HostBridge {
public:
    // The VM the library was loaded into (from JNI_OnLoad). Set once; no bridge before it.
    static void setJavaVm(JavaVM* vm);
    static JavaVM* getJavaVm();
    // The bridge, made on first use; null while no VM is known.
    static JniBridge* getInstance();
    // The calling thread's environment, attaching the thread when the VM does not know it yet
    // (it is detached when the thread ends); null without a VM or when attaching fails.
    static JNIEnv* currentEnv();

    // Host classes are then loaded through the class loader of `hostClass` (the host's activity).
    // FindClass on a thread attached from native code asks the system class loader, which on a
    // phone does not know the app's classes. Call it from a Java thread, before other calls.
    void useClassLoaderOf(JNIEnv* env, jclass hostClass);

    // A Java string as UTF-8 (empty for null); clears an exception it meets.
    static std::string toUtf8(JNIEnv* env, jstring text);
    // A new local Java string; null, with the exception cleared, when the VM has no memory.
    static jstring newString(JNIEnv* env, std::string_view utf8);

protected:
    bool findStaticMethod(std::string_view className, std::string_view method,
                          std::string_view signature) override;
    HostCallResult invokeStatic(std::string_view className, std::string_view method,
                                std::string_view signature,
                                const std::vector<HostValue>& arguments) override;

private:
    JniBridge() = default;

    struct Target {
        jclass owner = nullptr;  // global reference, kept for the process
        jmethodID method = nullptr;
        HostType result = HostType::Void;
    };
    // The method's class and id, looked up on first use; nullopt when either is missing.
    std::optional<Target> lookUp(JNIEnv* env, std::string_view className, std::string_view method,
                                 std::string_view signature);
    // A global reference to the class, or null; under mutex_.
    jclass classFor(JNIEnv* env, const std::string& className);
    // Clears a pending exception; logs it, with the method's name, when the method has not
    // failed before.
    void clearFailure(JNIEnv* env, std::string_view className, std::string_view method,
                      std::string_view signature, std::string_view what);

    using Key = std::tuple<std::string, std::string, std::string>;
    // Found without building a key: the game's calls after the first cost no allocation here.
    using KeyView = std::tuple<std::string_view, std::string_view, std::string_view>;

    // Recursive: a class's initialiser may call back into native code that calls the bridge.
    std::recursive_mutex mutex_;
    std::map<std::string, jclass> classes_;
    std::map<Key, Target, std::less<>> methods_;
    std::map<Key, bool, std::less<>> failureLogged_;
    jobject classLoader_ = nullptr;
    jmethodID loadClass_ = nullptr;
};

}  // namespace engine
