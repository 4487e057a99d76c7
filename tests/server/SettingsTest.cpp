// Where the settings come from and what is refused.

#include <gtest/gtest.h>

#include <fstream>

#include "ServerHarness.h"
#include "server/app/Settings.h"

namespace vantorelle::server {
namespace {

// 22 characters long, the length that the refusal test below expects of a key.
constexpr const char* kBuildKey = "Ab3dEf6hIj9kLm2nOp5qRs";

using Variables = std::map<std::string, std::string>;

// Runs loadSettings() with a lookup in `variables` in place of the process environment, so
// variables set on the test machine do not reach it through the lookup. A missing name gives
// nullopt, which differs from a variable set to the empty string. The lambda holds its own copy of
// the map.
SettingsOutcome load(std::vector<std::string> arguments, Variables variables = {}) {
    return loadSettings(arguments, kBuildKey, [variables](const char* name) {
        auto it = variables.find(name);
        return it == variables.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
}

TEST(SettingsTest, DefaultsServeSqliteOnLoopbackWithTheBuildKey) {
    SettingsOutcome outcome = load({});
    ASSERT_TRUE(outcome.settings) << outcome.error;
    EXPECT_EQ(outcome.settings->host, "127.0.0.1");
    EXPECT_EQ(outcome.settings->port, 8390);
    EXPECT_TRUE(outcome.settings->postgres.empty());
    EXPECT_EQ(outcome.settings->key, kBuildKey);
}

TEST(SettingsTest, CommandLineOverEnvironmentOverConfigFile) {
    testing::TempDir dir;
    std::string config = dir.path() + "/server.conf";
    std::string keyFile = dir.path() + "/key";
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before load() reads it.
    std::ofstream(config) << "# comment\nlisten = 0.0.0.0:9000\ndata-dir = /from/config\n"
                             "postgres = host=config\nthreads = 5\n";
    // The newline at the end must not become part of the key; the comparison below expects the 22
    // characters alone.
    std::ofstream(keyFile) << "Qq1wWe2rRt3yYu4iIo5pPa\n";
    SettingsOutcome outcome =
        load({"--listen", "127.0.0.1:8391", "--config", config, "--key-file=" + keyFile},
             {{"VANTORELLE_DATA_DIR", "/from/env"}, {"VANTORELLE_LISTEN", "127.0.0.2:1"}});
    ASSERT_TRUE(outcome.settings) << outcome.error;
    const Settings& s = *outcome.settings;
    // The listen address is given in all three sources and the command line wins. The data
    // directory is in the environment and the config file, and the environment wins. The remaining
    // two values stand only in the file.
    EXPECT_EQ(s.host, "127.0.0.1");
    EXPECT_EQ(s.port, 8391);
    EXPECT_EQ(s.dataDir, "/from/env");
    // The value contains an equals sign itself, so a config line has to be split at its first one
    // only.
    EXPECT_EQ(s.postgres, "host=config");
    EXPECT_EQ(s.threads, 5);
    EXPECT_EQ(s.key, "Qq1wWe2rRt3yYu4iIo5pPa");
    EXPECT_EQ(s.sqlitePath(), "/from/env/vantorelle.sqlite3");
}

TEST(SettingsTest, KeyFromTheEnvironmentAndIpv6Listen) {
    SettingsOutcome outcome =
        load({"--listen", "[::1]:0"}, {{"VANTORELLE_CIPHER_KEY", "Zz9yXx8wWv7uUt6sSr5qQp"}});
    ASSERT_TRUE(outcome.settings) << outcome.error;
    // The brackets keep the colons of the address apart from the one before the port, and are not
    // part of the host.
    EXPECT_EQ(outcome.settings->host, "::1");
    // Port 0 is a valid setting: binding to it lets the system choose a free port.
    EXPECT_EQ(outcome.settings->port, 0);
    EXPECT_EQ(outcome.settings->key, "Zz9yXx8wWv7uUt6sSr5qQp");
}

TEST(SettingsTest, TlsAndLimitsComeFromAnySource) {
    SettingsOutcome outcome = load({"--tls-cert", "/etc/v/chain.pem", "--new-players-per-minute=0"},
                                   {{"VANTORELLE_TLS_KEY", "/etc/v/key.pem"},
                                    {"VANTORELLE_REQUEST_TIMEOUT", "3"},
                                    {"VANTORELLE_MAX_CONNECTIONS", "500"}});
    ASSERT_TRUE(outcome.settings) << outcome.error;
    // The certificate and its key come from different sources here and still end up together. The
    // test creates neither file, so loading has to take the paths as they are given.
    EXPECT_EQ(outcome.settings->tlsCertificate, "/etc/v/chain.pem");
    EXPECT_EQ(outcome.settings->tlsKey, "/etc/v/key.pem");
    // Zero is accepted for this limit, while the refusal test below expects zero to be rejected
    // for the threads and the request timeout.
    EXPECT_EQ(outcome.settings->newPlayersPerMinute, 0);
    EXPECT_EQ(outcome.settings->requestTimeout, 3);
    EXPECT_EQ(outcome.settings->maxConnections, 500);
}

TEST(SettingsTest, TheWebHostSettingsComeFromAnySource) {
    // A real directory is needed, because a web root that is not a folder is refused.
    testing::TempDir web;
    SettingsOutcome outcome =
        load({"--web-root", web.path()},
             {{"VANTORELLE_ALLOWED_ORIGINS", "https://play.example, http://127.0.0.1:8080,"}});
    ASSERT_TRUE(outcome.settings) << outcome.error;
    EXPECT_EQ(outcome.settings->webRoot, web.path());
    // The list is split at commas and the space after a comma is dropped. The comma at the end
    // adds no empty third origin.
    EXPECT_EQ(outcome.settings->allowedOrigins,
              (std::vector<std::string>{"https://play.example", "http://127.0.0.1:8080"}));
    SettingsOutcome none = load({});
    ASSERT_TRUE(none.settings);
    EXPECT_TRUE(none.settings->webRoot.empty());
    EXPECT_TRUE(none.settings->allowedOrigins.empty());
}

TEST(SettingsTest, RefusalsNameTheProblemButNeverTheKey) {
    struct Case {
        std::vector<std::string> arguments;
        Variables variables;
        const char* error;
    };
    // Each expected text is only a fragment of the message. Port 99999 is above 65535, the highest
    // there is. An origin is scheme, host and optional port, so a path, a wildcard or a scheme
    // such as ftp is refused.
    const Case cases[] = {
        {{"--listen", "8390"}, {}, "--listen wants HOST:PORT"},
        {{"--listen", "host:99999"}, {}, "--listen wants HOST:PORT"},
        {{"--listen"}, {}, "--listen needs a value"},
        {{"--key", "Zz9yXx8wWv7uUt6sSr5qQp"}, {}, "not taken on the command line"},
        {{"--frobnicate"}, {}, "unknown argument"},
        {{"--threads", "0"}, {}, "--threads wants a number"},
        {{"--connections", "many"}, {}, "--connections wants a number"},
        {{"--request-timeout", "0"}, {}, "--request-timeout wants a number"},
        {{"--new-players-per-minute", "-1"}, {}, "--new-players-per-minute wants a number"},
        {{}, {{"VANTORELLE_CIPHER_KEY", "shortsecret"}}, "must be 22 characters"},
        {{"--key-file", "/nonexistent/key"}, {}, "cannot read the key file"},
        {{"--config", "/nonexistent/conf"}, {}, "cannot read the config file"},
        {{"--web-root", "/nonexistent/web"}, {}, "--web-root /nonexistent/web is not a folder"},
        {{"--allowed-origins", "https://play.example/game"}, {}, "--allowed-origins wants"},
        {{"--allowed-origins", "*"}, {}, "--allowed-origins wants"},
        {{"--allowed-origins", "ftp://play.example"}, {}, "--allowed-origins wants"},
    };
    for (const Case& c : cases) {
        SettingsOutcome outcome = load(c.arguments, c.variables);
        EXPECT_FALSE(outcome.settings);
        EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
        // Both key values are searched for in the message of every case, so neither the key of the
        // wrong length nor the one given as an argument may be quoted back.
        EXPECT_EQ(outcome.error.find("shortsecret"), std::string::npos);
        EXPECT_EQ(outcome.error.find("Zz9yXx8wWv7uUt6sSr5qQp"), std::string::npos);
    }
    EXPECT_TRUE(load({"--help"}).help);
}

}  // namespace
}  // namespace vantorelle::server
