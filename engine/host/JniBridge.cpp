/*
 * Makes host calls as static Java calls through JNI. invokeStatic takes the thread's environment
 * from currentEnv, opens a local frame, has lookUp resolve the class and method id, turns the
 * arguments into jvalues, makes the call that the result type asks for and converts what comes
 * back. mutex_ guards the class, method and logged-failure tables, and invokeStatic itself takes
 * no lock around the Java call. setJavaVm has to come first, since getInstance and currentEnv give
 * null until a VM is stored. useClassLoaderOf belongs before the first lookup, because lookup
 * results, misses included, are kept.
 */
#include "engine/host/JniBridge.h"

#include <atomic>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/host/Utf16.h"

namespace engine {

namespace {

// Atomic, since currentEnv reads it from any thread without taking a lock.
std::atomic<JavaVM*> javaVm{nullptr};

constexpr jint kJniVersion = JNI_VERSION_1_6;
// Locals a call makes: its string arguments, the result, an exception and its text.
constexpr jint kCallFrame = 16;

// Detaches, when its thread ends, a thread that currentEnv() attached.
struct Attachment {
    // Stays null on a thread that was attached before currentEnv saw it, such as a Java thread;
    // such a thread must not be detached from here.
    JavaVM* vm = nullptr;
    ~Attachment() {
        if (vm) {
            vm->DetachCurrentThread();
        }
    }
};
thread_local Attachment attachment;

// Pops the call's local frame on every way out.
class LocalFrame {
public:
    // A failed push leaves an OutOfMemoryError pending. It is cleared so that later JNI calls are
    // allowed, and the caller has to test pushed() before it goes on.
    explicit LocalFrame(JNIEnv* env) : env_(env), pushed_(env->PushLocalFrame(kCallFrame) == 0) {
        if (!pushed_) {
            env_->ExceptionClear();
        }
    }
    ~LocalFrame() {
        // Popping without a successful push would drop the caller's own local references. The
        // nullptr means no reference is carried out, so whatever outlives the frame must be a
        // global reference or a copied value.
        if (pushed_) {
            env_->PopLocalFrame(nullptr);
        }
    }
    // A copy would pop the same frame a second time.
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    bool pushed() const { return pushed_; }

private:
    JNIEnv* env_;
    bool pushed_;
};

std::string describe(std::string_view className, std::string_view method,
                     std::string_view signature) {
    // "app/Host", "open" and "(I)V" give "app/Host.open(I)V".
    return std::string(className) + "." + std::string(method) + std::string(signature);
}

// The text of a throwable (its toString()), or a placeholder when even that fails.
std::string throwableText(JNIEnv* env, jthrowable thrown) {
    // The exception must already be cleared when this runs, because JNI allows hardly any calls
    // while one is pending; clearFailure sees to that.
    jclass type = env->GetObjectClass(thrown);
    jmethodID toString =
        type ? env->GetMethodID(type, "toString", "()Ljava/lang/String;") : nullptr;
    if (!toString) {
        env->ExceptionClear();
        return "an exception";
    }
    auto text = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
    // toString() is host code and may throw as well; its return value means nothing then.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return "an exception";
    }
    return JniBridge::toUtf8(env, text);
}

}  // namespace

void JniBridge::setJavaVm(JavaVM* vm) {
    javaVm.store(vm);
}

JavaVM* JniBridge::getJavaVm() {
    return javaVm.load();
}

JniBridge* JniBridge::getInstance() {
    // Tested before the static below, so a call that comes too early creates nothing and a later
    // one can still make the bridge.
    if (!javaVm.load()) {
        return nullptr;
    }
    // Kept for the process: its global references belong to the VM, which outlives the game.
    static JniBridge* instance = new JniBridge();
    return instance;
}

JNIEnv* JniBridge::currentEnv() {
    JavaVM* vm = javaVm.load();
    if (!vm) {
        return nullptr;
    }
    JNIEnv* env = nullptr;
    const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
    if (state == JNI_OK) {
        return env;
    }
    // Only a detached thread is worth attaching. Another answer, such as an unsupported version,
    // would not change by trying.
    if (state != JNI_EDETACHED) {
        return nullptr;
    }
    JavaVMAttachArgs args{kJniVersion, const_cast<char*>("vantorelle-native"), nullptr};
    // A daemon, so that a thread of ours never keeps the VM from shutting down.
#ifdef __ANDROID__
    const jint attached = vm->AttachCurrentThreadAsDaemon(&env, &args);
#else
    // Android's jni.h declares the first parameter as JNIEnv**, the desktop JDK's as void**.
    const jint attached = vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args);
#endif
    if (attached != JNI_OK) {
        logWarning("host bridge: cannot attach a thread to the Java VM");
        return nullptr;
    }
    // Using the thread-local registers its destructor for this thread, and the stored VM makes
    // that destructor detach. Later calls on the thread get JNI_OK from GetEnv and do not reach
    // this line.
    attachment.vm = vm;
    return env;
}

