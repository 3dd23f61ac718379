#pragma once

#include <QString>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "playback/media_service.h"
#include "window/dialogs.h"

// Stand-ins for what the window talks to: the user's answers in the file dialog and in message
// boxes, and a media service that records what its graphs were asked.
namespace brindal::testing {

// Chooses for the user: each showing takes the next answer (nothing = cancel).
class FakeFileDialog : public window::FileDialog {
  public:
    std::deque<std::optional<QString>> answers;
    std::vector<window::FileFilter> filtersShown;
    std::vector<QString> chosenElsewhere;  // the files it was told of, in order
    std::function<void()> whileShown;      // runs while the dialog is "open"

    std::optional<QString> ShowOpen(QWidget*, const window::FileFilter& filter) override {
        filtersShown.push_back(filter);
        if (whileShown) {
            whileShown();
        }
        std::optional<QString> answer;
        if (!answers.empty()) {
            answer.swap(answers.front());
            answers.pop_front();
        }
        return answer;
    }
    void ChosenElsewhere(const QString& file) override { chosenElsewhere.push_back(file); }
};

struct Message {
    QString title;
    QString text;
};

// Answers every message box with OK at once, keeping what it said.
class FakeMessageBox : public window::MessageBox {
  public:
    std::vector<Message> shown;
    std::function<void()> whileShown;

    void ShowMessage(QWidget*, const QString& title, const QString& text) override {
        shown.push_back({title, text});
        if (whileShown) {
            whileShown();
        }
    }
};

// What the graphs of a FakeMediaService were asked to do, in order: "create 1",
// "render 1 <path>", "run 1", "stop 1", "destroy 1", ...
struct GraphLog {
    std::vector<std::string> calls;
    std::set<std::filesystem::path> unplayable;  // the empty path is always unplayable
    double duration = 30.0;
    double position = 0.0;
    bool broken = false;  // Stop, Duration and CurrentPosition throw, as a lost device would
    // A machine without sound: rendering a playable file finds no output to play it on, or, with
    // the program's sound module missing, no graph can be made at all.
    bool noSoundOutput = false;
    bool noSoundModule = false;
    int alive = 0;
};

class FakeGraph : public playback::MediaGraph {
  public:
    FakeGraph(GraphLog& log, int id) : log_(log), id_(std::to_string(id)) {
        ++log_.alive;
        log_.calls.push_back("create " + id_);
    }
    ~FakeGraph() override {
        --log_.alive;
        log_.calls.push_back("destroy " + id_);
    }
    void RenderFile(const std::filesystem::path& file, playback::ReadyBy) override {
        log_.calls.push_back("render " + id_ + " " + file.string());
        if (file.empty() || log_.unplayable.contains(file)) {
            throw playback::PlaybackError(playback::PlaybackFailure::NotPlayable);
        }
        if (log_.noSoundOutput) {
            throw playback::PlaybackError(playback::PlaybackFailure::NoSoundOutput);
        }
    }
    void Run() override { log_.calls.push_back("run " + id_); }
    void Stop() override {
        log_.calls.push_back("stop " + id_);
        FailIfBroken();
    }
    double Duration() const override {
        FailIfBroken();
        return log_.duration;
    }
    double CurrentPosition() const override {
        FailIfBroken();
        return log_.position;
    }

  private:
    void FailIfBroken() const {
        if (log_.broken) {
            throw playback::PlaybackError(playback::PlaybackFailure::NoSoundOutput);
        }
    }

    GraphLog& log_;
    std::string id_;
};

class FakeMediaService : public playback::MediaService {
  public:
    GraphLog log;

    std::unique_ptr<playback::MediaGraph> CreateGraph() override {
        if (log.noSoundModule) {
            throw playback::PlaybackError(playback::PlaybackFailure::NoSoundOutput);
        }
        return std::make_unique<FakeGraph>(log, ++created_);
    }

  private:
    int created_ = 0;
};

}  // namespace brindal::testing
