#include "collection/run.h"

#include <fcntl.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "collection/file_lister.h"
#include "collection/record_format.h"
#include "collection/walk.h"
#include "listing/display_text.h"

namespace brindal::collection {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kProgram = "brindal-list";

// A batch holds up to this many names, so that the threads meet once for many files rather than
// once for each.
constexpr std::size_t kNamesAtOnce = 64;
// Batches that may be on their way at once: one for each reader and seven more, so that one
// slow file, or a writer or walker that the system set aside for a moment, does not idle the
// readers; but no more spare ones than a few hundred, so that with many readers the records
// held stay within some megabytes for each of them.
constexpr std::size_t kSpareBatchesPerJob = 7;
constexpr std::size_t kMostSpareBatches = 240;
constexpr std::size_t kLeastBatches = 16;

std::size_t BatchesFor(unsigned jobs) {
    const std::size_t readers = std::max(1u, jobs);
    return std::max(kLeastBatches,
                    readers + std::min(kSpareBatchesPerJob * readers, kMostSpareBatches));
}

// A batch that grew past this for one large listing gives its room back once written.
constexpr std::size_t kKeptRecords = 1024 * 1024;

// Descriptors kept free beside two for each reader, for the walk, the list and the output.
constexpr std::size_t kSpareDescriptors = 32;

// Whether each reader may hold a second file open, to have the system read it ahead: only where
// the system can be told to, and while the process may hold two files for each reader and some
// to spare, so that reading ahead never takes a descriptor a reader needs.
bool RoomToReadAhead(unsigned jobs) {
#ifdef POSIX_FADV_WILLNEED
    rlimit limit{};
    return ::getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
           (limit.rlim_cur == RLIM_INFINITY ||
            limit.rlim_cur >= 2 * std::max(1u, jobs) + kSpareDescriptors);
#else
    (void)jobs;
    return false;
#endif
}

// The list of names is read this much at a time.
constexpr std::size_t kListPiece = 64 * 1024;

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

// Names handed to one reader together, and the records it listed of them, which the writer
// writes together. A batch is made once and used again and again.
class Batch {
  public:
    std::uint64_t number = 0;  // its place in the output, from 0
    std::string records;       // the files' records, in order
    std::string messages;      // what they have to say on standard error, in order

    std::size_t Size() const { return indexes_.size(); }
    bool Full() const { return Size() >= kNamesAtOnce; }
    std::uint64_t Index(std::size_t i) const { return indexes_[i]; }
    std::string_view Name(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(names_).substr(begin, ends_[i] - begin);
    }

    void Add(std::uint64_t index, std::string_view name) {
        indexes_.push_back(index);
        names_ += name;
        ends_.push_back(names_.size());
    }

    // Empty again, keeping its room unless one listing made it large.
    void Clear() {
        indexes_.clear();
        names_.clear();
        ends_.clear();
        records.clear();
        messages.clear();
        if (records.capacity() > kKeptRecords) {
            records.shrink_to_fit();
        }
    }

  private:
    std::vector<std::uint64_t> indexes_;  // each file's index among all the files named
    std::string names_;                   // the names end to end
    std::vector<std::size_t> ends_;       // where each name ends in names_
};

class Pipeline {
  public:
    Pipeline(const RunOptions& options, int output)
        : options_(options),
          output_(output),
          messages_(options.progress),
          batches_(BatchesFor(options.jobs)),
          readAhead_(RoomToReadAhead(options.jobs)),
          done_(batches_) {}

    RunEnd Run();

  private:
    void WalkAll();
    void ReadNames(std::FILE* from);
    void HandOn(std::string_view name);
    void HandOnFilling();
    void HandOnIfWaited();
    Batch* FreeBatch();
    void ListFiles();
    void ListBatch(FileLister& lister, Batch& batch);
    void WriteAll();
    void GiveBack(const std::vector<Batch*>& written);
    void Write(std::string_view bytes);
    void ShowProgress(Clock::time_point start, bool walking);

    const RunOptions& options_;
    int output_;
    Messages messages_;
    const std::size_t batches_;  // how many batches there are at most
    const bool readAhead_;
    std::atomic<bool> someNotListed_ = false;

