/*
 * Checks that the service brings in the synthesizer library only when the first graph is asked
 * for, that a missing or unsuitable module ends in a NoSoundOutput failure, and in which order the
 * module's places are listed. Loading is observed from outside the service, in the process's own
 * memory map.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/sound_module_service.h"

namespace brindal::app {
namespace {

// Linux lists mapped files by path in /proc/self/maps, so a loaded shared library shows there
// whoever loaded it.
bool SynthesizerIsLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find("libfluidsynth") != std::string::npos;
}

// Reaching the end means that nothing was thrown, which fails the test; the empty value only gives
// the function something to return.
playback::PlaybackFailure FailureOfFirstGraph(SoundModuleService& service) {
    try {
        service.CreateGraph();
    } catch (const playback::PlaybackError& error) {
        return error.failure();
    }
    ADD_FAILURE() << "a graph was made";
    return {};
}

// One test, since the module stays loaded once it is in.
TEST(SoundModuleService, LoadsTheSynthesizerOnlyWhenTheFirstGraphIsAskedFor) {
    // The first path does not exist, so a graph can come only from going on to the second.
    SoundModuleService service(
        {QStringLiteral("/nonexistent/brindal_sound.so"), QStringLiteral(BRINDAL_SOUND_MODULE)});
    EXPECT_FALSE(SynthesizerIsLoaded());
    EXPECT_NE(service.CreateGraph(), nullptr);
    EXPECT_TRUE(SynthesizerIsLoaded());
    EXPECT_NE(service.CreateGraph(), nullptr);
}

TEST(SoundModuleService, WithoutItsModuleThereIsNoSoundOutput) {
    SoundModuleService missing({QStringLiteral("/nonexistent/brindal_sound.so")});
    EXPECT_EQ(FailureOfFirstGraph(missing), playback::PlaybackFailure::NoSoundOutput);
    // A library that loads but is no sound module.
    SoundModuleService wrong({QStringLiteral("libz.so.1")});
    EXPECT_EQ(FailureOfFirstGraph(wrong), playback::PlaybackFailure::NoSoundOutput);
}

TEST(SoundModuleService, LooksBesideTheProgramFirstThenWhereItIsInstalled) {
    const QStringList candidates = SoundModuleCandidates(QStringLiteral("/opt/b/bin"));
    ASSERT_EQ(candidates.size(), 2);
    EXPECT_EQ(candidates[0], QStringLiteral("/opt/b/bin/brindal_sound.so"));
    // The installed place is given relative to the program's folder; the test leaves the middle of
    // that path open.
    EXPECT_TRUE(candidates[1].startsWith(QStringLiteral("/opt/b/bin/../")));
    EXPECT_TRUE(candidates[1].endsWith(QStringLiteral("/brindal/brindal_sound.so")));
}

}  // namespace
}  // namespace brindal::app
