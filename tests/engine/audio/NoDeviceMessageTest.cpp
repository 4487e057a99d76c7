// Opening the sound output where ALSA finds no sound card: the player falls back to the silent
// output and says so in one line of its own; ALSA's own messages about each failed step of its
// configuration stay out of the player's output. Each case runs in a child process, since the
// output is opened once per process and its messages go to the process's stderr.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/SoundPlayer.h"

namespace {

namespace fs = std::filesystem;

struct NoCard {
    const char* label;
    // The whole ALSA configuration the child runs with.
    const char* alsaConfig;
};

const NoCard kNoCards[] = {
    // A default device on a card that is not there.
    {"NoCard", "pcm.!default { type hw card \"nocard\" }\n"},
    {"NoConfiguration", ""},
};

void PrintTo(const NoCard& card, std::ostream* out) {
    *out << card.label;
}

class NoDeviceMessageTest : public ::testing::TestWithParam<NoCard> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vantorelle-audio-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Opens the device output in a child with ALSA as SDL's only driver; its stderr, and
    // whether it ended on the silent output.
    std::string openInChild(const std::string& alsaConfig, bool* silent) {
        const fs::path config = dir_ / "asound.conf";
        std::ofstream(config) << alsaConfig;
        const fs::path errors = dir_ / "stderr.txt";
        const pid_t child = fork();
        if (child == 0) {
            const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) {
                _exit(90);
            }
            setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
            setenv("SDL_AUDIODRIVER", "alsa", 1);
            engine::SoundPlayer::setOutput(engine::AudioOutput::Device);
            const engine::AudioOutput opened = engine::SoundPlayer::getInstance()->getOutput();
            engine::SoundPlayer::destroyInstance();
            _exit(opened == engine::AudioOutput::Silent ? 0 : 91);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        *silent = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::ifstream in(errors);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path dir_;
};

TEST_P(NoDeviceMessageTest, SaysOnceInItsOwnWords) {
    bool silent = false;
    const std::string output = openInChild(GetParam().alsaConfig, &silent);
    EXPECT_TRUE(silent) << "did not fall back to the silent output:\n" << output;
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 1u) << output;
    EXPECT_EQ(lines[0].rfind("engine warning: audio: no sound device (", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("playing silently"), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Alsa, NoDeviceMessageTest, ::testing::ValuesIn(kNoCards),
                         [](const ::testing::TestParamInfo<NoCard>& param) {
                             return std::string(param.param.label);
                         });

}  // namespace
