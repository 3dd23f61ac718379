#include "collection/run.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include "collection/file_lister.h"
#include "collection/record_format.h"
#include "collection/walk.h"
#include "listing/display_text.h"

namespace brindal::collection {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kProgram = "brindal-list";

// Records a reader may finish ahead of the one the output waits for, per reader: enough that one
// slow file does not idle the others, few enough that the records held stay a handful.
constexpr std::size_t kWindowPerJob = 16;
// With few readers the window is still this wide, so that the writer is woken once every many
// records rather than every few.
constexpr std::size_t kLeastWindow = 256;

// Names found in a folder go to the readers this many at a time, and a reader takes up to this
// many when there are plenty, so that the threads meet at the lock less often than once a file.
constexpr std::size_t kNamesAtOnce = 16;
constexpr std::size_t kTakenAtOnce = 4;

// The output is written in pieces of about this size.
constexpr std::size_t kWritePiece = 64 * 1024;

constexpr auto kProgressEvery = std::chrono::milliseconds(250);

// Standard error, shared by the threads; on a terminal it also holds the progress line, which
// a message first clears.
class Messages {
  public:
    explicit Messages(bool progress) : progress_(progress) {}

    // "brindal-list: name: reason", with every control character as the window's mark.
    static std::string Message(std::string_view name, std::string_view reason) {
        std::string text(kProgram);
        text += ": ";
        text += listing::DisplayText(name);
        text += ": ";
        text += listing::DisplayText(reason);
        text += '\n';
        return text;
    }

    void Say(std::string_view name, std::string_view reason) { Say(Message(name, reason)); }

    void Say(const std::string& message) { Put(progress_ ? "\r\x1b[K" + message : message); }

    void Progress(std::string_view line) {
        if (progress_) {
            Put("\r\x1b[K" + std::string(line));
        }
    }

    void Put(std::string_view text) {
        const std::lock_guard lock(mutex_);
        while (!text.empty()) {
            const auto count = ::write(2, text.data(), text.size());
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                return;
            }
            text.remove_prefix(static_cast<std::size_t>(count));
        }
    }

  private:
    std::mutex mutex_;
    bool progress_;
};

// A record's bytes and what it has to say on standard error, which the writer says in order.
struct Written {
    std::string record;
    std::string message;
};

struct Job {
    std::uint64_t index;
    std::string name;
};

class Pipeline {
  public:
    Pipeline(const RunOptions& options, int output)
        : options_(options),
          output_(output),
          messages_(options.progress),
          window_(std::max(kLeastWindow, kWindowPerJob * std::max(1u, options.jobs))),
          slots_(window_) {}

    RunEnd Run();

  private:
    void WalkAll();
    void ReadNames(std::FILE* from);
    void HandOn(std::string name);
    void HandOnFound();
    void ListFiles();
    void WriteAll();
    void Write(std::string_view bytes);
    void ShowProgress(Clock::time_point start, bool walking, std::uint64_t queued);

    const RunOptions& options_;
    int output_;
    Messages messages_;
    const std::size_t window_;
    std::atomic<bool> someNotListed_ = false;

    std::mutex mutex_;
    std::condition_variable queueRoom_;    // the walker waits for room in the queue
    std::condition_variable queueFilled_;  // the readers wait for a name or the walk's end
    std::condition_variable windowMoved_;  // the readers wait for the output to move on
    std::condition_variable recordReady_;  // the writer waits for the next record
    std::deque<Job> queue_;
    std::vector<Job> found_;  // names the walker has yet to hand on
    bool walked_ = false;
    std::uint64_t indexed_ = 0;  // files named or walked to, in every shard
    std::uint64_t queued_ = 0;   // files of this shard handed to the readers
    std::uint64_t taken_ = 0;    // of those, taken by a reader
    std::uint64_t written_ = 0;  // of those, whose record is written
    std::vector<std::optional<Written>> slots_;
    unsigned readersHeld_ = 0;  // readers waiting for the output to move on

