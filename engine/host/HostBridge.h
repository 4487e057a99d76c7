#pragma once

// HostBridge: calls static methods of the host app, looked up by class, method name and JNI
// signature ("()V", "()Ljava/lang/String;", "(Ljava/lang/String;)V", ...).
//   - the interface an implementation provides (the in-process HostRegistry, or JNI on a phone)
//   - the current bridge, which the host installs
//   - typed helpers for the signatures the game uses
// Class names are written as JNI writes them ("org/example/Utils"). Strings travel as UTF-8;
// invalid bytes are replaced with U+FFFD before they reach the host and when they come back.
// The game calls it on the main thread; the JNI implementation also takes calls from any other
// thread. The host's own callbacks into the game go through the director's main-thread queue,
// never through the bridge.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/host/HostValue.h"

namespace engine {

enum class HostCallStatus {
    Ok,
    // No such class, or no method of that name with exactly that signature.
    Missing,
    // The signature is not a valid JNI signature of the supported types.
    BadSignature,
    // The arguments do not have the signature's parameter types.
    BadArguments,
    // The host answered with a value of another type than the signature's result (or with
    // no string where one was due).
    BadResult,
    // The host method was found but failed while it ran (it threw); nothing it returned is used.
    Failed,
};

struct HostCallResult {
    HostCallStatus status = HostCallStatus::Missing;
    // The method's result; std::monostate for a void method and for every failure.
    HostValue value;

    bool ok() const { return status == HostCallStatus::Ok; }
};

class HostBridge {
public:
    virtual ~HostBridge() = default;

    // The bridge calls go to: the one installed, else HostRegistry::getInstance().
    static HostBridge& current();
    // Not owned; null restores the registry.
    static void install(HostBridge* bridge);

    // True when the host has that static method with exactly that signature.
    bool hasStaticMethod(std::string_view className, std::string_view method,
                         std::string_view signature);
    // Checks the signature and the arguments, makes strings valid UTF-8 on the way in and out,
    // then asks the implementation. A failure is reported, never thrown.
    HostCallResult callStatic(std::string_view className, std::string_view method,
                              std::string_view signature, std::vector<HostValue> arguments = {});

    // "()V": true when the method was found and called.
    bool callVoid(std::string_view className, std::string_view method);
    // "(Ljava/lang/String;)V": true when the method was found and called.
    bool callVoid(std::string_view className, std::string_view method, std::string_view text);
    // "()Ljava/lang/String;": the text, or nullopt when the method is missing.
    std::optional<std::string> callString(std::string_view className, std::string_view method);

protected:
    // The implementation's lookup and call. Signatures and arguments are already checked.
    virtual bool findStaticMethod(std::string_view className, std::string_view method,
                                  std::string_view signature) = 0;
    virtual HostCallResult invokeStatic(std::string_view className, std::string_view method,
                                        std::string_view signature,
                                        const std::vector<HostValue>& arguments) = 0;
};

}  // namespace engine