    // The walker's own.
    Batch* filling_ = nullptr;    // the batch it adds names to
    std::uint64_t indexed_ = 0;   // files named or walked to, in every shard
    std::uint64_t numbered_ = 0;  // batches handed on

    // Between the walker and the readers, and the batches the writer gives back.
    std::mutex queueMutex_;
    std::condition_variable queueFilled_;  // the readers wait for a batch or the walk's end
    std::condition_variable batchFree_;    // the walker waits for a batch given back
    std::deque<Batch*> queue_;
    std::vector<std::unique_ptr<Batch>> made_;
    std::vector<Batch*> free_;
    bool walked_ = false;
    // Read by the walker without the lock: while more readers wait than batches are queued, the
    // names held go on before a folder is read, rather than wait for it.
    std::atomic<std::size_t> waiting_ = 0;
    std::atomic<std::size_t> queued_ = 0;

    // Between the readers and the writer: the listed batches by their number, modulo batches_.
    // No more batches than that are on their way at once, so no two share a place.
    std::mutex doneMutex_;
    std::condition_variable batchDone_;  // the writer waits for the next batch or the end
    std::vector<Batch*> done_;
    std::uint64_t next_ = 0;  // the number of the batch the writer waits for
    bool allHanded_ = false;  // the walk has ended and every batch is numbered
    std::uint64_t handed_ = 0;

