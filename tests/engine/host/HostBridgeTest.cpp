/*
 * Checks the host-call layer in process, with lambdas standing in for host methods. A test files a
 * lambda in the registry under class, method and signature, calls it through the current bridge,
 * then compares the status, the returned value and what the lambda wrote to captured locals.
 * Signature parsing and UTF-8 repair are also tested directly, without a bridge. The registry and
 * the installed bridge are process-wide, so fixture tests share them and depend on the teardown
 * between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/HostBridge.h"
#include "engine/host/HostRegistry.h"

using engine::HostBridge;
using engine::HostCallStatus;
using engine::HostRegistry;
using engine::HostSignature;
using engine::HostType;
using engine::HostValue;

namespace {

// Class names use slashes. The dotted spelling counts as a different class, which the
// missing-method test checks.
constexpr const char* kUtils = "org/vantorelle/RoDevaz";

// A fresh registry per test, installed as the current bridge.
class HostBridgeTest : public ::testing::Test {
protected:
    // Runs after the test body has returned, when the locals that the registered lambdas hold by
    // reference are already gone. A registry kept for the next test would still offer those
    // lambdas.
    void TearDown() override { HostRegistry::destroyInstance(); }
    HostRegistry& registry() { return *HostRegistry::getInstance(); }
    // Looks up the current bridge on each call instead of caching it, so a later install takes
    // effect at once.
    HostBridge& bridge() { return HostBridge::current(); }
};

}  // namespace

TEST(HostSignature, ParsesSupportedTypesAndRejectsOthers) {
    struct Case {
        const char* text;
        bool valid;
        std::vector<HostType> parameters;
        HostType result;
    };
    // A String parameter runs from L to its semicolon, so (ZIJFDLjava/lang/String;)Z yields six
    // parameters. The rejected rows cover missing parentheses, a missing result, void as a
    // parameter, text after the result, an array, another class and a class name without its
    // semicolon.
    const Case cases[] = {
        {"()V", true, {}, HostType::Void},
        {"()Ljava/lang/String;", true, {}, HostType::String},
        {"(Ljava/lang/String;)V", true, {HostType::String}, HostType::Void},
        {"(ZIJFDLjava/lang/String;)Z",
         true,
         {HostType::Boolean, HostType::Int, HostType::Long, HostType::Float, HostType::Double,
          HostType::String},
         HostType::Boolean},
        {"", false, {}, HostType::Void},
        {"V", false, {}, HostType::Void},
        {"()", false, {}, HostType::Void},
        {"(V)V", false, {}, HostType::Void},
        {"()VV", false, {}, HostType::Void},
        {"([B)V", false, {}, HostType::Void},
        {"(Ljava/lang/Object;)V", false, {}, HostType::Void},
        {"(Ljava/lang/String)V", false, {}, HostType::Void},
        {"(I", false, {}, HostType::Void},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = HostSignature::parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.valid);
        // Rejected rows carry filler parameters and results, which are not compared.
        if (parsed) {
            EXPECT_EQ(parsed->parameters, c.parameters);
            EXPECT_EQ(parsed->result, c.result);
        }
    }
}

// The short helpers take no signature, so registering and calling must each derive the same one
// from the helper used and its arguments. Otherwise the lookup would miss.
TEST_F(HostBridgeTest, CallsRegisteredMethodsBySignature) {
    int skipped = 0;
    std::string clipboard;
    registry().registerVoid(kUtils, "skipMarket", [&] { ++skipped; });
    registry().registerVoidWithString(kUtils, "setClipboard",
                                      [&](const std::string& text) { clipboard = text; });
    registry().registerString(kUtils, "getVersion", [] { return std::string("2.1"); });

    EXPECT_TRUE(bridge().callVoid(kUtils, "skipMarket"));
    EXPECT_EQ(skipped, 1);
    EXPECT_TRUE(bridge().callVoid(kUtils, "setClipboard", "copied"));
    EXPECT_EQ(clipboard, "copied");
    EXPECT_EQ(bridge().callString(kUtils, "getVersion"), "2.1");
    // Spells out the signature that registerString implies, tying the helper to the explicit form.
    EXPECT_TRUE(bridge().hasStaticMethod(kUtils, "getVersion", "()Ljava/lang/String;"));
}

TEST_F(HostBridgeTest, MissingClassMethodOrSignatureIsReportedMissing) {
    int calls = 0;
    registry().registerVoid(kUtils, "videoLoad", [&] { ++calls; });
    registry().registerString(kUtils, "videoIsReady", [] { return std::string("1"); });

    struct Case {
        const char* className;
        const char* method;
        const char* signature;
    };
    // Each row is a near miss of a registered method: another class, a lower-case l in the name,
    // the wrong result type in either direction, or dots for slashes. A match must be exact in all
    // three parts.
    const Case cases[] = {
        {"org/vantorelle/Other", "videoLoad", "()V"},   {kUtils, "videoload", "()V"},
        {kUtils, "videoLoad", "()Ljava/lang/String;"},  {kUtils, "videoIsReady", "()V"},
        {"org.vantorelle.RoDevaz", "videoLoad", "()V"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.className) + "." + c.method + c.signature);
        EXPECT_FALSE(bridge().hasStaticMethod(c.className, c.method, c.signature));
        // The query and the call must agree, so a caller can rely on either one to detect an
        // absent method.
        EXPECT_EQ(bridge().callStatic(c.className, c.method, c.signature).status,
                  HostCallStatus::Missing);
    }
    // An absent method gives nullopt, which stays distinct from a method that returned an empty
    // string.
    EXPECT_EQ(bridge().callString(kUtils, "getMobileId"), std::nullopt);
    EXPECT_FALSE(bridge().callVoid(kUtils, "videoShow"));
    EXPECT_EQ(calls, 0);
}

TEST_F(HostBridgeTest, BadSignaturesArgumentsAndResultsAreReportedNotCalled) {
    int calls = 0;
    registry().registerStaticMethod(kUtils, "count", "(I)V", [&](const auto&) {
        ++calls;
        return HostValue{};
    });
    // A host method that breaks its own signature.
    registry().registerStaticMethod(kUtils, "broken", "()Ljava/lang/String;",
                                    [](const auto&) { return HostValue{std::int32_t{3}}; });

    // The method name exists, but "(I" has no closing parenthesis. The malformed signature is
    // reported as such and not as a missing method.
    EXPECT_EQ(bridge().callStatic(kUtils, "count", "(I", {std::int32_t{1}}).status,
              HostCallStatus::BadSignature);
    // Arguments are matched by type without conversion: the text "1" does not pass for an int, and
    // leaving the argument out fails the same way.
    EXPECT_EQ(bridge().callStatic(kUtils, "count", "(I)V", {std::string("1")}).status,
              HostCallStatus::BadArguments);
    EXPECT_EQ(bridge().callStatic(kUtils, "count", "(I)V").status, HostCallStatus::BadArguments);
    // Checked before the valid call below, so zero proves that none of the three rejected calls
    // reached the lambda.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(bridge().callStatic(kUtils, "count", "(I)V", {std::int32_t{1}}).ok());
    EXPECT_EQ(calls, 1);

    // The signature promises a string but the method returns the int 3. This can be found only
    // after the method has run, and callString then turns it into nullopt.
    EXPECT_EQ(bridge().callStatic(kUtils, "broken", "()Ljava/lang/String;").status,
              HostCallStatus::BadResult);
    EXPECT_EQ(bridge().callString(kUtils, "broken"), std::nullopt);
    // An unsupported signature is refused at registration, before any call is made.
    EXPECT_FALSE(registry().registerStaticMethod(kUtils, "bad", "(Ljava/lang/Object;)V",
                                                 [](const auto&) { return HostValue{}; }));
}

TEST_F(HostBridgeTest, StringsRoundTripAsUtf8) {
    std::string received;
    registry().registerVoidWithString(kUtils, "appShare",
                                      [&](const std::string& text) { received = text; });
    registry().registerString(kUtils, "echo", [&] { return received; });

    // Mixes characters of one, two, three and four bytes. The four-byte one lies outside the basic
    // plane, where UTF-16 needs a surrogate pair. The space before "caf" also ends the hex escape,
    // which would otherwise swallow the letters.
    const std::string text = "Vantorelle \xE6\x8B\xBC\xE5\x9B\xBE \xF0\x9F\xA7\xA9 caf\xC3\xA9";
    ASSERT_TRUE(bridge().callVoid(kUtils, "appShare", text));
    EXPECT_EQ(received, text);
    EXPECT_EQ(bridge().callString(kUtils, "echo"), text);
    // The empty text must overwrite the earlier one, so the empty echo shows a delivered argument
    // and not a skipped call.
    ASSERT_TRUE(bridge().callVoid(kUtils, "appShare", ""));
    EXPECT_EQ(bridge().callString(kUtils, "echo"), "");
}

TEST(HostUtf8, InvalidSequencesBecomeReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string in;
        std::string out;
    };
    // Each byte that cannot be part of a valid sequence becomes its own replacement character: the
    // three-byte surrogate gives three, and the two bytes of the cut-off sequence give two. An
    // embedded NUL is kept, so its row passes an explicit length.
    const Case cases[] = {
        {"plain", "plain"},
        {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},
        {"a\xFF"
         "b",
         "a" + r + "b"},
        {"\xC0\xAF", r + r},                  // overlong "/"
        {"\xED\xA0\x80", r + r + r},          // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
        {"end\xE4\xB8", "end" + r + r},       // cut short
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::toValidUtf8(c.in), c.out);
    }
}

// Repair works in both directions: the lone lead byte C3 is replaced before the lambda sees it,
// and the stray FF in the result before the caller does.
TEST_F(HostBridgeTest, InvalidUtf8NeverReachesTheHost) {
    std::string received;
    registry().registerVoidWithString(kUtils, "setClipboard",
                                      [&](const std::string& text) { received = text; });
    registry().registerString(kUtils, "getMobileId", [] { return std::string("id\xFF"); });
    ASSERT_TRUE(bridge().callVoid(kUtils, "setClipboard", "x\xC3"));
    EXPECT_EQ(received, "x\xEF\xBF\xBD");
    EXPECT_EQ(bridge().callString(kUtils, "getMobileId"), "id\xEF\xBF\xBD");
}

TEST_F(HostBridgeTest, InstalledBridgeTakesOverAndNullRestoresTheRegistry) {
    class FixedBridge : public HostBridge {
    protected:
        // Claims every method, so a lookup made before the invocation cannot stop the call.
        bool findStaticMethod(std::string_view, std::string_view, std::string_view) override {
            return true;
        }
        engine::HostCallResult invokeStatic(std::string_view, std::string_view, std::string_view,
                                            const std::vector<HostValue>&) override {
            return {HostCallStatus::Ok, HostValue{std::string("jni")}};
        }
    };
    // Lives on the stack and is installed by address, so it must be uninstalled before this scope
    // ends or the current bridge would dangle.
    FixedBridge fixed;
    registry().registerString(kUtils, "getVersion", [] { return std::string("registry"); });
    HostBridge::install(&fixed);
    EXPECT_EQ(HostBridge::current().callString(kUtils, "getVersion"), "jni");
    HostBridge::install(nullptr);
    EXPECT_EQ(HostBridge::current().callString(kUtils, "getVersion"), "registry");
}

// The lambda removes its own entry while it is still executing. The registry must therefore keep
// the callable alive until the call returns, and the second call must find nothing.
TEST_F(HostBridgeTest, MethodMayUnregisterItselfWhileRunning) {
    int calls = 0;
    registry().registerVoid(kUtils, "once", [&] {
        ++calls;
        registry().unregisterStaticMethod(kUtils, "once", "()V");
    });
    EXPECT_TRUE(bridge().callVoid(kUtils, "once"));
    EXPECT_FALSE(bridge().callVoid(kUtils, "once"));
    EXPECT_EQ(calls, 1);
}
