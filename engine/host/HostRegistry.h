#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/host/HostBridge.h"

namespace engine {

// The in-process host: static methods registered by a host that runs in the same process (the
// desktop host), looked up exactly by class, method name and signature. Main thread only.
class HostRegistry : public HostBridge {
public:
    // Receives arguments of the signature's parameter types and must answer with a value of its
    // result type (std::monostate for "V").
    using Method = std::function<HostValue(const std::vector<HostValue>& arguments)>;

    static HostRegistry* getInstance();
    // Drops the singleton and every registration.
    static void destroyInstance();

    // Adds or replaces a method. False, and nothing registered, when the signature is invalid
    // or the handler empty. The same name with another signature is another method, as in JNI.
    bool registerStaticMethod(std::string_view className, std::string_view method,
                              std::string_view signature, Method handler);
    // Typed forms of the common signatures.
    bool registerVoid(std::string_view className, std::string_view method,
                      std::function<void()> handler);
    bool registerVoidWithString(std::string_view className, std::string_view method,
                                std::function<void(const std::string&)> handler);
    bool registerString(std::string_view className, std::string_view method,
                        std::function<std::string()> handler);

    void unregisterStaticMethod(std::string_view className, std::string_view method,
                                std::string_view signature);
    void clear() { methods_.clear(); }

protected:
    bool findStaticMethod(std::string_view className, std::string_view method,
                          std::string_view signature) override;
    HostCallResult invokeStatic(std::string_view className, std::string_view method,
                                std::string_view signature,
                                const std::vector<HostValue>& arguments) override;

private:
    using Key = std::tuple<std::string, std::string, std::string>;
    static Key makeKey(std::string_view className, std::string_view method,
                       std::string_view signature);

    std::map<Key, Method> methods_;
};

}  // namespace engine