    // For the progress line.
    std::atomic<std::uint64_t> filesQueued_ = 0;
    std::uint64_t filesWritten_ = 0;
};

void Pipeline::HandOn(std::string_view name) {
    const std::uint64_t index = indexed_++;
    if (options_.shard.count > 1 && !InShard(name, options_.shard)) {
        return;
    }
    if (filling_ == nullptr) {
        filling_ = FreeBatch();
    }
    filling_->Add(index, name);
    if (filling_->Full()) {
        HandOnFilling();
    }
}

void Pipeline::HandOnIfWaited() {
    if (waiting_.load(std::memory_order_relaxed) > queued_.load(std::memory_order_relaxed)) {
        HandOnFilling();
    }
}

Batch* Pipeline::FreeBatch() {
    std::unique_lock lock(queueMutex_);
    if (free_.empty() && made_.size() < batches_) {
        return made_.emplace_back(std::make_unique<Batch>()).get();
    }
    batchFree_.wait(lock, [&] { return !free_.empty(); });
    Batch* const batch = free_.back();
    free_.pop_back();
    return batch;
}

void Pipeline::HandOnFilling() {
    if (filling_ == nullptr) {
        return;
    }
    filling_->number = numbered_++;
    filesQueued_ += filling_->Size();
    {
        const std::lock_guard lock(queueMutex_);
        queue_.push_back(filling_);
        ++queued_;
    }
    filling_ = nullptr;
    queueFilled_.notify_one();
}

// Reads what is there of the list, up to `bytes.size()`; 0 at its end, nothing on a failure.
std::optional<std::size_t> ReadSome(std::FILE* from, std::span<char> bytes) {
#ifdef _WIN32
    const int fd = ::_fileno(from);
#else
    const int fd = ::fileno(from);
#endif
    for (;;) {
        const auto count = ::read(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(count);
    }
}

void Pipeline::ReadNames(std::FILE* from) {
    Walker walker(
        options_.follow, [this](std::string_view name) { HandOn(name); },
        [this](const std::string& name, const std::string& reason) {
            someNotListed_ = true;
            messages_.Say(name, reason);
        },
        [this] { HandOnIfWaited(); });
    for (const auto& name : options_.names) {
        walker.Walk(name);
        HandOnFilling();
    }
    if (from == nullptr) {
        return;
    }
    // The list is read as it comes, and what its names named goes to the readers before a read
    // that may wait, so that names that come slowly are listed as they come.
    std::vector<char> piece(kListPiece);
    std::string name;
    const auto named = [&] {
#ifdef _WIN32
        if (options_.separator == '\n' && name.ends_with('\r')) {
            name.pop_back();
        }
#endif
        if (!name.empty()) {
            walker.Walk(name);
        }
        name.clear();
    };
    for (;;) {
        HandOnFilling();
        const auto count = ReadSome(from, piece);
        if (!count) {
            named();
            someNotListed_ = true;
            messages_.Say("--from", "The list of names could not be read to its end.");
            return;
        }
        if (*count == 0) {
            named();
            return;
        }
        std::string_view text(piece.data(), *count);
        for (auto end = text.find(options_.separator); end != std::string_view::npos;
             end = text.find(options_.separator)) {
            name += text.substr(0, end);
            named();
            text.remove_prefix(end + 1);
        }
        name += text;
    }
}

void Pipeline::WalkAll() {
    ReadNames(options_.from);
    HandOnFilling();
    {
        const std::lock_guard lock(queueMutex_);
        walked_ = true;
    }
    queueFilled_.notify_all();
    {
        const std::lock_guard lock(doneMutex_);
        allHanded_ = true;
        handed_ = numbered_;
    }
    batchDone_.notify_one();
}

void Pipeline::ListBatch(FileLister& lister, Batch& batch) {
    for (std::size_t i = 0; i < batch.Size(); ++i) {
        const Record& record = lister.List(
            batch.Index(i), batch.Name(i),
            readAhead_ && i + 1 < batch.Size() ? std::optional(batch.Name(i + 1)) : std::nullopt);
        switch (options_.form) {
            case OutputForm::JsonLines:
                AppendJson(batch.records, record);
                break;
            case OutputForm::Raw:
                AppendRaw(batch.records, record);
                break;
            case OutputForm::Text:
                AppendText(batch.records, record);
                break;
        }
        if (!record.failure.empty()) {
            someNotListed_ = true;
            batch.messages += Messages::Message(record.name, record.failure);
        }
    }
}

void Pipeline::ListFiles() {
    FileLister lister;
    for (;;) {
        Batch* batch = nullptr;
        {
            std::unique_lock lock(queueMutex_);
            if (queue_.empty() && !walked_) {
                ++waiting_;
                queueFilled_.wait(lock, [&] { return !queue_.empty() || walked_; });
                --waiting_;
            }
            if (queue_.empty()) {
                return;
            }
            batch = queue_.front();
            queue_.pop_front();
            --queued_;
        }
        ListBatch(lister, *batch);
        bool awaited = false;
        {
            const std::lock_guard lock(doneMutex_);
            done_[batch->number % batches_] = batch;
            awaited = batch->number == next_;
        }
        if (awaited) {
            batchDone_.notify_one();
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

void Pipeline::ShowProgress(Clock::time_point start, bool walking) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double rate = seconds > 0 ? static_cast<double>(filesWritten_) / seconds : 0;
    std::string line = std::to_string(filesWritten_) + " files, " +
                       std::to_string(static_cast<std::uint64_t>(rate)) + " files/s";
    if (!walking && rate > 0) {
        const auto left = static_cast<std::uint64_t>(
            static_cast<double>(filesQueued_.load() - filesWritten_) / rate);
        line += ", " + std::to_string(left) + " s left";
    }
    messages_.Progress(line);
}

void Pipeline::GiveBack(const std::vector<Batch*>& written) {
    for (Batch* batch : written) {
        batch->Clear();
    }
    {
        const std::lock_guard lock(queueMutex_);
        free_.insert(free_.end(), written.begin(), written.end());
    }
    batchFree_.notify_one();
}

void Pipeline::WriteAll() {
    const auto start = Clock::now();
    auto shown = start;
    std::vector<Batch*> ready;
    for (;;) {
        bool walking = false;
        ready.clear();
        {
            std::unique_lock lock(doneMutex_);
            const auto ended = [&] { return allHanded_ && next_ == handed_; };
            batchDone_.wait_for(lock, kProgressEvery,
                                [&] { return done_[next_ % batches_] != nullptr || ended(); });
            if (ended()) {
                break;
            }
            // Every batch listed in a row goes out now; the readers may fill their places
            // meanwhile, since they are numbered past them.
            while (Batch*& batch = done_[next_ % batches_]) {
                ready.push_back(batch);
                batch = nullptr;
                ++next_;
            }
            walking = !allHanded_;
        }
        for (const Batch* batch : ready) {
            if (!batch->messages.empty()) {
                messages_.Say(batch->messages);
            }
            Write(batch->records);
            filesWritten_ += batch->Size();
        }
        if (!ready.empty()) {
            GiveBack(ready);
        }
        if (Clock::now() - shown >= kProgressEvery) {
            shown = Clock::now();
            ShowProgress(start, walking);
        }
    }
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
