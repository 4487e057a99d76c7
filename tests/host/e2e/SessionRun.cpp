#include "tests/host/e2e/SessionRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/core/Variant.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "game/common/CommonUtils.h"
#include "game/progress/InfoUtils.h"
#include "game/progress/LevelInfo.h"
#include "game/puzzle/Level.h"
#include "host/desktop/services/DeviceId.h"
#include "tests/host/e2e/FullRunLayout.h"

extern char** environ;

namespace vantorelle::e2e {

namespace fs = std::filesystem;

namespace {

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
    Stores(const fs::path& data, std::string* error) {
        const auto id = desktop::loadOrCreateDeviceId(data, error);
        if (!id) {
            return;
        }
        InfoUtils::setDeviceIdSource([id = *id] { return id; });
        engine::FileUtils::getInstance()->setWritablePath(data.string());
        ready_ = true;
    }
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
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const fs::path out = dir / "stdout.txt";
    const fs::path err = dir / "stderr.txt";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    setenv("VANTORELLE_AUDIO", "none", 1);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ) == 0) {
        pid_ = child;
    }
    posix_spawn_file_actions_destroy(&files);
}

Child::~Child() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void Child::signal(int number) {
    if (pid_ > 0) {
        kill(pid_, number);
    }
}

int Child::wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0) {
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid_, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Child::err() const {
    return readFile(dir_ / "stderr.txt");
}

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
        record.emplace_back(CommonUtils::encrypt(move.c_str()));
    }
    LevelInfo::saveLevelInfo(level, header, engine::Variant(std::move(record)));
    if (LevelInfo::getLevelInfo(level) != header) {
        *error = "the save was not stored";
        return false;
    }
    return true;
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
    if (record.getType() == engine::Variant::Type::Vector) {
        progress.savedMoves = record.asVector().size();
    }
    return progress;
}

std::optional<std::string> playScript(const fs::path& res, const fs::path& levelsFile, int passed,
                                      int moves, const std::string& tail, std::string* error) {
    const Screen screen;
    const auto sheets = SheetSizes::load(res / screen.artFolder(), screen.contentScale(), error);
    if (!sheets) {
        return std::nullopt;
    }
    std::optional<MapLayout> map;
    {
        engine::FileUtils::getInstance()->setSearchPaths({(res / "data").string()});
        map =
            layOutMap(CommonUtils::getBinFileContents("level.bin"), screen, *sheets, passed, error);
        engine::FileUtils::destroyInstance();
    }
    if (!map || map->levelPositions.size() <= static_cast<std::size_t>(passed)) {
        if (error->empty()) {
            *error = "the map page has too few levels";
        }
        return std::nullopt;
    }
    std::ifstream levels(levelsFile);
    std::string line;
    for (int i = 0; i <= passed && std::getline(levels, line); ++i) {
    }
    const auto level = puzzle::parseLevel(line);
    if (!level) {
        *error = "no level " + std::to_string(passed + 1) + " in " + levelsFile.string();
        return std::nullopt;
    }
    const PlayLayout play = layOutPlay(screen, *sheets, level->width, level->height);
    // The cursor starts on the middle block; each tap on it is one move.
    const engine::Vec2 cursor =
        play.blockCentre(level->width * (level->height / 2) + level->width / 2);
    std::string script = "wait 1\n";
    script += "tap " + point(map->markerOnScreen(passed, passed)) + "\n";
    script += "wait 0.5\n";
    for (int i = 0; i < moves; ++i) {
        script += "tap " + point(cursor) + "\n";
    }
    script += "wait 0.2\nscreenshot ready\n";
    return script + tail;
}

std::vector<std::string> sessionArguments(const fs::path& exe, const fs::path& res,
                                          const fs::path& data, const fs::path& script,
                                          const fs::path& shots) {
    return {exe.string(),  "--offscreen",   "--frame",    "1080x1920",    "--data",
            data.string(), "--res",         res.string(), "--server",     "http://127.0.0.1:9/",
            "--script",    script.string(), "--shots",    shots.string(), "--no-videos"};
}

}  // namespace vantorelle::e2e
