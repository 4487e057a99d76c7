/*
 * Prepares, drives and inspects runs of the desktop program for the end-to-end tests. A test first
 * seeds a data directory through the game's own stores, then has a touch script written from the
 * same layout code and level file, starts the program as a Child, and finally reads the stores
 * back. The stores are process-wide singletons, so each seeding or reading function opens them on
 * its directory through a Stores object and drops them on return. Script coordinates come from
 * openSession, which loads the sheet sizes and lays out the map page before a level is laid out.
 */
#include "tests/host/e2e/SessionRun.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>
#include <utility>

#include "engine/core/Variant.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Plist.h"
#include "game/common/CommonUtils.h"
#include "game/progress/InfoUtils.h"
#include "game/progress/LevelInfo.h"
#include "game/puzzle/Level.h"
#include "host/desktop/services/DeviceId.h"
#include "tests/host/e2e/ChildRun.h"
#include "tests/host/e2e/FullRunLayout.h"

namespace vantorelle::e2e {

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty string, the same as an empty file. Binary mode keeps
// the bytes as they are stored.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string point(engine::Vec2 at) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f %.2f", at.x, at.y);
    return buffer;
}

// The game's stores on `data`, for one use; dropped again afterwards so a later run or test
// reads the files anew.
class Stores {
public:
    // The device id has to be in place before a store is used, and ready_ turns true only once the
    // writable path is set too. Callers check ready() first. After an early return the object
    // still counts as constructed, so the destructor runs in that case as well.
    Stores(const fs::path& data, std::string* error) {
        const auto id = desktop::loadOrCreateDeviceId(data, error);
        if (!id) {
            return;
        }
        // The lambda holds its own copy of the id, since it outlives this constructor's local.
        InfoUtils::setDeviceIdSource([id = *id] { return id; });
        engine::FileUtils::getInstance()->setWritablePath(data.string());
        ready_ = true;
    }
    // Resets state shared by the whole process, so two Stores must not be alive at once: the first
    // to go would take the singletons from under the other.
    ~Stores() {
        LevelInfo::destroyInstance();
        InfoUtils::destroyInstance();
        engine::KeyValueStore::destroyInstance();
        engine::FileUtils::destroyInstance();
        InfoUtils::setDeviceIdSource({});
    }
    bool ready() const { return ready_; }

private:
    bool ready_ = false;
};

}  // namespace

Child::Child(std::vector<std::string> arguments, const fs::path& dir) : dir_(dir) {
    // Set in this process before the spawn, for the child to inherit. The last argument overwrites
    // an earlier value, and the setting stays for later children.
    setenv("VANTORELLE_AUDIO", "none", 1);
    pid_ = spawnWithOutput(std::move(arguments), dir);
}

// A test that fails an assertion leaves early, so a child still running is killed here and then
// reaped, which keeps it from lingering as a zombie.
Child::~Child() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void Child::signal(int number) {
    // The check matters beyond a failed start: kill with -1, the value wait leaves behind, would
    // signal every process this user may signal.
    if (pid_ > 0) {
        kill(pid_, number);
    }
}

