/*
 * Drives the sound player through music and effect calls and checks the states, volumes and ids it
 * reports. Each fixture test writes its sound files into a fresh temporary directory, picks an
 * output, and only then fetches the shared player, which is destroyed again afterwards. The
 * general tests run on both the silent output and no output at all, so they stick to behaviour the
 * two have in common. Tests that depend on decoding, on missing files or on how long a sound lasts
 * run on the silent output alone.
 */
#include "engine/audio/SoundPlayer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

using engine::AudioOutput;
using engine::EffectId;
using engine::SoundPlayer;
using engine::SoundState;

namespace {

// 0.3 s of a tone, 8 kHz mono MP3.
const unsigned char kToneMp3[] = {
    0xff, 0xe3, 0x18, 0xc4, 0x00, 0x0b, 0x18, 0x76, 0xd9, 0xb9, 0x43, 0x00, 0x02, 0xf9, 0x07, 0x76,
    0xdb, 0x60, 0x1d, 0xdd, 0xdd, 0xdd, 0xdd, 0x11, 0x11, 0x0b, 0xff, 0xeb, 0xbf, 0x10, 0x0c, 0x0c,
    0x1f, 0xf0, 0xc7, 0x07, 0xc1, 0xfe, 0x08, 0x3a, 0xee, 0x5f, 0xa4, 0x31, 0xc0, 0x6f, 0xd2, 0x18,
    0xe0, 0x37, 0xe9, 0x0c, 0x72, 0xef, 0xe7, 0x3a, 0x7d, 0xca, 0x95, 0x3f, 0xce, 0x14, 0x47, 0xff,
    0xff, 0xff, 0xfd, 0xd9, 0x5c, 0xad, 0xc9, 0x41, 0xff, 0xe3, 0x18, 0xc4, 0x0e, 0x0f, 0x90, 0xf2,
    0x9c, 0x01, 0x9a, 0x38, 0x00, 0xbf, 0xf7, 0x04, 0x7f, 0xd7, 0x74, 0x05, 0x22, 0x1a, 0x14, 0x88,
    0x0e, 0x54, 0xc5, 0x5a, 0xc7, 0x88, 0x03, 0x35, 0xb4, 0x60, 0x4b, 0x02, 0xfe, 0xce, 0x66, 0x10,
    0x80, 0xd0, 0x1a, 0x3c, 0x36, 0x11, 0xbf, 0xfc, 0x74, 0x6a, 0x35, 0x38, 0xe1, 0xe1, 0x2f, 0xf8,
    0x48, 0x1a, 0x12, 0x9d, 0x06, 0xaa, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfd, 0xeb, 0xb7,
    0xff, 0xe3, 0x18, 0xc4, 0x0a, 0x0d, 0x20, 0x9e, 0x44, 0x01, 0xde, 0x00, 0x00, 0x27, 0xe3, 0x0c,
    0x8d, 0x4b, 0x10, 0x7c, 0x28, 0x05, 0x86, 0x07, 0xa1, 0x16, 0x62, 0x3c, 0x3a, 0xe7, 0x24, 0x69,
    0xe6, 0x64, 0xcc, 0x35, 0x66, 0x17, 0x40, 0x42, 0x2a, 0x03, 0x06, 0x06, 0x60, 0x54, 0x24, 0x03,
    0x4c, 0xc5, 0x00, 0x30, 0x2c, 0xd4, 0x3d, 0xda, 0xe8, 0x08, 0x92, 0x35, 0xea, 0x9f, 0x5f, 0xf5,
    0x18, 0x13, 0x82, 0x13, 0x7c, 0xc1, 0xce, 0x0a, 0xff, 0xe3, 0x18, 0xc4, 0x10, 0x0b, 0xd0, 0x86,
    0x21, 0x88, 0x2f, 0xd2, 0x60, 0x18, 0xde, 0x8a, 0x2e, 0x50, 0x30, 0x05, 0xa5, 0xaa, 0x05, 0x12,
    0xb4, 0x1b, 0x19, 0x4f, 0xe3, 0x68, 0xdd, 0xfb, 0x5c, 0x5f, 0xfa, 0xff, 0xff, 0xe8, 0xb7, 0xb7,
    0xff, 0xff, 0xf5, 0xfb, 0x6a, 0xc3, 0x0e, 0x6f, 0x3a, 0x7a, 0x7a, 0x7c, 0xf0, 0xc3, 0x9b, 0xaf,
    0x4f, 0x4f, 0x2b, 0x97, 0xc6, 0x23, 0x17, 0x62, 0x6a, 0x9e, 0x34, 0x92, 0x86, 0x16, 0x0a, 0x80,
    0xff, 0xe3, 0x18, 0xc4, 0x1b, 0x12, 0xa8, 0xc2, 0x68, 0x01, 0x5d, 0x10, 0x00, 0x61, 0xb4, 0xec,
    0x12, 0xf4, 0xc3, 0xa0, 0x10, 0x02, 0x05, 0x86, 0x00, 0x6c, 0xbe, 0x0c, 0x6b, 0x8e, 0xe5, 0x98,
    0x62, 0x1c, 0xb1, 0xbf, 0xa9, 0x49, 0x49, 0xca, 0x4b, 0x1c, 0x82, 0x07, 0x01, 0x09, 0x40, 0x40,
    0xa3, 0xa2, 0x03, 0x81, 0x8a, 0x81, 0x02, 0x8e, 0x94, 0x73, 0x30, 0xc7, 0x55, 0x2b, 0x12, 0xc4,
    0x4c, 0x92, 0x5d, 0x6b, 0xf2, 0x44, 0x71, 0x8c, 0xff, 0xe3, 0x18, 0xc4, 0x0b, 0x0e, 0x98, 0xee,
    0xa8, 0x01, 0x91, 0x38, 0x00, 0x90, 0x9f, 0x54, 0x62, 0x8a, 0xbc, 0x01, 0x70, 0xe8, 0x12, 0x61,
    0xb0, 0xb4, 0x96, 0x73, 0xc0, 0x34, 0x26, 0x18, 0x12, 0x49, 0x16, 0x3a, 0x9a, 0x7e, 0x44, 0x93,
    0x11, 0x38, 0x02, 0x7b, 0xfa, 0x01, 0x60, 0x09, 0xa0, 0xdb, 0xbf, 0xe8, 0x34, 0x64, 0xc1, 0xa3,
    0x3f, 0xfe, 0x87, 0xb9, 0x0a, 0x4c, 0x41, 0x4d, 0x45, 0x33, 0x2e, 0x31, 0x30, 0x30, 0xaa, 0xaa,
    0xff, 0xe3, 0x18, 0xc4, 0x0b, 0x00, 0x00, 0x03, 0x48, 0x01, 0xc0, 0x00, 0x00, 0xaa, 0xaa, 0xaa,
    0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa,
    0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa,
    0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa,
    0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa,
};

// Binary mode keeps the bytes free of newline translation. The stream is a temporary, so the file
// is flushed and closed before the function returns and can be opened at once.
void writeBytes(const std::string& path, const void* data, std::size_t size) {
    std::ofstream(path, std::ios::binary)
        .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A mono 16-bit WAV of a quiet tone.
void writeWav(const std::string& path, double seconds) {
    constexpr std::uint32_t kRate = 22050;
    // The fraction is cut off: 3 s gives 66150 frames, and 0.05 s gives 1102 rather than 1102.5.
    const auto frames = static_cast<std::uint32_t>(seconds * kRate);
    std::string bytes;
    // WAV numbers are stored low byte first. Shifting the bytes out gives that order whatever the
    // byte order of the machine running the test.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<char>(v >> (8 * i)));
        }
    };
    auto put16 = [&](std::uint16_t v) {
        bytes.push_back(static_cast<char>(v));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    bytes += "RIFF";
    // The RIFF size leaves out the first 8 bytes: 36 bytes of remaining header plus two per frame,
    // so 36 + 132300 = 132336 for the three-second file.
    put32(36 + frames * 2);
    bytes += "WAVEfmt ";
    // The format chunk has 16 bytes: PCM as format 1, one channel, the frame rate, the bytes per
    // second, the bytes per frame and the bits per sample. These must agree with each other, so a
    // change to stereo or another sample width touches several of them, and the two sizes computed
    // from the frames as well.
    put32(16);
    put16(1);
    put16(1);
    put32(kRate);
    put32(kRate * 2);
    put16(2);
    put16(16);
    bytes += "data";
    put32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // The value goes through a signed type first, because converting a negative floating-point
        // number straight to an unsigned type is undefined. The second cast then keeps the bit
        // pattern.
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(2000 * std::sin(i * 0.05))));
    }
    writeBytes(path, bytes.data(), bytes.size());
}

