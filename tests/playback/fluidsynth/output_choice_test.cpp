/*
 * Checks the text StreamIdentityOverride builds from the user's PULSE_PROP and PULSE_PROP_OVERRIDE
 * values to name the audio stream.
 */
#include "playback/fluidsynth/output_choice.h"

#include <gtest/gtest.h>

namespace brindal::playback {
namespace {

TEST(StreamIdentityOverride, NamesTheStreamButKeepsWhatTheUserSet) {
    const std::string ours =
        "application.name='Brindal' application.icon_name='org.brindal.Brindal' ";
    struct Case {
        std::string properties, override, expected;
    };
    // A property the user set in either variable is left out of ours. Text already in the override
    // is kept at the end, so an override with only a name gets our icon name put in front.
    const Case cases[] = {
        {"", "", ours},
        {"media.role='video'", "", ours},
        {"", "application.name='Mine'",
         "application.icon_name='org.brindal.Brindal' application.name='Mine'"},
        {"application.icon_name='mine'", "", "application.name='Brindal' "},
        {"application.name='Mine' application.icon_name='mine'", "", ""},
        // Set once already: setting it again changes nothing.
        {"", ours, ours},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StreamIdentityOverride(c.properties, c.override), c.expected)
            << "PULSE_PROP=" << c.properties << " PULSE_PROP_OVERRIDE=" << c.override;
    }
}

}  // namespace
}  // namespace brindal::playback
