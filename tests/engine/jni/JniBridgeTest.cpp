// The JNI host bridge on a real Java VM, started in this process with -Xcheck:jni: every test
// ends by checking that the VM printed no warning (a local reference leaked, an exception left
// unchecked, a string it did not accept).
//   - JniVm: the VM, its captured output
//   - strings in both directions, primitive arguments and results
//   - missing classes and methods, failing and misbehaving methods
//   - stress from the calling thread and from native threads

#include <gtest/gtest.h>
#include <jni.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/host/JniBridge.h"
#include "tests/support/CheckedJavaVm.h"

namespace {

using engine::HostCallStatus;
using engine::HostValue;
using engine::JniBridge;

constexpr const char* kProbe = "com/vantorelle/probe/ProbeHost";

// --- JniVm ---------------------------------------------------------------------------------------

// One VM for the process (a process can make only one); made by the first test that needs it.
JavaVM* startVm() {
    static JavaVM* vm = test::startCheckedJavaVm(VANTORELLE_JNI_PROBE_JAR);
    return vm;
}

class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(startVm(), nullptr) << "no Java VM";
        bridge_ = JniBridge::getInstance();
        ASSERT_NE(bridge_, nullptr);
    }
    void TearDown() override {
        const std::string printed = test::checkedJavaVmOutput();
        EXPECT_EQ(printed.find("WARNING"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("FATAL"), std::string::npos) << printed;
    }

    engine::HostCallResult call(const char* method, const char* signature,
                                std::vector<HostValue> arguments = {},
                                const char* className = kProbe) {
        return bridge_->callStatic(className, method, signature, std::move(arguments));
    }
    std::string text(const char* method) {
        auto result = call(method, "()Ljava/lang/String;");
        EXPECT_TRUE(result.ok()) << method;
        auto* value = std::get_if<std::string>(&result.value);
        return value ? *value : std::string();
    }

    JniBridge* bridge_ = nullptr;
};

// --- strings and values --------------------------------------------------------------------------

TEST_F(JniBridgeTest, TextsCrossBothWaysWithEveryCharacter) {
    struct Case {
        std::string utf8;
        // As Java holds it: UTF-16 length and code points.
        const char* java;
    };
    const std::vector<Case> cases{
        {"plain", "5 U+0070 U+006C U+0061 U+0069 U+006E"},
        {"", "0"},
        {"\xE6\xB1\x89\xE5\xAD\x97", "2 U+6C49 U+5B57"},                       // 汉字
        {"\xF0\x9F\x98\x80", "2 U+1F600"},                                     // an emoji: a pair
        {std::string("a\0b", 3), "3 U+0061 U+0000 U+0062"},                    // NUL inside
        {"\xE4\xB8\xAD \xF0\x9F\x8E\x89!", "5 U+4E2D U+0020 U+1F389 U+0021"},  // mixed
        {"caf\xC3\xA9", "4 U+0063 U+0061 U+0066 U+00E9"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(call("take", "(Ljava/lang/String;)V", {c.utf8}).ok());
        EXPECT_EQ(text("lastCodePoints"), c.java);
        EXPECT_EQ(text("last"), c.utf8) << c.java;
    }
}

TEST_F(JniBridgeTest, WhatOneSideCannotHoldArrivesAsReplacementCharacters) {
    const std::string invalid =
        "a\xFF"
        "b";
    ASSERT_TRUE(call("take", "(Ljava/lang/String;)V", {invalid}).ok());
    EXPECT_EQ(text("lastCodePoints"), "3 U+0061 U+FFFD U+0062");
    const std::string replaced =
        "a\xEF\xBF\xBD"
        "b";
    EXPECT_EQ(text("loneSurrogate"), replaced);
}

TEST_F(JniBridgeTest, PrimitiveArgumentsAndResults) {
    auto mixed = call("mix", "(IJZFD)Ljava/lang/String;",
                      {std::int32_t(-7), std::int64_t(1) << 40, true, 0.5f, 2.25});
    ASSERT_TRUE(mixed.ok());
    EXPECT_EQ(std::get<std::string>(mixed.value), "-7 1099511627776 true 0.5 2.25");
    auto negated = call("negate", "(Z)Z", {false});
    ASSERT_TRUE(negated.ok());
    EXPECT_EQ(std::get<bool>(negated.value), true);
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(call("calls", "()J").value));
}

// --- missing and failing methods -----------------------------------------------------------------