void JniBridge::useClassLoaderOf(JNIEnv* env, jclass hostClass) {
    LocalFrame frame(env);
    if (!frame.pushed() || !hostClass) {
        return;
    }
    jclass classType = env->FindClass("java/lang/Class");
    // A failed step yields null with an exception pending, so each step runs only if the one
    // before gave something, and one check afterwards clears whatever went wrong. Until the lock
    // is taken no member has changed, so a failure leaves the earlier loader in use.
    jmethodID getClassLoader =
        classType ? env->GetMethodID(classType, "getClassLoader", "()Ljava/lang/ClassLoader;")
                  : nullptr;
    jobject loader = getClassLoader ? env->CallObjectMethod(hostClass, getClassLoader) : nullptr;
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return;
    }
    jclass loaderType = loader ? env->GetObjectClass(loader) : nullptr;
    jmethodID loadClass = loaderType ? env->GetMethodID(loaderType, "loadClass",
                                                        "(Ljava/lang/String;)Ljava/lang/Class;")
                                     : nullptr;
    if (env->ExceptionCheck() || !loadClass) {
        // The boot class loader (null) is what FindClass uses anyway.
        env->ExceptionClear();
        return;
    }
    std::lock_guard lock(mutex_);
    if (classLoader_) {
        env->DeleteGlobalRef(classLoader_);
    }
    // The local reference ends with this function's frame, hence the global one. A method id is
    // not a reference; it stays valid while its class is loaded, and the kept loader object sees
    // to that.
    classLoader_ = env->NewGlobalRef(loader);
    loadClass_ = loadClass;
}

std::string JniBridge::toUtf8(JNIEnv* env, jstring text) {
    if (!text) {
        return {};
    }
    const jsize length = env->GetStringLength(text);
    // The length counts UTF-16 units, so one emoji takes two. GetStringRegion copies into this
    // buffer, which leaves nothing to release on any path.
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    static_assert(sizeof(jchar) == sizeof(char16_t));
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return {};
    }
    return utf8FromUtf16(units);
}

jstring JniBridge::newString(JNIEnv* env, std::string_view utf8) {
    const std::u16string units = utf16FromUtf8(utf8);
    // The explicit length lets U+0000 stand inside the text. The result is a local reference and
    // lasts until the caller's frame is popped.
    jstring text = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                                  static_cast<jsize>(units.size()));
    if (!text || env->ExceptionCheck()) {
        env->ExceptionClear();
        return nullptr;
    }
    return text;
}

jclass JniBridge::classFor(JNIEnv* env, const std::string& className) {
    // The entry's presence decides, not its value: a stored null is a class already found to be
    // missing.
    if (const auto known = classes_.find(className); known != classes_.end()) {
        return known->second;
    }
    jclass local = nullptr;
    if (classLoader_ && loadClass_) {
        // loadClass wants dots where FindClass wants slashes: "app/host/Api" becomes
        // "app.host.Api".
        std::string binaryName = className;
        for (char& c : binaryName) {
            c = c == '/' ? '.' : c;
        }
        jstring name = env->NewStringUTF(binaryName.c_str());
        local = name ? static_cast<jclass>(env->CallObjectMethod(classLoader_, loadClass_, name))
                     : nullptr;
    } else {
        local = env->FindClass(className.c_str());
    }
    // ClassNotFoundException or NoClassDefFoundError: the host has no such class.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        local = nullptr;
    }
    // The local reference belongs to this thread and to the caller's frame; the global one can be
    // used by later calls on other threads.
    jclass global = local ? static_cast<jclass>(env->NewGlobalRef(local)) : nullptr;
    classes_.emplace(className, global);
    return global;
}

std::optional<JniBridge::Target> JniBridge::lookUp(JNIEnv* env, std::string_view className,
                                                   std::string_view method,
                                                   std::string_view signature) {
    // The caller must have a local frame open, since classFor leaves its local references to be
    // popped with it.
    std::lock_guard lock(mutex_);
    auto known = methods_.find(KeyView{className, method, signature});
    if (known == methods_.end()) {
        // Owned copies serve two needs: the table outlives the caller's views, and JNI wants
        // zero-terminated names, which a string_view does not promise.
        Key key{std::string(className), std::string(method), std::string(signature)};
        Target target;
        // A signature that does not parse, such as "([I)V" with its array, is not put to Java at
        // all; owner stays null and the miss is recorded like the others.
        const std::optional<HostSignature> parsed = HostSignature::parse(signature);
        target.owner = parsed ? classFor(env, std::get<0>(key)) : nullptr;
        if (target.owner) {
            target.result = parsed->result;
            // This initialises the class if that has not happened yet, so Java code can run here
            // while mutex_ is held.
            target.method = env->GetStaticMethodID(target.owner, std::get<1>(key).c_str(),
                                                   std::get<2>(key).c_str());
            // NoSuchMethodError, or the class's initialiser threw.
            if (env->ExceptionCheck()) {
                env->ExceptionClear();
                target.method = nullptr;
            }
        }
        if (!target.method) {
            logWarning("host bridge: the host has no static method " +
                       describe(className, method, signature));
        }
        // A miss is stored with a null method, so the next call with this key neither asks Java
        // nor logs again. If an initialiser re-entered and stored the key first, emplace keeps
        // that entry and returns it.
        known = methods_.emplace(std::move(key), target).first;
    }
    if (!known->second.method) {
        return std::nullopt;
    }
    return known->second;
}

