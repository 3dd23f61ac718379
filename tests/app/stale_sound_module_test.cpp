// "Midi file" with a sound module from another build: the start fails with its reason on the
// button's tooltip, and a matching module further down the list is still found.
#include <gtest/gtest.h>

#include "app/sound_module_service.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/window_driver.h"

namespace brindal::app {
namespace {

constexpr char kMismatch[] = "The sound module does not match this version of Brindal";

// The service is asked for a graph before the file is looked at, so no file is needed: a
// missing one would say so on the tooltip instead.
const std::filesystem::path kPiece = "/nonexistent/brindal/piece.mid";

// Of a later or an earlier version of the seam, or from the first builds, before the seam had
// a version at all.
TEST(StaleSoundModule, PlaybackFailsWithTheReasonOnTheTooltip) {
    for (const char* module : {BRINDAL_STALE_SOUND_MODULE, BRINDAL_FIRST_SOUND_MODULE}) {
        SCOPED_TRACE(module);
        testing::WindowDriver<SoundModuleService> session(QStringList{QString::fromUtf8(module)});
        session.GetFile(kPiece);
        session.Click("FileGet");
        EXPECT_EQ(session.PlayTooltip(), kMismatch);
        EXPECT_EQ(session.States(), "----");
        // Asked again, it says the same rather than using what it refused.
        session.GetFile(kPiece);
        session.Click("FileGet");
        EXPECT_EQ(session.PlayTooltip(), kMismatch);
    }
}

TEST(StaleSoundModule, AMatchingModuleLaterInTheListIsUsed) {
    SoundModuleService service(
        {QStringLiteral(BRINDAL_STALE_SOUND_MODULE), QStringLiteral(BRINDAL_SOUND_MODULE)});
    try {
        service.CreateGraph()->RenderFile("/nonexistent/brindal/x.mid",
                                          std::chrono::steady_clock::now() + playback::kStartLimit);
        ADD_FAILURE() << "a missing file was rendered";
    } catch (const playback::PlaybackError& error) {
        // Thrown in the module, caught here: the error type crosses the seam whole.
        EXPECT_EQ(error.failure(), playback::PlaybackFailure::FileNotOpened);
        EXPECT_STREQ(error.what(), "The file does not exist.");
    }
}

}  // namespace
}  // namespace brindal::app
