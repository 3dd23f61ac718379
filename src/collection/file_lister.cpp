#include "collection/file_lister.h"

#include <fcntl.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/uio.h>
#endif

#include <algorithm>
#include <cerrno>
#include <new>
#include <span>
#include <utility>
#include <variant>

#include "playback/playable_midi.h"
#include "regular_file/open_regular_file.h"
#include "report/report_text.h"
#include "scanner/byte_source.h"
#include "scanner/examine.h"

namespace brindal::collection {
namespace {

// The player reads a file whole only up to this size, and times only what it reads; a larger
// file is scanned as it is read and has no length.
constexpr std::uint64_t kLargestTimedFile = 64 * 1024 * 1024;

// A buffer that grew past this for one large file is given back after it, so that the memory a
// reader holds stays that of the usual file.
constexpr std::size_t kKeptBuffer = 4 * 1024 * 1024;

constexpr std::size_t kHeaderSize = 14;

// What reading a file found: how many bytes, and whether some had to come from a disk rather
// than all from memory (or whether the system could not tell).
struct FileRead {
    std::size_t count;
    bool waited;
};

// Reads until `bytes` is full or the file ends; nothing on a failed read.
std::optional<FileRead> ReadFully(int fd, std::span<std::uint8_t> bytes) {
    std::size_t filled = 0;
    bool waited = true;
#ifdef RWF_NOWAIT
    // First what memory holds, which says whether the file was there whole; the rest, if any,
    // as usual.
    iovec whole{bytes.data(), bytes.size()};
    const auto held = ::preadv2(fd, &whole, 1, -1, RWF_NOWAIT);
    if (held >= 0) {
        filled = static_cast<std::size_t>(held);
        waited = filled < bytes.size();
    }
#endif
    while (filled < bytes.size()) {
        const auto count = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        filled += static_cast<std::size_t>(count);
    }
    return FileRead{filled, waited};
}

// A descriptor's bytes, read a buffer at a time, that keeps the header it hands out.
class DescriptorSource final : public scanner::ByteSource {
  public:
    explicit DescriptorSource(int fd) : fd_(fd) {}

    std::optional<std::size_t> Fill(std::span<std::uint8_t> buffer) override {
        for (;;) {
            const auto count = ::read(fd_, buffer.data(), buffer.size());
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count < 0) {
                return std::nullopt;
            }
            const auto taken = static_cast<std::size_t>(count);
            const std::size_t kept = std::min(taken, kHeaderSize - header_.size());
            header_.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(kept));
            return taken;
        }
    }

    const std::basic_string<std::uint8_t>& Header() const { return header_; }

  private:
    int fd_;
    std::basic_string<std::uint8_t> header_;
};

std::uint16_t DivisionOf(std::span<const std::uint8_t> header) {
    if (header.size() < kHeaderSize) {
        return 0;
    }
    return static_cast<std::uint16_t>((header[12] << 8) | header[13]);
}

}  // namespace

std::filesystem::path PathOf(const std::string& name) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
#else
    return std::filesystem::path(name);
#endif
}

void FileLister::Listed(const scanner::MetaEvent& event) {
    ListedEvent& listed = record_.events.emplace_back();
    listed.values = event;
    listed.text.assign(event.text);
    listed.values.text = {};
}

void FileLister::Take(const scanner::ScanReport& report) {
    record_.lines = &lines_;
    switch (report.verdict) {
        case scanner::ScanVerdict::HeaderRefused:
            record_.failure = report::NotMidiLine();
            return;
        case scanner::ScanVerdict::Unreadable:
            // The lines found before the failure stay in the record.
            record_.listed = lines_.LineCount() > 0;
            record_.failure = report.reason;
            break;
        case scanner::ScanVerdict::Accepted:
            record_.listed = true;
            record_.cut = report.end != scanner::ListingEnd::Whole;
            if (record_.cut) {
                record_.failure = report::CutListingText(report.end, lines_, lines_.LineCount());
            }
            break;
    }
    record_.format = state_.FileFormat;
    record_.tracks = state_.TrackCount;
}