bool JniBridge::findStaticMethod(std::string_view className, std::string_view method,
                                 std::string_view signature) {
    JNIEnv* env = currentEnv();
    if (!env) {
        return false;
    }
    LocalFrame frame(env);
    // Fills the same table invokeStatic reads, so a check made beforehand saves that call the
    // lookup. A failed push answers false without recording a miss.
    return frame.pushed() && lookUp(env, className, method, signature).has_value();
}

void JniBridge::clearFailure(JNIEnv* env, std::string_view className, std::string_view method,
                             std::string_view signature, std::string_view what) {
    // The order matters: the reference must be taken before the clear, and the clear must come
    // before throwableText makes further JNI calls.
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        // A new key starts as false, so the first failure gets first == true and the second gets
        // false. The lock ends with this block, before toString() runs host code.
        bool& logged = failureLogged_[Key{std::string(className), std::string(method),
                                          std::string(signature)}];
        first = !logged;
        logged = true;
    }
    if (first) {
        logWarning("host bridge: " + describe(className, method, signature) + " " +
                   std::string(what) +
                   (thrown ? ": " + throwableText(env, thrown) : std::string()) +
                   " (later failures of this method are not logged)");
    }
}

HostCallResult JniBridge::invokeStatic(std::string_view className, std::string_view method,
                                       std::string_view signature,
                                       const std::vector<HostValue>& arguments) {
    JNIEnv* env = currentEnv();
    if (!env) {
        return {HostCallStatus::Missing, {}};
    }
    LocalFrame frame(env);
    if (!frame.pushed()) {
        return {HostCallStatus::Failed, {}};
    }
    const std::optional<Target> target = lookUp(env, className, method, signature);
    if (!target) {
        return {HostCallStatus::Missing, {}};
    }
    // The argument types must already match the signature: a jvalue is a union, and JNI reads the
    // member that the signature names.
    std::vector<jvalue> values(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        jvalue& value = values[i];
        const HostValue& argument = arguments[i];
        if (const auto* flag = std::get_if<bool>(&argument)) {
            value.z = *flag ? JNI_TRUE : JNI_FALSE;
        } else if (const auto* number = std::get_if<std::int32_t>(&argument)) {
            value.i = *number;
        } else if (const auto* wide = std::get_if<std::int64_t>(&argument)) {
            value.j = *wide;
        } else if (const auto* single = std::get_if<float>(&argument)) {
            value.f = *single;
        } else if (const auto* real = std::get_if<double>(&argument)) {
            value.d = *real;
        } else if (const auto* text = std::get_if<std::string>(&argument)) {
            value.l = newString(env, *text);
            if (!value.l) {
                return {HostCallStatus::Failed, {}};
            }
        } else {
            // Only std::monostate gets here, and "no value" cannot be passed as an argument.
            return {HostCallStatus::BadArguments, {}};
        }
    }

    jclass owner = target->owner;
    jmethodID id = target->method;
    const jvalue* args = values.data();
    HostValue result;
    switch (target->result) {
        case HostType::Void:
            env->CallStaticVoidMethodA(owner, id, args);
            break;
        case HostType::Boolean:
            // jboolean is an unsigned char; the comparison makes a real bool, which selects the
            // variant's bool alternative.
            result = env->CallStaticBooleanMethodA(owner, id, args) == JNI_TRUE;
            break;
        case HostType::Int:
            result = static_cast<std::int32_t>(env->CallStaticIntMethodA(owner, id, args));
            break;
        case HostType::Long:
            result = static_cast<std::int64_t>(env->CallStaticLongMethodA(owner, id, args));
            break;
        case HostType::Float:
            result = static_cast<float>(env->CallStaticFloatMethodA(owner, id, args));
            break;
        case HostType::Double:
            result = static_cast<double>(env->CallStaticDoubleMethodA(owner, id, args));
            break;
        case HostType::String: {
            auto text = static_cast<jstring>(env->CallStaticObjectMethodA(owner, id, args));
            // A null with an exception pending goes on to the check after the switch and becomes
            // Failed; a null without one is BadResult.
            if (!env->ExceptionCheck()) {
                if (!text) {
                    return {HostCallStatus::BadResult, {}};
                }
                result = toUtf8(env, text);
            }
            break;
        }
    }
    // After a throw the returned value is meaningless, so result is handed out only once this
    // check has passed.
    if (env->ExceptionCheck()) {
        clearFailure(env, className, method, signature, "threw");
        return {HostCallStatus::Failed, {}};
    }
    return {HostCallStatus::Ok, std::move(result)};
}

}  // namespace engine
