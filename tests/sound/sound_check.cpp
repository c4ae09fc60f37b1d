// Every clip the game can play — the game manager's, the screens', and those of every template
// the level builder can place — has its own designed sound in the synthesiser, not the blip that
// stands in for unknown names.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/scene.h"
#include "render/synth.h"
#include "tests/game/core/game_fixture.h"

namespace {

TEST(GameSounds, EveryClipTheGameCanPlayHasADesignedSound) {
    game_test::GameWorld g;
    // Templates are built when first asked for; build them all, so their clips are registered.
    for (const std::string& name : engine::Templates::Names()) EXPECT_TRUE(engine::Templates::Get(name)) << name;
    const std::set<std::string> designed(render::KnownSoundNames().begin(), render::KnownSoundNames().end());
    const std::vector<std::string> clips = engine::AudioClips::Names();
    EXPECT_GE(clips.size(), 28u) << "the game manager's twenty clips, the screens' and the track's";
    for (const std::string& clip : clips) EXPECT_TRUE(designed.count(clip)) << clip << " would play the stand-in blip";
}

}  // namespace
