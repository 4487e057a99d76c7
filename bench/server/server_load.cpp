// server_load: requests per second and latency percentiles of one action, or of the realistic
// mix, against running game servers on loopback. Each client thread keeps one connection alive
// as one player and sends requests for a fixed time (or a fixed number); clients are spread
// over the given ports. Several rounds; medians are printed.
//   mix: 30% handshake, 20% loadinfo, 10% loadpassed, 5% me, 35% syncinfo (each push passes
//   one more level, so pass lists grow as they do in play)
//
//   server_load --ports 8390[,8391] --action handshake|loadinfo|loadpassed|me|syncinfo|mix
//               --clients 16 [--seconds 5 | --requests 2000] [--rounds 3] [--key-file FILE]

#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/common/Cipher.h"
#include "vantorelle/BuildSettings.h"

namespace {

using Clock = std::chrono::steady_clock;

// Hard bounds whatever the arguments ask: a load run always ends by itself.
constexpr int kMaxClients = 256;
// Counted per client and per round, not in total. It is also the default of Options::requests, so
// a run given only --seconds still stops a client at this many.
constexpr int kMaxRequests = 100000;
constexpr auto kMaxRoundTime = std::chrono::seconds(60);
// Level numbers sent by push() run from 0 to 1137 and then start over.
constexpr int kLevels = 1138;

// The time limit and the request limit both hold in every round, and whichever is reached first
// ends a client. With --requests alone, the time limit is kMaxRoundTime.
struct Options {
    std::vector<int> ports;
    std::string action = "handshake";
    int clients = 1;
    int requests = kMaxRequests;
    int seconds = 0;  // 0: run `requests` requests
    int rounds = 3;
    std::string key = vantorelle::settings::kCipherKey;
};

// parse() has to refuse other names, because Player::run() treats whatever it does not recognise
// as syncinfo.
bool knownAction(const std::string& action) {
    for (const char* name : {"handshake", "loadinfo", "loadpassed", "me", "syncinfo", "mix"}) {
        if (action == name) {
            return true;
        }
    }
    return false;
}

// Writes every value as a JSON string, numbers included, so callers pass coins and levels through
// std::to_string. An empty map gives "{}", which is the handshake's body.
std::string json(const std::map<std::string, std::string>& members) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [name, value] : members) {
        writer.Key(name.c_str());
        writer.String(value.c_str());
    }
    writer.EndObject();
    return buffer.GetString();
}

// One keep-alive connection to one port. The same key encrypts the requests and decrypts the
// answers. Each client thread has its own Channel through its Player, so nothing here is locked.
class Channel {
public:
    Channel(int port, const std::string& key) : http_("127.0.0.1", port), key_(key) {
        http_.set_keep_alive(true);
        // Without this, Nagle's algorithm could hold back small packets and the wait would show up
        // in the latencies.
        http_.set_tcp_nodelay(true);
        // A server that stops answering costs a failed call after 10 seconds instead of a thread
        // that never joins.
        http_.set_read_timeout(10, 0);
    }

    // The decrypted answer's members, empty on any failure.
    std::map<std::string, std::string> call(const std::string& action,
                                            const std::map<std::string, std::string>& members) {
        std::string body = "data=" + vantorelle::cipher::encrypt(key_, json(members));
        auto result =
            http_.Post(("/" + action + ".do").c_str(), body, "application/x-www-form-urlencoded");
        std::map<std::string, std::string> answer;
        // No connection, a timeout and a status other than 200 all end as an empty map. Callers
        // then read a missing member through operator[] as "", so one comparison covers both
        // transport and server errors.
        if (!result || result->status != 200) {
            return answer;
        }
        rapidjson::Document document;
        document.Parse(vantorelle::cipher::decrypt(key_, result->body).c_str());
        if (!document.IsObject()) {
            return answer;
        }
        for (const auto& member : document.GetObject()) {
            // Members that are not strings are dropped, so a number or null looks to the caller
            // like a missing member.
            if (member.value.IsString()) {
                answer[member.name.GetString()] = member.value.GetString();
            }
        }
        return answer;
    }

private:
    httplib::Client http_;
    std::string key_;
};

// Latencies hold the failed requests too. A client whose player could not be set up reports one
// error and no latencies.
struct ClientResult {
    std::vector<double> latencies;  // milliseconds
    int errors = 0;
};

// One player on one connection.
class Player {
public:
    Player(int port, const std::string& key, int index) : channel_(port, key), index_(index) {
        // The order matters: the id code comes from registering the device, and loadinfo needs
        // that code to return the stamp the first push sends. These two calls happen before
        // runClient() starts timing requests.
        device_ = newDevice();
        idCode_ = registered(device_);
        stamp_ = channel_.call("loadinfo", {{"me", idCode_}})["update"];
    }

