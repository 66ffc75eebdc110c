// The recording doubles keep a bounded tail of what they saw, and readers follow the drops.
#include <gtest/gtest.h>

#include "engine/recording_services.h"
#include "engine/settings_store.h"

using namespace engine;

TEST(RecordingServices, WhatTheAudioRecorderKeepsIsBoundedAndTakesStayInStep) {
    RecordingAudio audio;
    const size_t kept = RecordingAudio::kKept;
    for (size_t i = 0; i < 10 * kept; ++i) audio.playEffect("res/sound/" + std::to_string(i) + ".mp3", false, 1, 0, 1);
    EXPECT_LE(audio.effects.size(), kept);
    EXPECT_EQ(audio.effects.back(), "res/sound/" + std::to_string(10 * kept - 1) + ".mp3") << "the newest is kept";
    audio.takeEffects();
    // After a take, only what came later is handed out, across a drop of the oldest half.
    for (size_t i = 0; i < kept; ++i) audio.playEffect("new", false, 1, 0, 1);
    const auto fresh = audio.takeEffects();
    EXPECT_FALSE(fresh.empty());
    EXPECT_LE(fresh.size(), kept);
    for (const auto& e : fresh) EXPECT_EQ(e, "new");
    EXPECT_TRUE(audio.takeEffects().empty());
    // A list cleared by its reader does not trip the next take.
    audio.music.clear();
    audio.playMusic("res/sound/background.mp3", true);
    EXPECT_EQ(audio.takeMusic().size(), 1u);
}

TEST(RecordingServices, TheHttpRecorderIsBoundedToo) {
    RecordingHttp http;
    for (size_t i = 0; i < 3 * RecordingAudio::kKept; ++i) http.get("http://127.0.0.1/" + std::to_string(i), nullptr, 1);
    EXPECT_LE(http.urls.size(), RecordingAudio::kKept);
    EXPECT_LE(http.takeUrls().size(), RecordingAudio::kKept);
    EXPECT_TRUE(http.takeUrls().empty());
}

TEST(RecordingServices, SettingsBeforeAnyStoreIsSetAreKeptInMemoryUntilReset) {
    Services& services = Services::instance();
    services.reset();
    SettingsStore& store = services.settings();
    EXPECT_FALSE(store.isPersistent());
    store.setInt("a", 5);
    EXPECT_EQ(&services.settings(), &store) << "the same store on every call";
    EXPECT_EQ(services.settings().getInt("a", 0), 5);
    services.reset();
    EXPECT_EQ(services.settings().getInt("a", 0), 0) << "a reset starts a fresh one";
    services.reset();
}
