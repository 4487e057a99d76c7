/*
 * Wraps the implementation's raw lookup and call in the checks common to every bridge.
 * callStatic() is the central path: it parses the signature, matches the arguments, cleans the
 * strings, invokes the implementation, and then checks and cleans the result. The typed helpers go
 * through it with a fixed signature and reduce the status to a bool or an optional. The only
 * shared state is the atomic pointer to the installed bridge.
 */
#include "engine/host/HostBridge.h"

#include <atomic>
#include <string>

#include "engine/core/Log.h"
#include "engine/host/HostRegistry.h"

namespace engine {

namespace {

// Read from any thread that makes a host call (the JNI bridge takes them from any thread).
std::atomic<HostBridge*> installed{nullptr};

constexpr std::string_view kVoidSignature = "()V";
constexpr std::string_view kStringToVoidSignature = "(Ljava/lang/String;)V";
constexpr std::string_view kVoidToStringSignature = "()Ljava/lang/String;";

}  // namespace

HostBridge& HostBridge::current() {
    // Loaded once, so the null test and the dereference use the same pointer even if install()
    // runs in between.
    HostBridge* bridge = installed.load();
    return bridge ? *bridge : static_cast<HostBridge&>(*HostRegistry::getInstance());
}

void HostBridge::install(HostBridge* bridge) {
    installed.store(bridge);
}

bool HostBridge::hasStaticMethod(std::string_view className, std::string_view method,
                                 std::string_view signature) {
    // A malformed signature answers false here, and the implementation is never asked.
    return HostSignature::parse(signature) && findStaticMethod(className, method, signature);
}

HostCallResult HostBridge::callStatic(std::string_view className, std::string_view method,
                                      std::string_view signature,
                                      std::vector<HostValue> arguments) {
    const auto parsed = HostSignature::parse(signature);
    if (!parsed) {
        logWarning("host call " + std::string(method) + ": unsupported signature " +
                   std::string(signature));
        return {HostCallStatus::BadSignature, {}};
    }
    // Types must match exactly, without conversion: an Int argument for "(J)V" ends here as
    // BadArguments.
    if (!parsed->accepts(arguments)) {
        logWarning("host call " + std::string(method) + ": arguments do not match " +
                   std::string(signature));
        return {HostCallStatus::BadArguments, {}};
    }
    // The arguments were taken by value, so cleaning them in place leaves the caller's strings
    // untouched.
    for (auto& argument : arguments) {
        if (auto* text = std::get_if<std::string>(&argument)) {
            *text = toValidUtf8(*text);
        }
    }
    HostCallResult result = invokeStatic(className, method, signature, arguments);
    if (!result.ok()) {
        // Keeps the implementation's status, such as Missing, but drops any value that came with
        // it, so a failure always carries an empty value.
        result.value = {};
        return result;
    }
    // The implementation's answer is checked as well: a string returned for "()V", or an empty
    // value for a method that should return a string, becomes BadResult.
    if (hostTypeOf(result.value) != parsed->result) {
        logWarning("host call " + std::string(method) + ": result does not match " +
                   std::string(signature));
        return {HostCallStatus::BadResult, {}};
    }
    if (auto* text = std::get_if<std::string>(&result.value)) {
        *text = toValidUtf8(*text);
    }
    return result;
}

bool HostBridge::callVoid(std::string_view className, std::string_view method) {
    return callStatic(className, method, kVoidSignature).ok();
}

bool HostBridge::callVoid(std::string_view className, std::string_view method,
                          std::string_view text) {
    return callStatic(className, method, kStringToVoidSignature, {std::string(text)}).ok();
}

std::optional<std::string> HostBridge::callString(std::string_view className,
                                                  std::string_view method) {
    auto result = callStatic(className, method, kVoidToStringSignature);
    if (!result.ok()) {
        return std::nullopt;
    }
    // The get cannot throw, because callStatic() reports Ok only after checking that the value is
    // a string.
    return std::get<std::string>(std::move(result.value));
}

}  // namespace engine
