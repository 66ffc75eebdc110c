// The SDL_mixer audio backend on SDL's dummy driver: effect ids, stopping by id, the chunk
// cache, missing files, the music track kept loaded or let go, and SDL_mixer loaded beside the
// caller (or, missing, said so).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/backends/sdl_mixer_audio.h"
#include "log_capture.h"

using namespace engine;

namespace {

// A mono 16-bit WAV of `seconds` of a quiet tone: long enough to still play while a test looks.
void writeWav(const std::string& path, double seconds) {
    const uint32_t rate = 22050, samples = static_cast<uint32_t>(rate * seconds), bytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i / 50) % 2 ? 800 : -800));
}

class RenderAudioBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        folder = std::filesystem::temp_directory_path() / ("tessary-audio-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        tone = (folder / "tone.wav").string();
        writeWav(tone, 20);
        audio = std::make_unique<SdlMixerAudio>();
        if (!audio->hasDevice()) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
    }
    void TearDown() override {
        audio.reset();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    std::string tone;
    LogCapture logs;
    std::unique_ptr<SdlMixerAudio> audio;
};

TEST_F(RenderAudioBackendTest, EffectIdsStopOnlyTheirOwnEffect) {
    const unsigned first = audio->playEffect(tone, true);
    const unsigned second = audio->playEffect(tone, true);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_TRUE(audio->isEffectPlaying(first));
    audio->stopEffect(first);
    EXPECT_FALSE(audio->isEffectPlaying(first));
    EXPECT_TRUE(audio->isEffectPlaying(second));

    // A stale id must not stop the effect that took its channel since.
    const unsigned third = audio->playEffect(tone, true);  // the free channel: the first one's
    ASSERT_NE(third, 0u);
    audio->stopEffect(first);
    EXPECT_TRUE(audio->isEffectPlaying(third));
    audio->stopAllEffects();
    EXPECT_FALSE(audio->isEffectPlaying(second));
    EXPECT_FALSE(audio->isEffectPlaying(third));
}

TEST_F(RenderAudioBackendTest, PreloadCachesAndAMissingFileCostsOneLogLine) {
    audio->preloadEffect(tone);
    EXPECT_EQ(audio->cachedEffects(), 1u);
    EXPECT_NE(audio->playEffect(tone), 0u);
    EXPECT_EQ(audio->cachedEffects(), 1u);

    logs.lines.clear();
    const std::string missing = (folder / "missing.wav").string();
    EXPECT_EQ(audio->playEffect(missing), 0u);
    EXPECT_EQ(audio->playEffect(missing), 0u);
    audio->preloadEffect(missing);
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_NE(logs.lines[0].find("missing.wav"), std::string::npos);
    EXPECT_EQ(audio->cachedEffects(), 1u);
    audio->stopEffect(0);  // nothing to stop: must not stop anything else or crash
}

TEST_F(RenderAudioBackendTest, MusicStopsKeepingOrLettingGoOfItsTrack) {
    audio->playMusic(tone, true);
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->stopMusic(true);
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_EQ(audio->loadedMusic(), tone);
    audio->playMusic(tone, true);
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->stopMusic(false);
    EXPECT_EQ(audio->loadedMusic(), "");

    logs.lines.clear();
    audio->playMusic((folder / "none.ogg").string(), true);
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_EQ(logs.lines.size(), 1u);
}

}  // namespace

TEST(RenderAudioBackendLibrary, WithoutSdlMixerTheGamePlaysSilentlyAfterOneLineSayingWhy) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    LogCapture logs;
    {
        SdlMixerAudio audio("libtessary-test-no-such-mixer.so.0");
        EXPECT_FALSE(audio.hasDevice());
        EXPECT_EQ(audio.playEffect("res/sound/loading.mp3"), 0u);
        audio.preloadEffect("res/sound/block_drop.mp3");
        audio.playMusic("res/sound/background.mp3", true);
        EXPECT_FALSE(audio.isMusicPlaying());
        EXPECT_EQ(audio.cachedEffects(), 0u);
    }
    EXPECT_EQ(logs.count({"audio: cannot load libtessary-test-no-such-mixer.so.0", "libsdl2-mixer-2.0-0", "without sound"}), 1)
        << logs.text();
    EXPECT_EQ(logs.lines.size(), 1u) << logs.text();
}

TEST(RenderAudioBackendLibrary, AServiceNeverUsedLetsItsLoadingEndAndGoes) {
    // Made and dropped at once, as a window that cannot open drops it: nothing is left running.
    for (int i = 0; i < 3; ++i) SdlMixerAudio audio;
}
