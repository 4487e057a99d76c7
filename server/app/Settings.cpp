/*
 * Turns command-line arguments, environment variables and an optional config file into one checked
 * Settings value, or into an error text or a request for help. loadSettings first gathers raw text
 * by option name into a map, going from the strongest source to the weakest, so a later source
 * only fills names that are still absent. It then converts and checks that text field by field,
 * and a name found nowhere keeps the default from the Settings struct. The first problem ends the
 * load, and the settings are handed over only after the last check has passed.
 */
#include "server/app/Settings.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "game/common/Cipher.h"

namespace vantorelle::server {

namespace {

// One table of settings: option name (also the config file name) and environment variable.
struct Option {
    const char* name;
    const char* environment;
};

// The one list of accepted names: the argument loop and the config reader both refuse a name that
// is not here. A new setting needs an entry here as well as code in loadSettings that reads it
// from the map.
constexpr std::array kOptions = {
    Option{"listen", "VANTORELLE_LISTEN"},
    Option{"data-dir", "VANTORELLE_DATA_DIR"},
    Option{"postgres", "VANTORELLE_POSTGRES"},
    Option{"key-file", "VANTORELLE_KEY_FILE"},
    Option{"key", "VANTORELLE_CIPHER_KEY"},  // never from the command line
    Option{"threads", "VANTORELLE_THREADS"},
    Option{"connections", "VANTORELLE_CONNECTIONS"},
    Option{"config", "VANTORELLE_CONFIG"},
    Option{"tls-cert", "VANTORELLE_TLS_CERT"},
    Option{"tls-key", "VANTORELLE_TLS_KEY"},
    Option{"max-connections", "VANTORELLE_MAX_CONNECTIONS"},
    Option{"request-timeout", "VANTORELLE_REQUEST_TIMEOUT"},
    Option{"new-players-per-minute", "VANTORELLE_NEW_PLAYERS_PER_MINUTE"},
    Option{"web-root", "VANTORELLE_WEB_ROOT"},
    Option{"allowed-origins", "VANTORELLE_ALLOWED_ORIGINS"},
};

// Exact, case-sensitive match; null when there is none. Callers pass an empty name for text that
// is not an option at all, and that matches no entry.
const Option* findOption(const std::string& name) {
    for (const Option& option : kOptions) {
        if (name == option.name) {
            return &option;
        }
    }
    return nullptr;
}

// Blank text comes back empty. Carriage returns count as space, so a config file with Windows line
// ends reads the same as one without.
std::string trim(std::string text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.back())) {
        text.pop_back();
    }
    std::size_t start = 0;
    while (start < text.size() && space(text[start])) {
        ++start;
    }
    return text.substr(start);
}

using Values = std::map<std::string, std::string>;

// Returns the error text, so an empty optional means success. Values from lines before a bad one
// stay in the map, which does no harm because the caller gives up on any error.
std::optional<std::string> readConfig(const std::string& path, Values& values) {
    std::ifstream in(path);
    if (!in) {
        return "cannot read the config file " + path;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = trim(line);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::size_t equals = line.find('=');
        std::string name = equals == std::string::npos ? "" : trim(line.substr(0, equals));
        // A line without an equals sign has an empty name and fails here too. A config file may
        // not name another one, so there is no nesting. The message gives path and line number but
        // not the line's text, which could hold the key.
        if (!findOption(name) || name == "config") {
            return path + ":" + std::to_string(number) +
                   ": expected one of the settings as "
                   "name = value";
        }
        // Only the first equals sign splits the line, so "postgres = host=db port=5432" keeps
        // "host=db port=5432" as its value. Since emplace leaves an existing entry alone, the
        // first of two lines with the same name wins.
        values.emplace(name, trim(line.substr(equals + 1)));  // earlier sources stay stronger
    }
    return std::nullopt;
}

std::optional<int> parseCount(const std::string& text, int low, int high) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "8x" stops early, while empty text, a leading space and a
    // value too large for int are all refused. Both bounds are inclusive.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// "HOST:PORT" or "[IPV6]:PORT".