    // How many records, up to half the window, are ready to be written next.
    std::size_t ReadyRecords() const {
        std::size_t ready = 0;
        while (ready < window_ / 2 && slots_[(written_ + ready) % window_].has_value()) {
            ++ready;
        }
        return ready;
    }
};

void Pipeline::HandOn(std::string name) {
    const std::uint64_t index = indexed_++;
    if (!InShard(name, options_.shard)) {
        return;
    }
    found_.push_back({index, std::move(name)});
    if (found_.size() >= kNamesAtOnce) {
        HandOnFound();
    }
}

void Pipeline::HandOnFound() {
    if (found_.empty()) {
        return;
    }
    std::unique_lock lock(mutex_);
    queueRoom_.wait(lock, [&] { return queue_.size() < window_; });
    const bool wasEmpty = queue_.empty();
    std::move(found_.begin(), found_.end(), std::back_inserter(queue_));
    queued_ += found_.size();
    if (wasEmpty && found_.size() > 1) {
        queueFilled_.notify_all();
    } else if (wasEmpty) {
        queueFilled_.notify_one();
    }
    found_.clear();
}

void Pipeline::ReadNames(std::FILE* from) {
    Walker walker(
        options_.follow, [this](std::string name) { HandOn(std::move(name)); },
        [this](const std::string& name, const std::string& reason) {
            someNotListed_ = true;
            messages_.Say(name, reason);
        });
    // What each name named goes to the readers before the next name is read, so that names
    // that come slowly are listed as they come.
    for (const auto& name : options_.names) {
        walker.Walk(name);
        HandOnFound();
    }
    if (from == nullptr) {
        return;
    }
    std::string name;
    for (int c = std::getc(from);; c = std::getc(from)) {
        if (c == EOF || c == options_.separator) {
#ifdef _WIN32
            if (options_.separator == '\n' && name.ends_with('\r')) {
                name.pop_back();
            }
#endif
            if (!name.empty()) {
                walker.Walk(name);
                HandOnFound();
            }
            name.clear();
            if (c == EOF) {
                break;
            }
            continue;
        }
        name += static_cast<char>(c);
    }
    if (std::ferror(from)) {
        someNotListed_ = true;
        messages_.Say("--from", "The list of names could not be read to its end.");
    }
}

void Pipeline::WalkAll() {
    ReadNames(options_.from);
    const std::lock_guard lock(mutex_);
    walked_ = true;
    queueFilled_.notify_all();
    recordReady_.notify_one();
}

