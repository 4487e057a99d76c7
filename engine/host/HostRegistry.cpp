/*
 * Stores handlers in a map keyed by class, method and signature, and answers the bridge's lookups
 * and calls from it. The typed register functions wrap a plain callable in the general handler
 * form and pass it to registerStaticMethod(). Calls arrive through HostBridge::callStatic(), which
 * has already matched the arguments to the signature, so the wrappers unpack them without further
 * tests. The single instance is created on first request and lives until destroyInstance().
 */
#include "engine/host/HostRegistry.h"

#include <utility>

#include "engine/core/Log.h"

namespace engine {

namespace {

HostRegistry* instance = nullptr;

}  // namespace

HostRegistry* HostRegistry::getInstance() {
    if (!instance) {
        instance = new HostRegistry();
    }
    return instance;
}

void HostRegistry::destroyInstance() {
    // Leaving early also keeps current() below from creating a registry merely to destroy it.
    if (instance == nullptr) {
        return;
    }
    // True when the registry is installed explicitly or is the fallback. The pointer is reset
    // before the delete so that it cannot dangle; a different installed bridge stays in place.
    if (&HostBridge::current() == instance) {
        HostBridge::install(nullptr);
    }
    delete instance;
    instance = nullptr;
}

// Copies the views into owned strings, since a stored key must outlive the caller's text. All
// three parts take part in the comparison, so "()V" and "(I)V" of one method are separate entries.
HostRegistry::Key HostRegistry::makeKey(std::string_view className, std::string_view method,
                                        std::string_view signature) {
    return {std::string(className), std::string(method), std::string(signature)};
}

bool HostRegistry::registerStaticMethod(std::string_view className, std::string_view method,
                                        std::string_view signature, Method handler) {
    // The signature is tested at registration because callStatic() rejects an unparsable one
    // before any lookup, which would leave the entry unreachable.
    if (!handler || !HostSignature::parse(signature)) {
        logWarning("host registry: cannot register " + std::string(method) + " " +
                   std::string(signature));
        return false;
    }
    methods_[makeKey(className, method, signature)] = std::move(handler);
    return true;
}

bool HostRegistry::registerVoid(std::string_view className, std::string_view method,
                                std::function<void()> handler) {
    // Tested before wrapping: the lambda around an empty function is not itself empty, so
    // registerStaticMethod() would accept it and the call would throw later.
    if (!handler) {
        return false;
    }
    return registerStaticMethod(className, method, "()V",
                                [handler = std::move(handler)](const std::vector<HostValue>&) {
                                    handler();
                                    // A default HostValue is the empty alternative, which
                                    // callStatic() requires as the result of a "V" method.
                                    return HostValue{};
                                });
}

bool HostRegistry::registerVoidWithString(std::string_view className, std::string_view method,
                                          std::function<void(const std::string&)> handler) {
    if (!handler) {
        return false;
    }
    return registerStaticMethod(
        className, method, "(Ljava/lang/String;)V",
        [handler = std::move(handler)](const std::vector<HostValue>& arguments) {
            // Index 0 exists and holds a string, because the arguments were checked against this
            // one-parameter signature.
            handler(std::get<std::string>(arguments.at(0)));
            return HostValue{};
        });
}

bool HostRegistry::registerString(std::string_view className, std::string_view method,
                                  std::function<std::string()> handler) {
    if (!handler) {
        return false;
    }
    return registerStaticMethod(className, method, "()Ljava/lang/String;",
                                [handler = std::move(handler)](const std::vector<HostValue>&) {
                                    return HostValue{handler()};
                                });
}

void HostRegistry::unregisterStaticMethod(std::string_view className, std::string_view method,
                                          std::string_view signature) {
    // Erasing a key that was never registered does nothing.
    methods_.erase(makeKey(className, method, signature));
}

bool HostRegistry::findStaticMethod(std::string_view className, std::string_view method,
                                    std::string_view signature) {
    return methods_.count(makeKey(className, method, signature)) != 0;
}

HostCallResult HostRegistry::invokeStatic(std::string_view className, std::string_view method,
                                          std::string_view signature,
                                          const std::vector<HostValue>& arguments) {
    // callStatic() does not ask findStaticMethod() first, so an unknown method is detected here
    // and reported as Missing.
    const auto found = methods_.find(makeKey(className, method, signature));
    if (found == methods_.end()) {
        return {HostCallStatus::Missing, {}};
    }
    // A copy, so that a method may replace or remove itself while it runs.
    Method handler = found->second;
    // Ok only means that the handler returned; callStatic() still compares the type of its value
    // with the signature.
    return {HostCallStatus::Ok, handler(arguments)};
}

}  // namespace engine
