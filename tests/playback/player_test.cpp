/*
 * Runs a Player against fake graphs and recorded controls, so its order of calls and its button
 * states are checked without any sound. One Script is shared by reference: the test sets what
 * should fail and what position or duration is reported, while the service and its graphs append
 * their calls to its log. Since that log also records destruction, comparing it whole shows when a
 * graph is dropped as well as when it is used. A test can change the Script between calls to the
 * player, and the next call to a graph sees the change.
 */
#include "playback/player.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/recording_controls.h"

namespace brindal::playback {
namespace {

using testing::RecordingControls;

// What the fake graphs do, and the log of every call they receive, numbered by graph.
struct Script {
    // Stays set until changed, so every later call of that step fails too. While empty it compares
    // unequal to any step and nothing fails.
    std::optional<std::string> fail_at;  // "create", "render", "run" or "position"
    bool fail_with_other_error = false;
    PlaybackFailure failure = PlaybackFailure::NotPlayable;
    double duration = 10.0;
    double position = 0.0;
    std::vector<std::string> log;

    // Logs before it throws, so a failing step still shows in the log. The detail brings its own
    // leading space: "render", 1 and " a.mid" give "render 1 a.mid".
    void Hit(const std::string& step, int graph, const std::string& detail = {}) {
        log.push_back(step + " " + std::to_string(graph) + detail);
        if (fail_at == step) {
            if (fail_with_other_error) {
                // A handler for PlaybackError alone does not catch this one.
                throw std::runtime_error("not a playback error");
            }
            throw PlaybackError(failure);
        }
    }
};

class FakeGraph : public MediaGraph {
  public:
    FakeGraph(Script& script, int number) : script_(script), number_(number) {}
    // Writes to the log directly instead of through Hit, because an exception leaving a destructor
    // would end the program.
    ~FakeGraph() override { script_.log.push_back("destroy " + std::to_string(number_)); }
    void RenderFile(const std::filesystem::path& file, ReadyBy) override {
        script_.Hit("render", number_, " " + file.string());
    }
    void Run() override { script_.Hit("run", number_); }
    void Stop() override { script_.Hit("stop", number_); }
    // Not logged, so the expected logs hold no entry for asking the length.
    double Duration() const override { return script_.duration; }
    double CurrentPosition() const override {
        script_.Hit("position", number_);
        return script_.position;
    }

  private:
    Script& script_;
    int number_;
};

class FakeService : public MediaService {
  public:
    explicit FakeService(Script& script) : script_(script) {}
    std::unique_ptr<MediaGraph> CreateGraph() override {
        // The number is taken before the step can fail, so a failed creation uses one up. No graph
        // exists then, and no "destroy" follows.
        script_.Hit("create", ++made_);
        return std::make_unique<FakeGraph>(script_, made_);
    }