// A player on the chosen output and a directory of sound files for it.
class SoundPlayerTest : public ::testing::TestWithParam<AudioOutput> {
protected:
    void SetUp() override {
        // mkdtemp() replaces the X characters in place, so it needs a writable string, and the
        // same string holds the real directory name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "audio-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern + "/";
        // The long files outlast the checks made right after starting them, and the short one ends
        // quickly enough to wait for.
        writeWav(file("long.wav"), 3);
        writeWav(file("other.wav"), 3);
        writeWav(file("short.wav"), 0.05);
        writeBytes(file("tone.mp3"), kToneMp3, sizeof(kToneMp3));
        // The output is chosen before getInstance() creates the player for this test, and the
        // check below confirms that the choice took effect.
        SoundPlayer::setOutput(GetParam());
        player_ = SoundPlayer::getInstance();
        ASSERT_EQ(player_->getOutput(), GetParam());
    }
    void TearDown() override {
        // The player is shared by the whole process, so it has to go before the next test picks
        // its own output. It also goes before the files it may still be using.
        SoundPlayer::destroyInstance();
        // With an error code, a directory that cannot be removed does not throw out of the
        // teardown.
        std::error_code error;
        std::filesystem::remove_all(dir_, error);
    }
    std::string file(const std::string& name) const { return dir_ + name; }
    // Tells whether sounds take real time. With no output a sound that does not loop is over at
    // once, so its length cannot be tested.
    bool mixing() const { return GetParam() != AudioOutput::None; }