void Pipeline::ListFiles() {
    FileLister lister;
    std::string out;
    std::vector<Job> jobs;
    std::vector<Written> done;
    const std::size_t readers = std::max(1u, options_.jobs);
    for (;;) {
        std::uint64_t seat = 0;  // the first of the seats taken
        {
            std::unique_lock lock(mutex_);
            queueFilled_.wait(lock, [&] { return !queue_.empty() || walked_; });
            if (queue_.empty()) {
                return;
            }
            // Several names only when there are enough for every reader to have as many.
            const std::size_t take =
                std::clamp<std::size_t>(queue_.size() / readers, 1, kTakenAtOnce);
            jobs.clear();
            for (std::size_t i = 0; i < take; ++i) {
                jobs.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
            seat = taken_;
            taken_ += take;
            // The walker is woken once half the queue is free rather than for every name, and
            // the writer once half the window is ready, so that threads do not trade places for
            // each file.
            if (queue_.size() <= window_ / 2 && queue_.size() + take > window_ / 2) {
                queueRoom_.notify_one();
            }
            ++readersHeld_;
            windowMoved_.wait(lock, [&] { return seat + take <= written_ + window_; });
            --readersHeld_;
        }
        done.clear();
        for (Job& job : jobs) {
            const Record& record = lister.List(job.index, std::move(job.name));
            out.clear();
            switch (options_.form) {
                case OutputForm::JsonLines:
                    AppendJson(out, record);
                    break;
                case OutputForm::Raw:
                    AppendRaw(out, record);
                    break;
                case OutputForm::Text:
                    AppendText(out, record);
                    break;
            }
            // A copy of its own size goes on; `out` keeps its room for the next record.
            Written& written = done.emplace_back(Written{out, {}});
            if (!record.failure.empty()) {
                someNotListed_ = true;
                written.message = Messages::Message(record.name, record.failure);
            }
        }
        const std::lock_guard lock(mutex_);
        for (Written& written : done) {
            slots_[seat++ % window_] = std::move(written);
        }
        if (walked_ || readersHeld_ > 0 || ReadyRecords() >= window_ / 2) {
            recordReady_.notify_one();
        }
    }
}

void Pipeline::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const auto count = ::write(output_, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            // A reader that went away wants no more: the run ends without a word. The threads
            // still listing are left to the process's end, which comes at once.
            if (errno != EPIPE) {
                messages_.Put(std::string(kProgram) +
                              ": cannot write the output: " + std::strerror(errno) + "\n");
            }
            messages_.Progress("");
            std::_Exit(errno == EPIPE && !someNotListed_ ? 0 : 1);
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

void Pipeline::ShowProgress(Clock::time_point start, bool walking, std::uint64_t queued) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double rate = seconds > 0 ? static_cast<double>(written_) / seconds : 0;
    std::string line = std::to_string(written_) + " files, " +
                       std::to_string(static_cast<std::uint64_t>(rate)) + " files/s";
    if (!walking && rate > 0) {
        const auto left = static_cast<std::uint64_t>(static_cast<double>(queued - written_) / rate);
        line += ", " + std::to_string(left) + " s left";
    }
    messages_.Progress(line);
}

void Pipeline::WriteAll() {
    const auto start = Clock::now();
    auto shown = start;
    std::string pending;
    for (;;) {
        bool walking = false;
        std::uint64_t queued = 0;
        {
            std::unique_lock lock(mutex_);
            const auto ready = [&] {
                return slots_[written_ % window_].has_value() || (walked_ && written_ == queued_);
            };
            if (!ready() && !pending.empty()) {
                // Nothing more is ready now: what is held goes out while the readers work.
                lock.unlock();
                Write(pending);
                pending.clear();
                lock.lock();
            }
            recordReady_.wait_for(lock, kProgressEvery, ready);
            if (walked_ && written_ == queued_) {
                break;
            }
            while (slots_[written_ % window_].has_value() && pending.size() < kWritePiece) {
                auto& slot = slots_[written_ % window_];
                pending += slot->record;
                if (!slot->message.empty()) {
                    messages_.Say(slot->message);
                }
                slot.reset();
                ++written_;
            }
            windowMoved_.notify_all();
            walking = !walked_;
            queued = queued_;
        }
        if (pending.size() >= kWritePiece) {
            Write(pending);
            pending.clear();
        }
        if (Clock::now() - shown >= kProgressEvery) {
            shown = Clock::now();
            ShowProgress(start, walking, queued);
        }
    }
    Write(pending);
    messages_.Progress("");
}

RunEnd Pipeline::Run() {
    std::thread walker([this] { WalkAll(); });
    std::vector<std::thread> readers;
    for (unsigned i = 0; i < std::max(1u, options_.jobs); ++i) {
        readers.emplace_back([this] { ListFiles(); });
    }
    WriteAll();
    walker.join();
    for (auto& reader : readers) {
        reader.join();
    }
    return someNotListed_ ? RunEnd::SomeNotListed : RunEnd::AllListed;
}

}  // namespace

RunEnd Run(const RunOptions& options, int output) {
    Pipeline pipeline(options, output);
    return pipeline.Run();
}

}  // namespace brindal::collection