void FileLister::ReadAndScan(int fd, std::uint64_t size, std::optional<std::string_view> upcoming) {
    if (size > kLargestTimedFile) {
        // Read as it is scanned: the next file is opened in its turn.
        DescriptorSource source(fd);
        Take(scanner::ExamineBytes(source, state_, lines_, {}, scanner::kMostBytesScanned, this));
        record_.division = DivisionOf(source.Header());
        return;
    }
    // What was measured through the descriptor is what is read; a file cut shorter meanwhile is
    // listed as far as it goes.
    const auto read = ReadFully(fd, Room(static_cast<std::size_t>(size)));
    // A file that came from memory is taken to be followed by others that do too, which gain
    // nothing from being opened early; one that was read from a disk, by others that do.
    if (upcoming && (!read || read->waited)) {
        OpenUpcoming(*upcoming);
    }
    if (!read) {
        record_.failure = "The file could not be read to its end.";
        lines_.StartListing();
        record_.lines = &lines_;
        return;
    }
    std::span<const std::uint8_t> file(bytes_.get(), read->count);
    Take(scanner::ExamineInPlace(file, state_, lines_, scanner::kMostBytesScanned, this));
    record_.division = DivisionOf(file);
    if (record_.listed) {
        const auto timing = playback::ReadMidiTiming(file);
        if (timing.is_midi) {
            record_.seconds = timing.seconds;
            record_.damaged = timing.damaged;
        }
    }
}

FileLister::Opened FileLister::Open(std::string_view name) {
    record_.name.assign(name);
    return regular_file::OpenRegularFile(PathOf(record_.name));
}

void FileLister::OpenUpcoming(std::string_view name) {
    try {
        upcomingName_.assign(name);
        upcoming_ = regular_file::OpenRegularFile(PathOf(upcomingName_));
    } catch (const std::bad_alloc&) {
        // The next call opens it again, and says so if memory is still short.
        upcoming_.reset();
        return;
    }
#ifdef POSIX_FADV_WILLNEED
    // A file read whole is asked for whole; a larger one is read as it is scanned.
    const auto* file = std::get_if<regular_file::OpenFile>(&*upcoming_);
    if (file != nullptr && file->size() <= kLargestTimedFile) {
        ::posix_fadvise(file->fd(), 0, static_cast<off_t>(file->size()), POSIX_FADV_WILLNEED);
    }
#endif
}

const Record& FileLister::List(std::uint64_t index, std::string_view name,
                               std::optional<std::string_view> upcoming) {
    record_.index = index;
    record_.listed = false;
    record_.failure.clear();
    record_.cut = false;
    record_.format = 0;
    record_.tracks = 0;
    record_.division = 0;
    record_.lines = nullptr;
    record_.events.clear();
    record_.seconds.reset();
    record_.damaged = false;
    try {
        std::optional<Opened> opened;
        if (upcoming_ && upcomingName_ == name) {
            opened.swap(upcoming_);
            record_.name.swap(upcomingName_);
        } else {
            upcoming_.reset();
            opened = Open(name);
        }
        if (auto* failure = std::get_if<regular_file::OpenFailure>(&*opened)) {
            record_.failure = regular_file::FailureText(*failure);
        } else {
            const auto& file = std::get<regular_file::OpenFile>(*opened);
            ReadAndScan(file.fd(), file.size(), upcoming);
        }
    } catch (const std::bad_alloc&) {
        record_.listed = false;
        record_.lines = nullptr;
        record_.failure = "There is not enough memory to scan the file.";
        if (record_.name != name) {
            try {
                record_.name.assign(name);
            } catch (const std::bad_alloc&) {
                record_.name.clear();  // no room for the name: the record says so without it
            }
        }
    }
    if (room_ > kKeptBuffer) {
        bytes_.reset();
        room_ = 0;
    }
    return record_;
}

std::span<std::uint8_t> FileLister::Room(std::size_t size) {
    if (size > room_) {
        // The old buffer goes first, so that a failed allocation leaves none rather than a
        // short one. Every byte handed out is read into before it is looked at: none is cleared.
        bytes_.reset();
        room_ = 0;
        bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        room_ = size;
    }
    return {bytes_.get(), size};
}

}  // namespace brindal::collection