    std::string dir_;
    SoundPlayer* player_ = nullptr;
};

// Waits for the mixer to finish an effect; the limit only keeps a broken player from hanging.
bool waitUntilStopped(SoundPlayer& player, EffectId id) {
    // A steady clock, so a change of the system time neither cuts the wait short nor stretches it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (player.getEffectState(id) != SoundState::Stopped) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

TEST_P(SoundPlayerTest, MusicFollowsPlayPauseResumeStop) {
    // Preloading must not start the music: the state stays at Stopped until playMusic().
    EXPECT_TRUE(player_->preloadMusic(file("long.wav")));
    EXPECT_EQ(player_->getMusicState(), SoundState::Stopped);
    EXPECT_FALSE(player_->isMusicPlaying());

    ASSERT_TRUE(player_->playMusic(file("long.wav")));
    EXPECT_EQ(player_->getMusicState(), SoundState::Playing);
    EXPECT_TRUE(player_->isMusicPlaying());

    player_->pauseMusic();
    EXPECT_EQ(player_->getMusicState(), SoundState::Paused);
    EXPECT_FALSE(player_->isMusicPlaying());
    player_->resumeMusic();
    EXPECT_EQ(player_->getMusicState(), SoundState::Playing);

    // Stops without releasing the music. Resuming afterwards must do nothing, since resume only
    // continues what was paused.
    player_->stopMusic(false);
    EXPECT_EQ(player_->getMusicState(), SoundState::Stopped);
    player_->resumeMusic();
    EXPECT_EQ(player_->getMusicState(), SoundState::Stopped);

    // Released music loads again on the next play; another file replaces the current one.
    ASSERT_TRUE(player_->playMusic(file("long.wav")));
    player_->stopMusic(true);
    EXPECT_EQ(player_->getMusicState(), SoundState::Stopped);
    ASSERT_TRUE(player_->playMusic(file("long.wav")));
    ASSERT_TRUE(player_->playMusic(file("tone.mp3")));
    EXPECT_TRUE(player_->isMusicPlaying());
}

TEST_P(SoundPlayerTest, VolumesAreClamped) {
    struct Case {
        float in;
        float out;
    };
    // Values outside 0 to 1 move to the nearer end, so 1.5 becomes 1 and -1 becomes 0. NaN, which
    // fails every ordered comparison, must come out as 0. The small value checks that quiet
    // volumes are not rounded away.
    const Case cases[] = {{0.2f, 0.2f}, {1.5f, 1}, {-1, 0}, {std::nanf(""), 0}, {0.001f, 0.001f}};
    for (const auto& c : cases) {
        player_->setMusicVolume(c.in);
        player_->setEffectsVolume(c.in);
        EXPECT_FLOAT_EQ(player_->getMusicVolume(), c.out);
        EXPECT_FLOAT_EQ(player_->getEffectsVolume(), c.out);
    }
}

TEST_P(SoundPlayerTest, EffectIdsIncreaseAndStatesFollowCalls) {
    // The effects loop so that they keep playing on both outputs until a call changes their state.
    const EffectId a = player_->playEffect(file("long.wav"), true);
    const EffectId b = player_->playEffect(file("other.wav"), true, 1, -1, 0.5f);
    EXPECT_GT(a, 0u);
    EXPECT_GT(b, a);
    EXPECT_EQ(player_->getEffectState(a), SoundState::Playing);
    EXPECT_EQ(player_->getEffectState(b), SoundState::Playing);

    player_->pauseAllEffects();
    EXPECT_EQ(player_->getEffectState(a), SoundState::Paused);
    EXPECT_EQ(player_->getEffectState(b), SoundState::Paused);
    player_->resumeAllEffects();
    EXPECT_EQ(player_->getEffectState(a), SoundState::Playing);
    EXPECT_EQ(player_->getEffectState(b), SoundState::Playing);

    // Pausing one effect must leave the other alone, unlike the calls for all effects above.
    player_->pauseEffect(a);
    EXPECT_EQ(player_->getEffectState(a), SoundState::Paused);
    EXPECT_EQ(player_->getEffectState(b), SoundState::Playing);
    player_->resumeEffect(a);
    EXPECT_EQ(player_->getEffectState(a), SoundState::Playing);

    player_->stopEffect(a);
    EXPECT_EQ(player_->getEffectState(a), SoundState::Stopped);
    EXPECT_EQ(player_->getEffectState(b), SoundState::Playing);
    // A stopped effect cannot be brought back by its id; playing the file again gives a new one.
    player_->resumeEffect(a);
    EXPECT_EQ(player_->getEffectState(a), SoundState::Stopped);

    const EffectId c = player_->playEffect(file("long.wav"), true);
    EXPECT_GT(c, b);
    player_->stopAllEffects();
    for (EffectId id : {a, b, c}) {
        EXPECT_EQ(player_->getEffectState(id), SoundState::Stopped);
    }
    // An id that was never handed out reads as Stopped, the same as one that has ended.
    EXPECT_EQ(player_->getEffectState(c + 100), SoundState::Stopped);
    // Stopping everything does not restart the numbering, so an old id cannot come to mean a newer
    // effect.
    EXPECT_GT(player_->playEffect(file("long.wav"), true), c);
}

TEST_P(SoundPlayerTest, UnloadStopsOnlyThatFilesEffects) {
    ASSERT_TRUE(player_->preloadEffect(file("long.wav")));
    const EffectId a = player_->playEffect(file("long.wav"), true);
    // The same file at another pitch still belongs to that file, so unloading has to stop this
    // effect too.
    const EffectId pitched = player_->playEffect(file("long.wav"), true, 2.0f);
    const EffectId b = player_->playEffect(file("other.wav"), true);
    player_->unloadEffect(file("long.wav"));
    EXPECT_EQ(player_->getEffectState(a), SoundState::Stopped);
    EXPECT_EQ(player_->getEffectState(pitched), SoundState::Stopped);
    EXPECT_EQ(player_->getEffectState(b), SoundState::Playing);
    // Unloading is not final: the file can be played again without another preload.
    const EffectId again = player_->playEffect(file("long.wav"), true);
    EXPECT_EQ(player_->getEffectState(again), SoundState::Playing);
}

TEST_P(SoundPlayerTest, NonLoopingEffectEndsByItself) {
    const EffectId id = player_->playEffect(file("short.wav"));
    // On the silent output this waits for about 50 ms of sound; with no output the effect is
    // already stopped at the first look.
    EXPECT_TRUE(waitUntilStopped(*player_, id));
    if (mixing()) {
        // A three-second effect is still playing right after it started.
        const EffectId longer = player_->playEffect(file("long.wav"));
        EXPECT_EQ(player_->getEffectState(longer), SoundState::Playing);
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, SoundPlayerTest,
                         ::testing::Values(AudioOutput::Silent, AudioOutput::None),
                         [](const auto& param) {
                             // These names become part of the test names, where GoogleTest accepts
                             // only letters, digits and underscores.
                             return param.param == AudioOutput::Silent ? std::string("Silent")
                                                                       : std::string("None");
                         });

// The silent output mixes for real; these need it.
class MixingSoundPlayerTest : public SoundPlayerTest {};

TEST_P(MixingSoundPlayerTest, FinishedEffectsFreeTheirChannels) {
    const EffectId first = player_->playEffect(file("short.wav"));
    ASSERT_TRUE(waitUntilStopped(*player_, first));
    // More loops than the mixer starts with: channels are reused and added, ids stay apart.
    std::set<EffectId> ids;
    // All of them loop, so none frees its place for the next. The set drops duplicates, so 40
    // entries mean 40 different ids, and its smallest must still be above that of the finished
    // effect.
    for (int i = 0; i < 40; ++i) {
        ids.insert(player_->playEffect(file("long.wav"), true));
    }
    EXPECT_EQ(ids.size(), 40u);
    EXPECT_GT(*ids.begin(), first);
    for (EffectId id : ids) {
        EXPECT_EQ(player_->getEffectState(id), SoundState::Playing);
    }
}

TEST_P(MixingSoundPlayerTest, MissingFilesGetStoppedIdsAndNoMusic) {
    const std::string missing = file("missing.mp3");
    EXPECT_FALSE(player_->preloadEffect(missing));
    EXPECT_FALSE(player_->preloadMusic(missing));
    const EffectId before = player_->playEffect(file("long.wav"), true);
    const EffectId id = player_->playEffect(missing, true);
    // A failed start still uses up a new id, so a caller can pass the result to the other calls
    // without treating failure as a special case.
    EXPECT_GT(id, before);
    EXPECT_EQ(player_->getEffectState(id), SoundState::Stopped);
    EXPECT_FALSE(player_->playMusic(missing));
    EXPECT_EQ(player_->getMusicState(), SoundState::Stopped);
}

TEST_P(MixingSoundPlayerTest, DecodesMp3AndPlaysAtAnyPitchAndPan) {
    ASSERT_TRUE(player_->preloadEffect(file("tone.mp3")));
    struct Case {
        float pitch;
        float pan;
    };
    // The last two pairs are extremes: pitch 0, pitch 100 and pan -7 must still give a playing
    // effect. Looping matters here, since the 0.3 s tone could otherwise end before its state is
    // read.
    const Case cases[] = {{1, 0}, {2, -1}, {0.5f, 1}, {0, 0.3f}, {100, -7}};
    for (const auto& c : cases) {
        const EffectId id = player_->playEffect(file("tone.mp3"), true, c.pitch, c.pan, 0.7f);
        EXPECT_EQ(player_->getEffectState(id), SoundState::Playing);
    }
    ASSERT_TRUE(player_->playMusic(file("tone.mp3"), false));
    // Music that is not looped ends by itself.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The loop also ends at the deadline, and the state check after it then fails because the
    // music is still playing.
    while (player_->isMusicPlaying() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(player_->getMusicState(), SoundState::Stopped);
}

// Left out for the output None, where the expectations on missing files would not hold: there a
// loop of a file that does not exist counts as playing.
INSTANTIATE_TEST_SUITE_P(Outputs, MixingSoundPlayerTest, ::testing::Values(AudioOutput::Silent),
                         [](const auto&) { return std::string("Silent"); });

// Uses paths that do not exist, which shows that without an output the files need not be there.
// The one-shot counts as finished at once, while the loop and the music report Playing.
TEST(SoundPlayerWithoutOutput, OnlyLoopsOutliveTheirStart) {
    SoundPlayer::setOutput(AudioOutput::None);
    SoundPlayer* player = SoundPlayer::getInstance();
    const EffectId once = player->playEffect("/nowhere/click.mp3");
    const EffectId loop = player->playEffect("/nowhere/click.mp3", true);
    EXPECT_EQ(player->getEffectState(once), SoundState::Stopped);
    EXPECT_EQ(player->getEffectState(loop), SoundState::Playing);
    EXPECT_TRUE(player->playMusic("/nowhere/bgm.mp3"));
    EXPECT_TRUE(player->isMusicPlaying());
    // There is no fixture here to clean up, so the shared player is destroyed by hand and later
    // tests start with a new one.
    SoundPlayer::destroyInstance();
}