TEST_F(JniBridgeTest, MissingClassesAndMethodsAreReportedMissingEveryTime) {
    struct Case {
        const char* className;
        const char* method;
        const char* signature;
    };
    const std::vector<Case> cases{
        {"com/vantorelle/probe/NoSuchClass", "answer", "()Ljava/lang/String;"},
        {kProbe, "noSuchMethod", "()V"},
        {kProbe, "take", "()V"},                      // the name with another signature
        {kProbe, "answer", "()Ljava/lang/String;X"},  // not a signature at all
    };
    for (const Case& c : cases) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto result = bridge_->callStatic(c.className, c.method, c.signature);
            EXPECT_FALSE(result.ok()) << c.className << "." << c.method << c.signature;
            EXPECT_TRUE(std::holds_alternative<std::monostate>(result.value));
        }
        EXPECT_FALSE(bridge_->hasStaticMethod(c.className, c.method, c.signature));
    }
    EXPECT_EQ(call("noSuchMethod", "()V").status, HostCallStatus::Missing);
    EXPECT_EQ(bridge_->callString("com/vantorelle/probe/NoSuchClass", "answer"), std::nullopt);
    // The bridge is still usable: no exception was left pending.
    EXPECT_TRUE(bridge_->hasStaticMethod(kProbe, "answer", "()Ljava/lang/String;"));
    EXPECT_EQ(text("answer"), "answer");
}

TEST_F(JniBridgeTest, AThrowingMethodIsAFailedCallLoggedOnce) {
    testing::internal::CaptureStderr();
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(call("fail", "()V").status, HostCallStatus::Failed);
        EXPECT_EQ(bridge_->callString(kProbe, "failText"), std::nullopt);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    auto count = [&log](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = log.find(what); at != std::string::npos;
             at = log.find(what, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("java.lang.IllegalStateException: probe failure"), 1u) << log;
    EXPECT_EQ(count("java.lang.UnsupportedOperationException: no text today"), 1u) << log;
    EXPECT_EQ(text("answer"), "answer");
}

TEST_F(JniBridgeTest, ANullTextIsABadResult) {
    EXPECT_EQ(call("nothing", "()Ljava/lang/String;").status, HostCallStatus::BadResult);
    EXPECT_EQ(bridge_->callString(kProbe, "nothing"), std::nullopt);
}

// --- stress --------------------------------------------------------------------------------------

const std::string kShare = "\xE5\x88\x86\xE4\xBA\xAB \xF0\x9F\x98\x80";  // 分享 😀

// Alternating the two kinds of call the game makes most; the calls that failed.
int makeCalls(engine::HostBridge& bridge, int calls) {
    int failures = 0;
    for (int i = 0; i < calls; ++i) {
        const bool ok = i % 2 == 0 ? bridge.callString(kProbe, "answer") == "answer"
                                   : bridge.callVoid(kProbe, "take", kShare);
        failures += ok ? 0 : 1;
    }
    return failures;
}

std::atomic<int> nativeFailures{0};

void JNICALL callBack(JNIEnv*, jclass, jint calls) {
    nativeFailures += makeCalls(*JniBridge::getInstance(), calls);
}

// Thousands of calls from this thread and from native threads the VM has never seen: -Xcheck:jni
// warns as soon as one thread holds more local references than it planned for, so a leak of one
// reference per call shows within a few dozen calls. The native threads are detached as they end.
TEST_F(JniBridgeTest, ThousandsOfCallsFromManyThreadsLeakNothing) {
    constexpr int kCallsHere = 20000;
    constexpr int kThreads = 4;
    constexpr int kCallsPerThread = 5000;
    auto callsSoFar = [this] { return std::get<std::int64_t>(call("calls", "()J").value); };
    const std::int64_t before = callsSoFar();

    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, &failures, t] {
            failures[std::size_t(t)] = makeCalls(*bridge_, kCallsPerThread);
        });
    }
    EXPECT_EQ(makeCalls(*bridge_, kCallsHere), 0);
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int failed : failures) {
        EXPECT_EQ(failed, 0);
    }
    EXPECT_EQ(callsSoFar() - before, kCallsHere + kThreads * kCallsPerThread);
    EXPECT_EQ(text("last"), kShare);
    EXPECT_EQ(std::get<std::int32_t>(call("attachedThreads", "()I").value), 0)
        << "a native thread stayed attached after it ended";
}

// The Java host's game thread makes its calls inside a native method (the game's start), whose
// frame plans for only 16 local references: thousands of calls from there leak none either.
TEST_F(JniBridgeTest, ThousandsOfCallsFromInsideANativeMethodLeakNothing) {
    constexpr int kCalls = 20000;
    JNIEnv* env = JniBridge::currentEnv();
    ASSERT_NE(env, nullptr);
    jclass probe = env->FindClass(kProbe);
    ASSERT_NE(probe, nullptr);
    JNINativeMethod natives[] = {
        {const_cast<char*>("callBack"), const_cast<char*>("(I)V"),
         reinterpret_cast<void*>(&callBack)},
    };
    ASSERT_EQ(env->RegisterNatives(probe, natives, 1), JNI_OK);
    env->DeleteLocalRef(probe);
    const std::int64_t before = std::get<std::int64_t>(call("calls", "()J").value);

    ASSERT_TRUE(call("callFromNative", "(I)V", {std::int32_t(kCalls)}).ok());
    EXPECT_EQ(nativeFailures.load(), 0);
    EXPECT_EQ(std::get<std::int64_t>(call("calls", "()J").value) - before, kCalls);
}

}  // namespace