    bool ready() const { return !idCode_.empty() && !stamp_.empty(); }

    bool run(const std::string& action) {
        if (action == "handshake") {
            return !channel_.call("handshake", {})["time"].empty();
        }
        if (action == "loadinfo") {
            auto answer = channel_.call("loadinfo", {{"me", idCode_}});
            return !answer["update"].empty();
        }
        if (action == "loadpassed") {
            return channel_.call("loadpassed", {{"me", idCode_}})["status"] == "ok";
        }
        // The code returned for a new device is only checked, not stored, so the player goes on
        // under its own idCode_. The count starts at 0: calls 0, 2, 4 use device_, calls 1, 3, 5 a
        // new name.
        if (action == "me") {
            // Half the identity checks come from a new install, half from this one again.
            return !registered(meCalls_++ % 2 ? newDevice() : device_).empty();
        }
        return push();
    }

private:
    std::string newDevice() {
        // The random parts keep names from repeating between rounds and runs, where the same index
        // comes back; a repeated name would not be a new install.
        return "load-" + std::to_string(index_) + "-" + std::to_string(random_()) +
               std::to_string(random_());
    }

    std::string registered(const std::string& device) {
        return channel_.call(
            "me", {{"did", device}, {"gid", ""}, {"fid", ""}, {"name", ""}, {"from", "2"}})["me"];
    }

    // A level pass and a coin change on the current stamp: a write every time.
    bool push() {
        // The sixth push has passed_ = 5 and sends coin "5" and pass "5,105|". Push number 1139
        // wraps to level 0, but its coin value is still new.
        int level = passed_ % kLevels;
        auto answer = channel_.call(
            "syncinfo", {{"me", idCode_},
                         {"coin", std::to_string(passed_)},
                         {"lottery", ""},
                         {"rate", ""},
                         {"sharever", ""},
                         {"share", ""},
                         {"fb", ""},
                         {"pass", std::to_string(level) + "," + std::to_string(100 + level) + "|"},
                         {"update", stamp_}});
        // Each push must carry the stamp from the answer before it, so this is replaced before the
        // outcome is checked.
        stamp_ = answer["update"];
        ++passed_;
        return answer["status"] == "ok" && answer["result"] == "ok";
    }

    Channel channel_;
    int index_;
    std::random_device random_;
    std::string device_;
    std::string idCode_;
    std::string stamp_;
    int passed_ = 0;
    int meCalls_ = 0;
};

// The action of the i-th request of a client: the action itself, or the mix's share of each.
const std::string& actionOf(const Options& options, int i) {
    // Built once, on first use; the language makes that safe when several client threads arrive
    // together. The percentages must add up to 100, the number of slots the index below can reach.
    // Slots 0-29 are handshake, 30-49 loadinfo, 50-59 loadpassed, 60-64 me and 65-99 syncinfo.
    static const std::vector<std::string> kMix = [] {
        std::vector<std::string> mix;
        for (auto [name, percent] :
             {std::pair{"handshake", 30}, std::pair{"loadinfo", 20}, std::pair{"loadpassed", 10},
              std::pair{"me", 5}, std::pair{"syncinfo", 35}}) {
            mix.insert(mix.end(), static_cast<std::size_t>(percent), name);
        }
        return mix;
    }();
    if (options.action != "mix") {
        return options.action;
    }
    // A stride through the hundred slots that visits each once: an even spread, no runs.
    return kMix[static_cast<std::size_t>((i * 37) % 100)];
}

// Runs on its own thread and builds a new player each time, so every round starts with newly
// registered players.
ClientResult runClient(const Options& options, int port, int index, Clock::time_point deadline) {
    ClientResult result;
    Player player(port, options.key, index);
    if (!player.ready()) {
        result.errors = 1;
        return result;
    }
    // Reserves at most 20000 entries, about 160 kB per client, even when the request limit is far
    // higher. Longer runs grow the vector outside the timed span.
    result.latencies.reserve(static_cast<std::size_t>(std::min(options.requests, 20000)));
    // The deadline is looked at only between requests, so a request already under way is finished
    // and counted.
    for (int i = 0; i < options.requests && Clock::now() < deadline; ++i) {
        // Adding the index starts each client at another place in the mix. With the stride of 37,
        // client 0 begins at slots 0, 37, 74, 11 (handshake, loadinfo, syncinfo, handshake), while
        // client 1 begins at 37.
        const std::string& action = actionOf(options, i + index);
        auto start = Clock::now();
        bool ok = player.run(action);
        auto end = Clock::now();
        result.latencies.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        result.errors += ok ? 0 : 1;
    }
    return result;
}