bool parseListen(const std::string& text, Settings& settings) {
    // The last colon separates the port because an IPv6 host has colons of its own: "[::1]:8390"
    // gives host "::1" and port 8390. Refusing a colon at position 0 also keeps the host non-empty
    // for front() and back() below.
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    std::string host = text.substr(0, colon);
    if (host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    auto port = parseCount(text.substr(colon + 1), 0, 65535);
    if (host.empty() || !port) {
        return false;
    }
    // Written only once both parts are valid, so a refused text leaves the settings untouched.
    settings.host = host;
    settings.port = *port;
    return true;
}

// "scheme://host[:port]" as a browser sends it in Origin: lower-case http or https, a host, no
// path, no trailing slash.
bool isOrigin(const std::string& text) {
    std::size_t scheme = text.find("://");
    if (scheme == std::string::npos ||
        (text.compare(0, scheme, "http") != 0 && text.compare(0, scheme, "https") != 0)) {
        return false;
    }
    std::string rest = text.substr(scheme + 3);
    if (rest.empty()) {
        return false;
    }
    for (char c : rest) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                       c == ':' || c == '[' || c == ']';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// A comma-separated list of origins; false when one is not an origin.
bool parseOrigins(const std::string& text, std::vector<std::string>& origins) {
    // Empty pieces are skipped, so a trailing comma is accepted. Origins ahead of a bad one have
    // already been appended when this returns false.
    std::stringstream list(text);
    std::string one;
    while (std::getline(list, one, ',')) {
        one = trim(one);
        if (one.empty()) {
            continue;
        }
        if (!isOrigin(one)) {
            return false;
        }
        origins.push_back(one);
    }
    return true;
}

}  // namespace

std::string Settings::sqlitePath() const {
    return dataDir + "/vantorelle.sqlite3";
}

SettingsOutcome loadSettings(const std::vector<std::string>& arguments,
                             const std::string& defaultKey, const Environment& environment) {
    // An empty function selects getenv. A variable that is set but empty still counts as given.
    Environment getenvironment = environment ? environment : [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    SettingsOutcome outcome;
    Values values;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            outcome.help = true;
            return outcome;
        }
        // An argument without the two dashes gets an empty name and ends as unknown. Both
        // "--threads=8" and "--threads 8" work; the second form takes the next argument whatever
        // it looks like, so "--listen --help" makes "--help" the address.
        std::string name = argument.starts_with("--") ? argument.substr(2) : "";
        std::string value;
        if (std::size_t equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        } else if (findOption(name) && i + 1 < arguments.size()) {
            value = arguments[++i];
        } else if (findOption(name)) {
            outcome.error = "--" + name + " needs a value";
            return outcome;
        }
        // The table has to contain this name for the environment and the config file, so the
        // command line must refuse it separately.
        if (name == "key") {
            outcome.error = "the key is not taken on the command line; use --key-file";
            return outcome;
        }
        if (!findOption(name)) {
            outcome.error = "unknown argument " + argument + " (see --help)";
            return outcome;
        }
        // Plain assignment, so the last of a repeated option wins.
        values[name] = value;
    }
    for (const Option& option : kOptions) {
        // This also picks up the config file's path, so it has to run before the lookup below.
        if (auto value = getenvironment(option.environment); value && !values.count(option.name)) {
            values[option.name] = *value;
        }
    }
    if (auto config = values.find("config"); config != values.end()) {
        // The path refers to an entry of the very map being filled; that works because inserting
        // into a std::map does not move its existing entries.
        if (auto error = readConfig(config->second, values)) {
            outcome.error = *error;
            return outcome;
        }
    }

    Settings settings;
    settings.key = defaultKey;
    if (auto it = values.find("listen"); it != values.end() && !parseListen(it->second, settings)) {
        outcome.error = "--listen wants HOST:PORT, got " + it->second;
        return outcome;
    }
    if (auto it = values.find("data-dir"); it != values.end()) {
        settings.dataDir = it->second;
    }
    if (auto it = values.find("postgres"); it != values.end()) {
        settings.postgres = it->second;
    }
    if (auto it = values.find("tls-cert"); it != values.end()) {
        settings.tlsCertificate = it->second;
    }
    if (auto it = values.find("tls-key"); it != values.end()) {
        settings.tlsKey = it->second;
    }
    if (auto it = values.find("web-root"); it != values.end()) {
        settings.webRoot = it->second;
        std::error_code error;
        // The error_code overload reports a missing or unreadable path as false instead of
        // throwing. An empty value is refused as well.
        if (!std::filesystem::is_directory(settings.webRoot, error)) {
            outcome.error = "--web-root " + settings.webRoot + " is not a folder";
            return outcome;
        }
    }
    if (auto it = values.find("allowed-origins");
        it != values.end() && !parseOrigins(it->second, settings.allowedOrigins)) {
        outcome.error =
            "--allowed-origins wants origins like https://game.example:8443, "
            "separated by commas";
        return outcome;
    }
    if (auto it = values.find("key-file"); it != values.end()) {
        std::ifstream in(it->second, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // A file that could not be opened leaves the stream failed. An empty file passes here and
        // is stopped by the length check.
        if (!in) {
            outcome.error = "cannot read the key file " + it->second;
            return outcome;
        }
        // Trimmed because a newline at the end of the file would count towards the key's length.
        settings.key = trim(text.str());
    }
    if (auto it = values.find("key"); it != values.end()) {
        settings.key = it->second;
    }
    // Checked after the sources are merged, so the build's default key is held to the same length.
    // The message tells lengths, never the key.
    if (settings.key.size() != cipher::kKeyLength) {
        outcome.error = "the cipher key must be " + std::to_string(cipher::kKeyLength) +
                        " characters, the configured one has " +
                        std::to_string(settings.key.size());
        return outcome;
    }
    // Name, target field, lowest and highest value. The entries must all deduce the same tuple
    // type, so a field listed here has to be an int. Zero is accepted only for
    // new-players-per-minute, where it means no limit.
    for (auto [name, target, low, high] :
         {std::tuple{"threads", &settings.threads, 1, 1024},
          std::tuple{"connections", &settings.connections, 1, 256},
          std::tuple{"max-connections", &settings.maxConnections, 1, 1000000},
          std::tuple{"request-timeout", &settings.requestTimeout, 1, 600},
          std::tuple{"new-players-per-minute", &settings.newPlayersPerMinute, 0, 1000000}}) {
        if (auto it = values.find(name); it != values.end()) {
            auto count = parseCount(it->second, low, high);
            if (!count) {
                outcome.error = std::string("--") + name + " wants a number from " +
                                std::to_string(low) + " to " + std::to_string(high);
                return outcome;
            }
            *target = *count;
        }
    }
    outcome.settings = settings;
    return outcome;
}

// The defaults and variable names in this text are written by hand; change them together with the
// Settings struct and kOptions.
const char* usage() {
    return R"(usage: vantorelle-server [options]

  --listen HOST:PORT     address to serve on (default 127.0.0.1:8390; port 0 picks one)
  --data-dir DIR         directory of the SQLite database file (default: current directory)
  --postgres CONNINFO    use this PostgreSQL database instead of SQLite
  --key-file FILE        read the 22-character cipher key from FILE (default: the build's key)
  --threads N            workers for writes, and event loops (which answer reads) up to
                         half the cores (default 64)
  --connections N        storage connections (default 8)
  --tls-cert FILE        serve HTTPS with this PEM certificate chain (with --tls-key)
  --tls-key FILE         the PEM private key of the certificate
  --max-connections N    open connections at once (default 10000)
  --request-timeout S    seconds a request may take to arrive whole (default 10)
  --new-players-per-minute N
                         new players one address may register a minute (default 30; 0: any)
  --web-root DIR         also serve the files of DIR (the web build) on GET (default: none)
  --allowed-origins LIST web pages of these origins (comma-separated, e.g.
                         https://play.example) may call the actions (default: none)
  --config FILE          read settings from FILE (lines "name = value"; also "key = ...")
  --help                 show this text

  vantorelle-server copy FROM TO
                         copy every player from one storage to another, empty one; FROM and
                         TO are a SQLite file (path) or a PostgreSQL connection string
                         (postgres:CONNINFO or a postgresql:// URI)

Each setting can also come from the environment: VANTORELLE_LISTEN, VANTORELLE_DATA_DIR,
VANTORELLE_POSTGRES, VANTORELLE_KEY_FILE, VANTORELLE_CIPHER_KEY, VANTORELLE_THREADS,
VANTORELLE_CONNECTIONS, VANTORELLE_TLS_CERT, VANTORELLE_TLS_KEY, VANTORELLE_MAX_CONNECTIONS,
VANTORELLE_REQUEST_TIMEOUT, VANTORELLE_NEW_PLAYERS_PER_MINUTE, VANTORELLE_WEB_ROOT,
VANTORELLE_ALLOWED_ORIGINS, VANTORELLE_CONFIG. The command
line wins over the environment, the environment over the config file.
)";
}

}  // namespace vantorelle::server