  private:
    Script& script_;
    int made_ = 0;
};

class PlayerTest : public ::testing::Test {
  protected:
    // Declared before the player, so it is destroyed after it: a graph the player still holds logs
    // its own destruction here.
    Script script;
    FakeService service{script};
    RecordingControls controls;
    Player player{service, controls};
};

TEST_F(PlayerTest, AStartThatWorksRunsAFreshGraphAndSwitchesTheButtons) {
    player.StartPlay("a.mid");
    EXPECT_EQ(script.log, (std::vector<std::string>{"create 1", "render 1 a.mid", "run 1"}));
    EXPECT_TRUE(player.Playing());
    EXPECT_TRUE(player.HasGraph());
    EXPECT_TRUE(controls.play_timer);
    EXPECT_TRUE(controls.file_scan);
    EXPECT_FALSE(controls.file_get);
    EXPECT_TRUE(controls.stop_it);
    EXPECT_EQ(controls.problem, "");
}

struct FailedStart {
    std::string fail_at;
    bool other_error;
    // Also what the script throws, except with other_error, where the thrown exception carries no
    // failure and the player has to arrive at this one itself.
    PlaybackFailure failure;  // expected in the tooltip
    std::vector<std::string> log;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FailedStart.
void PrintTo(const FailedStart& c, std::ostream* os) {
    *os << "failing at " << c.fail_at << (c.other_error ? " with another error" : "");
}

class PlayerFailedStart : public PlayerTest, public ::testing::WithParamInterface<FailedStart> {};

TEST_P(PlayerFailedStart, DisablesTheButtonsDropsTheGraphAndNamesTheReason) {
    const FailedStart& c = GetParam();
    script.fail_at = c.fail_at;
    script.fail_with_other_error = c.other_error;
    script.failure = c.failure;
    player.StartPlay("a.mid");
    EXPECT_EQ(script.log, c.log);
    EXPECT_FALSE(player.HasGraph());
    EXPECT_FALSE(controls.file_get);
    EXPECT_FALSE(controls.file_scan);
    EXPECT_FALSE(controls.stop_it);
    EXPECT_EQ(controls.problem, FailureText(c.failure));
    // The poll and Playing are left as they were.
    EXPECT_FALSE(controls.play_timer);
    EXPECT_FALSE(player.Playing());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, PlayerFailedStart,
    ::testing::Values(FailedStart{"create", false, PlaybackFailure::NoSoundOutput, {"create 1"}},
                      FailedStart{"render",
                                  false,
                                  PlaybackFailure::NoSoundfont,
                                  {"create 1", "render 1 a.mid", "destroy 1"}},
                      FailedStart{"render",
                                  false,
                                  PlaybackFailure::NotPlayable,
                                  {"create 1", "render 1 a.mid", "destroy 1"}},
                      // A server that took the connection and then said nothing is not the
                      // missing output below: the scan stays closed.
                      FailedStart{"run",
                                  false,
                                  PlaybackFailure::SoundServerNotAnswering,
                                  {"create 1", "render 1 a.mid", "run 1", "destroy 1"}},
                      // Anything else the service throws still ends the start quietly.
                      FailedStart{"render",
                                  true,
                                  PlaybackFailure::NotPlayable,
                                  {"create 1", "render 1 a.mid", "destroy 1"}}),
    [](const ::testing::TestParamInfo<FailedStart>& info) {
        // The index keeps names unique, as a suite requires: the three "render" cases become
        // At_render_1, At_render_2 and At_render_4.
        return "At_" + info.param.fail_at + "_" + std::to_string(info.index);
    });

// A graph that made it to looking for a sound output found the file playable: the scan, which
// needs no sound, is open to it.
TEST_F(PlayerTest, NoSoundOutputForAFileTheGraphTookLeavesTheScanOn) {
    // Both rounds use the same player; the first failure leaves it without a graph, so the second
    // round starts with graph 2.
    for (const char* step : {"render", "run"}) {
        SCOPED_TRACE(step);
        script.fail_at = step;
        script.failure = PlaybackFailure::NoSoundOutput;
        // Both flags are set to the opposite of what is expected, so the checks below pass only if
        // the start itself changed them.
        controls.file_get = true;
        controls.file_scan = false;
        player.StartPlay("a.mid");
        EXPECT_FALSE(player.HasGraph());
        EXPECT_TRUE(controls.file_scan);
        EXPECT_FALSE(controls.file_get);
        EXPECT_FALSE(controls.stop_it);
        EXPECT_FALSE(controls.play_timer);
        EXPECT_EQ(controls.problem, "No sound output available");
    }
}

TEST_F(PlayerTest, StopPlayWithoutAGraphDoesNothing) {
    // Switched on by hand, to show that a stop without a graph leaves even the timer alone.
    controls.play_timer = true;
    player.StopPlay();
    EXPECT_TRUE(script.log.empty());
    EXPECT_TRUE(controls.play_timer);
}

TEST_F(PlayerTest, StopPlayStopsTheGraphButKeepsIt) {
    player.StartPlay("a.mid");
    player.StopPlay();
    EXPECT_EQ(script.log.back(), "stop 1");
    EXPECT_TRUE(player.HasGraph());
    EXPECT_FALSE(controls.play_timer);
    // Stopping switches off the timer but does not clear Playing.
    EXPECT_TRUE(player.Playing());
}

TEST_F(PlayerTest, ThePollEndsThePlaybackOnceThePositionReachesTheLength) {
    player.StartPlay("a.mid");
    struct Poll {
        double position;
        bool still_playing;
    };
    // The length is 10.0, so 9.99 still plays and 10.0 already ends it: reaching the length counts
    // as the end. The ending position has to come last, since later polls no longer ask the graph.
    for (const Poll poll : {Poll{0.0, true}, Poll{9.99, true}, Poll{10.0, false}}) {
        script.position = poll.position;
        player.playTimer_Timer();
        EXPECT_EQ(player.Playing(), poll.still_playing) << poll.position;
        EXPECT_EQ(controls.play_timer, poll.still_playing) << poll.position;
    }
    EXPECT_EQ(script.log.back(), "stop 1");
    EXPECT_TRUE(controls.stop_it);
    EXPECT_TRUE(player.HasGraph());

    // Once finished, further polls touch nothing.
    const auto calls = script.log.size();
    player.playTimer_Timer();
    EXPECT_EQ(script.log.size(), calls);
}

TEST_F(PlayerTest, ThePollAfterAFailedRestartTouchesNoGraphAndEnds) {
    player.StartPlay("a.mid");
    // The second start destroys graph 1 and then loses graph 2 while rendering, but Playing and
    // the timer stay on from the first start. The next poll therefore runs without a graph and has
    // to clear both.
    script.fail_at = "render";
    player.StartPlay("b.mid");
    ASSERT_FALSE(player.HasGraph());
    ASSERT_TRUE(player.Playing());
    ASSERT_TRUE(controls.play_timer);
    const auto calls = script.log.size();

    player.playTimer_Timer();
    EXPECT_EQ(script.log.size(), calls);
    EXPECT_FALSE(player.Playing());
    EXPECT_FALSE(controls.play_timer);
}

TEST_F(PlayerTest, AGraphThatGivesUpAfterItsStartIsReportedLikeAFailedStart) {
    player.StartPlay("a.mid");
    // Set after the start, so the failure first appears in the poll. Unlike a failed start, which
    // leaves Playing and the timer as they were, this one clears them.
    script.fail_at = "position";
    script.failure = PlaybackFailure::NotLoaded;
    player.playTimer_Timer();
    EXPECT_EQ(controls.problem, "The synthesizer could not load the file");
    EXPECT_FALSE(player.Playing());
    EXPECT_FALSE(player.HasGraph());
    EXPECT_FALSE(controls.play_timer);
    EXPECT_FALSE(controls.file_scan);
    EXPECT_FALSE(controls.stop_it);
    EXPECT_FALSE(controls.file_get);
}

TEST_F(PlayerTest, ANewStartDestroysTheOldGraphBeforeMakingTheNext) {
    player.StartPlay("a.mid");
    player.StartPlay("b.mid");
    // "destroy 1" comes before "create 2", so two graphs never exist at once. There is no "stop
    // 1": the old graph is ended by its destruction alone.
    EXPECT_EQ(script.log,
              (std::vector<std::string>{"create 1", "render 1 a.mid", "run 1", "destroy 1",
                                        "create 2", "render 2 b.mid", "run 2"}));
    EXPECT_TRUE(player.Playing());
}

TEST_F(PlayerTest, ReleasePlayerDestroysTheGraph) {
    player.StartPlay("a.mid");
    player.ReleasePlayer();
    EXPECT_EQ(script.log.back(), "destroy 1");
    EXPECT_FALSE(player.HasGraph());
    player.StopPlay();
    // The last entry is unchanged, so a stop after the release reached no graph.
    EXPECT_EQ(script.log.back(), "destroy 1");
}

}  // namespace
}  // namespace brindal::playback
