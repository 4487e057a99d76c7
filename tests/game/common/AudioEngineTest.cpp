#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/audio/SoundPlayer.h"
#include "engine/storage/FileUtils.h"
#include "game/common/AudioEngine.h"
#include "game/common/CommonUtils.h"
#include "tests/support/TestPaths.h"

using engine::SoundPlayer;
using engine::SoundState;
using vantorelle::AudioEngine;

namespace {

// Two seconds of silence as a 16-bit mono WAV: long enough to still play while a test runs.
void writeSilence(const std::string& path) {
    const std::uint32_t rate = 22050;
    const std::uint32_t bytes = rate * 2 * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    u32(36 + bytes);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(bytes);
    out << std::string(bytes, '\0');
}

// The service over a silent output that really mixes, so effects play for their length. The
// effects are two-second WAV data under .mp3 names (the mixer recognises them by their
// contents), long enough to outlast a test; the music is the real "bgm" of the asset build.
class AudioEngineTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Each test runs in a process of its own, often side by side: a folder of its own each.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantorelle-audio-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        for (const char* name : {"click", "black", "coin_in"}) {
            writeSilence((directory_ / (std::string(name) + ".mp3")).string());
        }
        SoundPlayer::setOutput(engine::AudioOutput::Silent);
    }
    static void TearDownTestSuite() {
        SoundPlayer::destroyInstance();
        std::filesystem::remove_all(directory_);
    }
    void SetUp() override {
        engine::FileUtils::getInstance()->setSearchPaths(
            {directory_.string(), vantorelle::test::resourceDir() + "/sound"});
        AudioEngine::setEffectsEnable(true);
        AudioEngine::setBackgroundMusicEnable(true);
    }
    void TearDown() override {
        AudioEngine::stopAllEffects();
        AudioEngine::stopBackgroundMusic(false);
    }

    static SoundState state(std::uint32_t id) {
        return SoundPlayer::getInstance()->getEffectState(id);
    }

    static inline std::filesystem::path directory_;
};

TEST_F(AudioEngineTest, DisabledEffectsStillStartNearlySilent) {
    AudioEngine::setEffectsEnable(false);
    const auto id = AudioEngine::playEffect("click", 1.0f, false);
    EXPECT_EQ(state(id), SoundState::Playing);
    EXPECT_FLOAT_EQ(SoundPlayer::getInstance()->getEffectsVolume(), 0.001f);
    AudioEngine::setEffectsEnable(true);
    EXPECT_FLOAT_EQ(SoundPlayer::getInstance()->getEffectsVolume(), 1.0f);
}

TEST_F(AudioEngineTest, DisabledMusicPlaysOnAtVolumeZero) {
    AudioEngine::playBackgroundMusic("bgm", 0.2f);
    AudioEngine::setBackgroundMusicEnable(false);
    EXPECT_TRUE(AudioEngine::isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(SoundPlayer::getInstance()->getMusicVolume(), 0.0f);
    AudioEngine::setBackgroundMusicEnable(true);
    EXPECT_FLOAT_EQ(SoundPlayer::getInstance()->getMusicVolume(), 0.2f);

    // Played while disabled: the volume is kept for later and the music runs silently.
    AudioEngine::setBackgroundMusicEnable(false);
    AudioEngine::playBackgroundMusic("bgm", 0.5f);
    EXPECT_FLOAT_EQ(SoundPlayer::getInstance()->getMusicVolume(), 0.0f);
    AudioEngine::setBackgroundMusicEnable(true);
    EXPECT_FLOAT_EQ(SoundPlayer::getInstance()->getMusicVolume(), 0.5f);
}

TEST_F(AudioEngineTest, TheSeventeenthTrackedEffectStopsTheFirst) {
    std::uint32_t ids[17];
    for (auto& id : ids) {
        id = AudioEngine::playEffect("black", 1.0f, false);
    }
    EXPECT_EQ(state(ids[0]), SoundState::Stopped);
    for (int i = 1; i < 17; ++i) {
        EXPECT_EQ(state(ids[i]), SoundState::Playing) << i;
    }

    // An untracked effect makes room too but never takes a place itself: after it the list
    // has room for one more before the limit stops anything again.
    const auto untracked = AudioEngine::playEffect("click", 1.0f, true);
    EXPECT_EQ(state(ids[1]), SoundState::Stopped);
    AudioEngine::playEffect("black", 1.0f, false);
    EXPECT_EQ(state(ids[2]), SoundState::Playing);
    AudioEngine::playEffect("black", 1.0f, false);
    EXPECT_EQ(state(ids[2]), SoundState::Stopped);
    EXPECT_EQ(state(untracked), SoundState::Playing);
}

TEST_F(AudioEngineTest, ThrottledEffectPlaysOncePerHalfSecondOfProcessorTime) {
    static const char* const kCoin = "coin_in";
    EXPECT_TRUE(AudioEngine::playEffectOneByOne(kCoin, 1.0f));
    EXPECT_FALSE(AudioEngine::playEffectOneByOne(kCoin, 1.0f));
    AudioEngine::stopAllEffects();
    EXPECT_TRUE(AudioEngine::playEffectOneByOne(kCoin, 1.0f));
}

TEST_F(AudioEngineTest, ClickSoundIsATrackedEffect) {
    vantorelle::CommonUtils::playClickSound();
    // Filling the list with sixteen more stops the click: it was tracked.
    std::uint32_t last = 0;
    for (int i = 0; i < 16; ++i) {
        last = AudioEngine::playEffect("black", 1.0f, false);
    }
    EXPECT_EQ(state(last - 16), SoundState::Stopped);
}

}  // namespace