// Returns the exit code of a normal exit. The result is -1 when there is no child, when the limit
// passes, or when a signal ended the program, so a caller that sent SIGKILL gets -1 too.
int Child::wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0) {
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    pid_t done = 0;
    // With WNOHANG, waitpid gives 0 while the child still runs, its pid once it has ended, and -1
    // on an error, which also leaves the loop.
    while ((done = waitpid(pid_, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The child is reaped and the system may reuse its pid, so forgetting it stops signal and the
    // destructor from hitting a stranger.
    pid_ = -1;
    return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Child::err() const {
    return readFile(dir_ / "stderr.txt");
}

// Passes levels 0 to count - 1, which leaves index `count` as the next to play: a count of 6
// passes indices 0 to 5 and opens index 6. The number read back must equal count exactly, so the
// directory should hold no further passes.
bool seedPasses(const fs::path& data, int count, long time, std::string* error) {
    Stores stores(data, error);
    if (!stores.ready()) {
        return false;
    }
    LevelInfo* progress = LevelInfo::getInstance();
    for (int level = 0; level < count; ++level) {
        progress->pass(level, time);
    }
    if (progress->getPassedNum() != static_cast<std::size_t>(count)) {
        *error = "the passes were not stored";
        return false;
    }
    return true;
}

bool seedSave(const fs::path& data, int level, const std::string& header,
              const std::vector<std::string>& moves, std::string* error) {
    Stores stores(data, error);
    if (!stores.ready()) {
        return false;
    }
    engine::VariantVector record;
    for (const std::string& move : moves) {
        // Moves are stored encrypted one by one; readProgress decrypts them the same way.
        record.emplace_back(CommonUtils::encrypt(move.c_str()));
    }
    LevelInfo::saveLevelInfo(level, header, engine::Variant(std::move(record)));
    if (LevelInfo::getLevelInfo(level) != header) {
        *error = "the save was not stored";
        return false;
    }
    return true;
}

bool seedInfoString(const fs::path& data, const char* name, const char* key,
                    const std::string& text, std::string* error) {
    Stores stores(data, error);
    if (!stores.ready()) {
        return false;
    }
    if (!InfoUtils::getInstance()->setStringForKey(name, key, text.c_str())) {
        *error = std::string("the info ") + name + " was not stored";
        return false;
    }
    return true;
}

// An empty result can also mean that the stores did not open, as the error is not handed on.
std::string readInfoString(const fs::path& data, const char* name, const char* key) {
    std::string error;
    Stores stores(data, &error);
    return stores.ready() ? InfoUtils::getInstance()->stringForKey(name, key) : std::string();
}

std::optional<Progress> readProgress(const fs::path& data, int level, std::string* error) {
    Stores stores(data, error);
    if (!stores.ready()) {
        return std::nullopt;
    }
    Progress progress;
    for (std::int64_t time : LevelInfo::getInstance()->getPassed()) {
        progress.passed.push_back(static_cast<long>(time));
    }
    progress.saveHeader = LevelInfo::getLevelInfo(level);
    const engine::Variant record = LevelInfo::getLevelRecord(level);
    // A level without a saved record has no vector here, and then savedMoves and savedMoveTexts
    // keep their initial values.
    if (record.getType() == engine::Variant::Type::Vector) {
        progress.savedMoves = record.asVector().size();
        for (const engine::Variant& move : record.asVector()) {
            // An entry that isn't a string still adds an empty text, so the texts stay in step
            // with the moves counted.
            const std::string stored =
                move.getType() == engine::Variant::Type::String ? move.asString() : std::string();
            progress.savedMoveTexts.push_back(
                stored.empty() ? std::string() : CommonUtils::decrypt(stored.c_str()));
        }
    }
    return progress;
}

// Returns an empty string when nothing is wrong, otherwise the first problem found. Each plist has
// to parse; an info file's raw contents must also equal what InfoUtils gives for it.
std::string verifyStore(const fs::path& data) {
    std::string error;
    Stores stores(data, &error);
    if (!stores.ready()) {
        return error;
    }
    std::error_code code;
    for (const auto& entry : fs::directory_iterator(data, code)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".plist")) {
            continue;
        }
        const auto parsed = engine::Plist::parseDictionary(readFile(entry.path()));
        if (!parsed) {
            return name + " does not parse";
        }
        constexpr std::string_view kInfo = "ZuvozeInfo";
        // A second copy is read with its info, through the file it copies.
        if (name.starts_with(kInfo) && !name.ends_with(".copy.plist") && !parsed->empty()) {
            // Cuts the info's name out of the file name: "ZuvozeInfoAb.plist" has 18 characters,
            // less 10 in front and 6 behind, which leaves "Ab".
            const std::string info =
                name.substr(kInfo.size(), name.size() - kInfo.size() - std::strlen(".plist"));
            if (InfoUtils::getInstance()->getInfo(info.c_str()).values != *parsed) {
                return name + " does not match its token";
            }
        }
    }
    return {};
}

namespace {

std::optional<std::string> levelLine(const fs::path& levelsFile, int index, std::string* error) {
    std::ifstream levels(levelsFile);
    std::string line;
    // The condition does the reading, so the body is empty. Index 6 takes seven reads and leaves
    // the seventh line.
    for (int i = 0; i <= index && std::getline(levels, line); ++i) {
    }
    // Parsing here is a check only. It lets playScript and solveScript parse the returned line
    // again and dereference the result without testing it.
    if (!puzzle::parseLevel(line)) {
        *error = "no level " + std::to_string(index + 1) + " in " + levelsFile.string();
        return std::nullopt;
    }
    return line;
}

// The optionals are filled in one after the other; a Session that openSession returns has both.
struct Session {
    Screen screen;
    std::optional<SheetSizes> sheets;
    std::optional<MapLayout> map;
};

std::optional<Session> openSession(const fs::path& res, int passed, std::string* error) {
    Session session;
    session.sheets =
        SheetSizes::load(res / session.screen.artFolder(), session.screen.contentScale(), error);
    if (!session.sheets) {
        return std::nullopt;
    }
    engine::FileUtils::getInstance()->setSearchPaths({(res / "data").string()});
    session.map = layOutMap(CommonUtils::getBinFileContents("level.bin"), session.screen,
                            *session.sheets, passed, error);
    // Dropped before the result is checked, so the search path set above goes away on failure as
    // well as on success.
    engine::FileUtils::destroyInstance();
    // The marker at index `passed` will be tapped, so 6 passed levels need at least 7 positions.
    if (!session.map || session.map->levelPositions.size() <= static_cast<std::size_t>(passed)) {
        // Keeps a reason that layOutMap has already given.
        if (error->empty()) {
            *error = "the map page has too few levels";
        }
        return std::nullopt;
    }
    return session;
}

// The cursor starts on the middle block; each tap on it is one move.
std::string tapsOnTheCursor(const PlayLayout& play, const puzzle::Level& level, int moves) {
    // Blocks are numbered row by row, so a 5 by 5 board has its middle at 5 * 2 + 2 = 12.
    const engine::Vec2 cursor =
        play.blockCentre(level.width * (level.height / 2) + level.width / 2);
    std::string script;
    for (int i = 0; i < moves; ++i) {
        script += "tap " + point(cursor) + "\n";
    }
    return script;
}

}  // namespace

// `passed` is both the number of levels done and the index of the one to play. The tail goes after
// the "ready" screenshot, so a test that sees ready.png knows the moves have been sent.
std::optional<std::string> playScript(const fs::path& res, const fs::path& levelsFile, int passed,
                                      int moves, const std::string& tail, std::string* error) {
    const auto session = openSession(res, passed, error);
    const auto line = session ? levelLine(levelsFile, passed, error) : std::nullopt;
    if (!line) {
        return std::nullopt;
    }
    const auto level = puzzle::parseLevel(*line);
    const PlayLayout play =
        layOutPlay(session->screen, *session->sheets, level->width, level->height);
    std::string script = "wait 1\n";
    script += "tap " + point(session->map->markerOnScreen(passed, passed)) + "\n";
    script += "wait 0.5\n";
    script += tapsOnTheCursor(play, *level, moves);
    script += "wait 0.2\nscreenshot ready\n";
    return script + tail;
}

namespace {

// Row by row, turning at each end (every drag one block long), each block tapped from its state
// in `board` to its solution's (a tap turns blank to black to white to blank); at most `taps`
// taps. The cursor starts on the middle block, where a level opens with it.
std::string solvingSteps(const PlayLayout& play, const puzzle::Level& level,
                         const std::vector<int>& board, int taps) {
    std::string script;
    int cursor = level.width * (level.height / 2) + level.width / 2;
    for (int row = 0; row < level.height && taps > 0; ++row) {
        for (int i = 0; i < level.width && taps > 0; ++i) {
            // Odd rows run backwards: in a board 5 wide, row 1 starts at block 9, right below
            // block 4 where row 0 ended.
            const int block = row * level.width + (row % 2 == 0 ? i : level.width - 1 - i);
            const int now = board.empty() ? 0 : board[static_cast<std::size_t>(block)];
            const int wanted = level.solution[static_cast<std::size_t>(block)] ? 1 : 2;
            // Counts taps round the cycle of three. From white (2) to black (1) it is (1 - 2 + 3)
            // % 3 = 2, by way of blank; adding 3 keeps the remainder from going negative. The cap
            // may stop partway through a block.
            const int needed = std::min(taps, (wanted - now + 3) % 3);
            if (needed == 0) {
                continue;
            }
            if (block != cursor) {
                script += "drag " + point(play.blockCentre(cursor)) + " " +
                          point(play.blockCentre(block)) + "\n";
                cursor = block;
            }
            for (int t = 0; t < needed; ++t) {
                script += "tap " + point(play.blockCentre(block)) + "\n";
            }
            taps -= needed;
        }
    }
    return script;
}

}  // namespace

// Solves the level at index `passed` from `board`, or from blank if that is empty, then makes up
// to `moves` taps in the level after it. The level file must therefore hold both.
std::optional<std::string> solveScript(const fs::path& res, const fs::path& levelsFile, int passed,
                                       const std::vector<int>& board, int moves,
                                       std::string* error) {
    const auto session = openSession(res, passed, error);
    const auto line = session ? levelLine(levelsFile, passed, error) : std::nullopt;
    const auto nextLine = line ? levelLine(levelsFile, passed + 1, error) : std::nullopt;
    if (!nextLine) {
        return std::nullopt;
    }
    const auto level = puzzle::parseLevel(*line);
    const auto next = puzzle::parseLevel(*nextLine);
    // solvingSteps indexes the board by block number, so a shorter one would be read past its end.
    if (!board.empty() && board.size() != static_cast<std::size_t>(level->blockCount())) {
        *error = "the board given does not fit level " + std::to_string(passed + 1);
        return std::nullopt;
    }
    const PlayLayout play =
        layOutPlay(session->screen, *session->sheets, level->width, level->height);
    std::string script = "wait 1\n";
    script += "tap " + point(session->map->markerOnScreen(passed, passed)) + "\n";
    script += "wait 0.5\n";
    // No block needs more than two taps, so this allowance never cuts the solution short.
    script += solvingSteps(play, *level, board, level->blockCount() * 2);
    // The completion: the board zooms out and in, then the popup. Its Next is the third of
    // three buttons across the 620-wide, 844-high panel, 336 up; the panel is raised only for a
    // native ad, which the desktop host never shows.
    script += "wait 2\n";
    // The centre of the last third lies at 5/6 of the width, about 516.67; the float literal keeps
    // the division from dropping the fraction.
    script +=
        "tap " + point(inPopup(session->screen, 844, engine::Vec2(620.0f * 5 / 6, 336))) + "\n";
    script += "wait 0.5\nscreenshot next\n";
    script += solvingSteps(layOutPlay(session->screen, *session->sheets, next->width, next->height),
                           *next, {}, moves);
    return script + "wait 0.2\nquit\n";
}

// The server is on the loopback host, so requests to it stay on this machine. The last option
// takes no value, so a caller can append more, as the frame limit test does with "--frames".
std::vector<std::string> sessionArguments(const fs::path& exe, const fs::path& res,
                                          const fs::path& data, const fs::path& script,
                                          const fs::path& shots) {
    return {exe.string(),  "--offscreen",   "--frame",    "1080x1920",    "--data",
            data.string(), "--res",         res.string(), "--server",     "http://127.0.0.1:9/",
            "--script",    script.string(), "--shots",    shots.string(), "--no-videos"};
}

}  // namespace vantorelle::e2e