struct Round {
    double rps = 0;
    double p50 = 0;
    double p99 = 0;
    int requests = 0;
    int errors = 0;
};

// Expects ascending values and rounds the position down without interpolating. For 200 samples, p
// = 0.99 gives 0.99 * 199 = 197.01, so index 197. No samples give 0.
double percentile(std::vector<double>& sorted, double p) {
    if (sorted.empty()) {
        return 0;
    }
    std::size_t index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
    return sorted[index];
}

Round runRound(const Options& options) {
    // Sized before any thread starts and never resized, so each thread can write its own element
    // without a lock.
    std::vector<ClientResult> results(static_cast<std::size_t>(options.clients));
    std::vector<std::thread> threads;
    auto deadline = Clock::now() +
                    (options.seconds > 0 ? std::chrono::seconds(options.seconds) : kMaxRoundTime);
    auto start = Clock::now();
    for (int c = 0; c < options.clients; ++c) {
        // Clients take the ports in turn: with two ports, even clients use the first and odd ones
        // the second.
        int port = options.ports[static_cast<std::size_t>(c) % options.ports.size()];
        // c and port are copied because they change or go out of scope while the thread runs. The
        // rest is captured by reference and stays alive until the joins below.
        threads.emplace_back([&, c, port] {
            results[static_cast<std::size_t>(c)] = runClient(options, port, c, deadline);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    Round round;
    for (auto& result : results) {
        all.insert(all.end(), result.latencies.begin(), result.latencies.end());
        round.errors += result.errors;
    }
    std::sort(all.begin(), all.end());
    round.requests = static_cast<int>(all.size());
    round.rps = static_cast<double>(all.size()) / seconds;
    round.p50 = percentile(all, 0.50);
    round.p99 = percentile(all, 0.99);
    return round;
}

// Takes a copy, so the caller's order is kept. Needs at least one value, which the lower bound of
// 1 on --rounds provides. For an even count it returns the upper middle value: index 2 of 4.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool parse(int argc, char** argv, Options& options) {
    // Reads name and value pairs. A last name without a value would be skipped here, which is why
    // main() checks the parity of argc first.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string name = argv[i];
        std::string value = argv[i + 1];
        if (name == "--ports") {
            std::stringstream list(value);
            for (std::string port; std::getline(list, port, ',');) {
                options.ports.push_back(std::stoi(port));
            }
        } else if (name == "--action") {
            options.action = value;
        } else if (name == "--clients") {
            options.clients = std::clamp(std::stoi(value), 1, kMaxClients);
        } else if (name == "--requests") {
            options.requests = std::clamp(std::stoi(value), 1, kMaxRequests);
        } else if (name == "--seconds") {
            // The lower bound of 1 means that 0, which stands for a run by request count, comes
            // only from the default.
            options.seconds = std::clamp(std::stoi(value), 1, 60);
        } else if (name == "--rounds") {
            options.rounds = std::clamp(std::stoi(value), 1, 9);
        } else if (name == "--key-file") {
            std::ifstream in(value);
            // Only the first line is the key, without its line break.
            std::getline(in, options.key);
        } else {
            return false;
        }
    }
    return !options.ports.empty() && knownAction(options.action);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // The program name plus whole pairs make argc odd, so an even count means an option lacks its
    // value.
    if (argc % 2 == 0 || !parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: server_load --ports P[,P...] --action "
                     "handshake|loadinfo|loadpassed|me|syncinfo|mix [--clients N] "
                     "[--seconds S | --requests N] [--rounds N] [--key-file FILE]\n");
        return 2;
    }
    std::vector<double> rps;
    std::vector<double> p50;
    std::vector<double> p99;
    int errors = 0;
    int requests = 0;
    for (int r = 0; r < options.rounds; ++r) {
        Round round = runRound(options);
        rps.push_back(round.rps);
        p50.push_back(round.p50);
        p99.push_back(round.p99);
        // Errors and requests are summed over the rounds, while the speed and latencies are
        // medians. Each median is taken separately, so the three printed figures may come from
        // different rounds.
        errors += round.errors;
        requests += round.requests;
    }
    std::printf(
        "action=%s clients=%d servers=%zu requests=%d errors=%d rps=%.0f p50_ms=%.3f "
        "p99_ms=%.3f (medians of %d rounds)\n",
        options.action.c_str(), options.clients, options.ports.size(), requests, errors,
        median(rps), median(p50), median(p99), options.rounds);
    // A single failed request or player set-up in any round makes the exit status 1; wrong
    // arguments give 2.
    return errors == 0 ? 0 : 1;
}
