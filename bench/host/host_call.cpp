// One host call through the bridge the game uses, to the in-process registry (the desktop host)
// and over JNI to a Java VM started in this process (the Java host), for the three signatures
// the game calls: "()V" (videoLoad), "()Ljava/lang/String;" (videoIsReady, asked before every
// reward) and "(Ljava/lang/String;)V" with a share text in Chinese. The host methods do nearly
// nothing, so the figures are the bridges' own cost.

#include <benchmark/benchmark.h>
#include <jni.h>

#include <cstdlib>
#include <string>

#include "engine/host/HostRegistry.h"
#include "engine/host/JniBridge.h"

namespace {

constexpr const char* kClass = "com/vantorelle/bench/BenchHost";
// 我在Vantorelle的第7关卡住了，你能帮我解开这幅图吗？ and the share link: a real share's length.
const std::string kShareText =
    "\xE6\x88\x91\xE5\x9C\xA8Vantorelle\xE7\x9A\x84\xE7\xAC\xAC"
    "7"
    "\xE5\x85\xB3\xE5\x8D\xA1\xE4\xBD\x8F\xE4\xBA\x86\xEF\xBC\x8C\xE4\xBD\xA0\xE8\x83\xBD\xE5\xB8"
    "\xAE\xE6\x88\x91\xE8\xA7\xA3\xE5\xBC\x80\xE8\xBF\x99\xE5\xB9\x85\xE5\x9B\xBE\xE5\x90\x97\xEF"
    "\xBC\x9Fhttps://vantorelle.example/play";

engine::HostBridge& registry() {
    static engine::HostRegistry* bridge = [] {
        engine::HostRegistry* r = engine::HostRegistry::getInstance();
        static int loads = 0;
        static std::string shared;
        r->registerVoid(kClass, "videoLoad", [] { ++loads; });
        r->registerString(kClass, "videoIsReady", [] { return std::string("1"); });
        r->registerVoidWithString(kClass, "appShare",
                                  [](const std::string& text) { shared = text; });
        return r;
    }();
    return *bridge;
}

engine::HostBridge& jni() {
    static engine::JniBridge* bridge = [] {
        std::string classPath = std::string("-Djava.class.path=") + VANTORELLE_BENCH_HOST_JAR;
        JavaVMOption options[] = {{classPath.data(), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_6;
        args.nOptions = 1;
        args.options = options;
        JavaVM* vm = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
            std::abort();
        }
        engine::JniBridge::setJavaVm(vm);
        return engine::JniBridge::getInstance();
    }();
    return *bridge;
}

void run(benchmark::State& state, engine::HostBridge& bridge, int shape) {
    // The first call looks the method up; the game's calls after it find it kept.
    bool ok = true;
    for (auto _ : state) {
        switch (shape) {
            case 0:
                ok &= bridge.callVoid(kClass, "videoLoad");
                break;
            case 1:
                ok &= bridge.callString(kClass, "videoIsReady") == "1";
                break;
            default:
                ok &= bridge.callVoid(kClass, "appShare", kShareText);
                break;
        }
    }
    if (!ok) {
        state.SkipWithError("a host call failed");
    }
}

void BM_RegistryVoid(benchmark::State& state) {
    run(state, registry(), 0);
}
void BM_JniVoid(benchmark::State& state) {
    run(state, jni(), 0);
}
void BM_RegistryString(benchmark::State& state) {
    run(state, registry(), 1);
}
void BM_JniString(benchmark::State& state) {
    run(state, jni(), 1);
}
void BM_RegistryShareText(benchmark::State& state) {
    run(state, registry(), 2);
}
void BM_JniShareText(benchmark::State& state) {
    run(state, jni(), 2);
}

BENCHMARK(BM_RegistryVoid);
BENCHMARK(BM_JniVoid);
BENCHMARK(BM_RegistryString);
BENCHMARK(BM_JniString);
BENCHMARK(BM_RegistryShareText);
BENCHMARK(BM_JniShareText);

}  // namespace
