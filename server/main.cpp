// vantorelle-server: the game server. Serves until SIGINT or SIGTERM, then finishes the
// requests under way and exits.

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "server/app/Log.h"
#include "server/app/Server.h"
#include "server/app/Settings.h"
#include "vantorelle/BuildSettings.h"

int main(int argc, char** argv) {
    using namespace vantorelle::server;

    std::vector<std::string> arguments(argv + 1, argv + argc);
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
