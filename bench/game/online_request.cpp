// The online service's main-thread cost per request: building the body of a request (JSON
// text, cipher, base64) and reading the answer (cipher, JSON, "status"). The transfer itself
// runs on the HTTP client's workers and is not measured here.
#include <benchmark/benchmark.h>

#include <string>

#include "game/common/CommonUtils.h"
#include "game/online/PlayerWire.h"

namespace {

using vantorelle::wire::Params;

// A push after a session of 20 passes, with every item pending.
Params pushParams() {
    std::string passes;
    for (int level = 100; level < 120; ++level) {
        passes += std::to_string(level) + "," + std::to_string(60 + level) + "|";
    }
    return {{"me", "0123456789abcdef0123456789abcdef"},
            {"coin", "140"},
            {"lottery", "1700000000"},
            {"rate", "1.4.0"},
            {"sharever", "1.4.0"},
            {"share", "1700003600"},
            {"fb", "1"},
            {"pass", passes},
            {"update", "5073796fafff017746055c94"}};
}

void BM_HandshakeRequestBody(benchmark::State& state) {
    const Params none;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vantorelle::wire::requestBody(none));
    }
}
BENCHMARK(BM_HandshakeRequestBody);

void BM_PushRequestBody(benchmark::State& state) {
    const Params params = pushParams();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vantorelle::wire::requestBody(params));
    }
}
BENCHMARK(BM_PushRequestBody);

void BM_LoadInfoResponse(benchmark::State& state) {
    const std::string body = vantorelle::CommonUtils::encrypt(
        R"({"status":"ok","update":"5073796fafff017746055c94","coin":"140","passed":"120",)"
        R"("lottery":"1700000000","rate":"1.4.0","sharever":"1.4.0","share":"1700003600",)"
        R"("fb":"1"})");
    std::string json;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vantorelle::wire::readResponse(body, json));
    }
}
BENCHMARK(BM_LoadInfoResponse);

}  // namespace
