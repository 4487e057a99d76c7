// vantorelle-server: the game server. Serves until SIGINT or SIGTERM, then finishes the
// requests under way and exits.

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "server/app/Log.h"
#include "server/app/Server.h"
#include "server/app/Settings.h"
#include "server/storage/Copy.h"
#include "server/storage/Store.h"
#include "vantorelle/BuildSettings.h"

namespace {

// vantorelle-server copy FROM TO
int copyCommand(const std::vector<std::string>& arguments) {
    if (arguments.size() != 3) {
        std::fputs("usage: vantorelle-server copy FROM TO (see --help)\n", stderr);
        return 2;
    }
    try {
        vantorelle::server::CopyCounts counts =
            vantorelle::server::copyStorage(arguments[1], arguments[2]);
        std::printf("copied %lld players, %lld devices, %lld accounts, %lld passes\n",
                    static_cast<long long>(counts.players), static_cast<long long>(counts.devices),
                    static_cast<long long>(counts.accounts), static_cast<long long>(counts.passes));
        return 0;
    } catch (const vantorelle::server::StoreError& error) {
        std::fprintf(stderr, "vantorelle-server copy: %s\n", error.what());
        return 1;
    }
}

// Idle connections cost a descriptor each: take all the descriptors the system allows.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vantorelle::server;

    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments.front() == "copy") {
        return copyCommand(arguments);
    }
    raiseDescriptorLimit();
    SettingsOutcome loaded = loadSettings(arguments, vantorelle::settings::kCipherKey);
    if (loaded.help) {
        std::fputs(usage(), stdout);
        return 0;
    }
    if (!loaded.settings) {
        std::fprintf(stderr, "vantorelle-server: %s\n", loaded.error.c_str());
        return 2;
    }

    // Signals are taken by one waiting thread, never by a handler inside a worker, so stopping
    // is an ordinary call. Blocked before any thread starts, so every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A shell starts background jobs with SIGINT ignored; a waited-for signal must not be.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    std::unique_ptr<Server> server = Server::open(*loaded.settings, error);
    if (!server) {
        std::fprintf(stderr, "vantorelle-server: %s\n", error.c_str());
        return 1;
    }
    logLine(server->describe());

    std::atomic<bool> finished = false;
    std::thread waiter([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        if (finished) {
            return;
        }
        logLine(received == SIGINT ? "SIGINT: stopping" : "SIGTERM: stopping");
        // A signal that comes while serving is still starting up would find nothing to stop.
        while (!finished && !server->running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        server->stop();
    });
    bool served = server->run();
    finished = true;
    if (!served) {
        logLine("serving failed");
        pthread_kill(waiter.native_handle(), SIGTERM);
    }
    waiter.join();
    logLine("stopped");
    return served ? 0 : 1;
}
