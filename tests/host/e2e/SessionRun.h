#pragma once

// A short play session of the real executable on a data folder of its own, for the tests and
// tools that end or kill the program and then look at what it left: the progress seeded before
// the run, the script that opens a level and makes moves in it, the child process, and the
// progress read back afterwards through the game's own store.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantorelle::e2e {

// The program of this build with its arguments, started in the background with its output in
// files of `dir`.
class Child {
public:
    Child(std::vector<std::string> arguments, const std::filesystem::path& dir);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    void signal(int number);
    // The exit code once the program ended by itself; -1 after a signal or past `limit`, when
    // it is killed.
    int wait(std::chrono::milliseconds limit);
    std::string err() const;

private:
    pid_t pid_ = -1;
    std::filesystem::path dir_;
};

// Passes levels 0 .. count - 1 with the given time in the data folder, as the game would.
bool seedPasses(const std::filesystem::path& data, int count, long time, std::string* error);

// Stores the in-progress save of `level` as the play scene does: the header and one text per
// move (encrypted here).
bool seedSave(const std::filesystem::path& data, int level, const std::string& header,
              const std::vector<std::string>& moves, std::string* error);

// Stores `text` under `key` of the info `name` (encrypted, as the game stores strings).
bool seedInfoString(const std::filesystem::path& data, const char* name, const char* key,
                    const std::string& text, std::string* error);
// The text under `key` of the info `name`, read as a fresh run of the game reads it; "" when
// absent or when the store cannot be opened.
std::string readInfoString(const std::filesystem::path& data, const char* name, const char* key);

// What the store in a data folder holds, read as a fresh run of the game reads it.
struct Progress {
    std::vector<long> passed;
    std::string saveHeader;  // of `level`
    std::size_t savedMoves = 0;
    std::vector<std::string> savedMoveTexts;  // decrypted, in the order they were made
};
std::optional<Progress> readProgress(const std::filesystem::path& data, int level,
                                     std::string* error);

// Checks the files of the data folder as a restart finds them: every plist parses and every
// info file that holds something loads with it (its token matches; second copies are read
// with the file they copy). "" when all is well, else
// what is wrong. Reading them is what the next run of the game does, pending tokens included.
std::string verifyStore(const std::filesystem::path& data);

// A script that opens level index `passed` (the current one with that many passed; its text is
// line passed + 1 of `levelsFile`) on a 1080x1920 frame, makes `moves` taps on its middle block
// and then takes the screenshot "ready"; `tail` follows. Nullopt, with the reason, when the
// files cannot be read.
std::optional<std::string> playScript(const std::filesystem::path& res,
                                      const std::filesystem::path& levelsFile, int passed,
                                      int moves, const std::string& tail, std::string* error);

// A script that opens level index `passed` as above, whose board holds `board` (the block
// states a save restores, row-major; empty for a fresh board), solves it block by block, takes
// Next on the level-complete popup into the following level, takes the screenshot "next"
// there, makes the first `moves` taps of solving it and quits.
std::optional<std::string> solveScript(const std::filesystem::path& res,
                                       const std::filesystem::path& levelsFile, int passed,
                                       const std::vector<int>& board, int moves,
                                       std::string* error);

// The arguments that run the executable offscreen on `data` with `script`.
std::vector<std::string> sessionArguments(const std::filesystem::path& exe,
                                          const std::filesystem::path& res,
                                          const std::filesystem::path& data,
                                          const std::filesystem::path& script,
                                          const std::filesystem::path& shots);

}  // namespace vantorelle::e2e
