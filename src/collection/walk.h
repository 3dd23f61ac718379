#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brindal::collection {

// Whether a name found in a folder is a MIDI file's: it ends in .mid, .midi or .kar, in any
// letter case.
bool HasMidiName(std::string_view name);

// Walks what was named, handing on the names of the files to list in order: a file named is
// handed on as it stands, whatever it is called (or whether it exists); a folder named is walked
// recursively, its entries in byte order of their names, handing on those with MIDI names.
// A link to a folder inside a walked folder is followed only when `follow` is set; a folder
// inside itself through links, and a folder that cannot be read, are reported and skipped.
// The names handed on are the named path, a '/', and the names walked below it. A FIFO or device
// with a MIDI name is handed on like any file: its reader refuses it without opening it to read.
class Walker {
  public:
    using FileFound = std::function<void(std::string_view name)>;
    using Problem = std::function<void(const std::string& name, const std::string& reason)>;
    // Called before a folder is read, which may wait for the disk.
    using Reading = std::function<void()>;

    Walker(bool follow, FileFound found, Problem problem, Reading reading = {})
        : follow_(follow),
          found_(std::move(found)),
          problem_(std::move(problem)),
          reading_(std::move(reading)) {}

    void Walk(const std::string& named);

  private:
    void WalkFolder(const std::string& folder, std::vector<std::filesystem::path>& inside);

    bool follow_;
    FileFound found_;
    Problem problem_;
    Reading reading_;
};

}  // namespace brindal::collection
