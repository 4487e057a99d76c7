#pragma once

// The game server executable of this build, started on a free loopback port with a fresh
// SQLite directory, and stopped (SIGTERM) when the object goes.

#include <sys/types.h>

#include <string>
#include <vector>

namespace online_test {

class RealServer {
public:
    // `arguments` are added to the command line (TLS files, for example).
    explicit RealServer(const std::vector<std::string>& arguments = {});
    ~RealServer();
    RealServer(const RealServer&) = delete;
    RealServer& operator=(const RealServer&) = delete;

    // Empty when the executable is missing or did not start; why() says what went wrong.
    const std::string& baseUrl() const { return baseUrl_; }
    const std::string& why() const { return why_; }

    static std::string executable();

private:
    pid_t pid_ = -1;
    std::string dataDir_;
    std::string baseUrl_;
    std::string why_;
};

}  // namespace online_test
