#include "playback/fluidsynth/soundfont_places.h"

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#endif

#include <iterator>

namespace brindal::playback {
namespace {

#ifdef _WIN32
// A soundfont of the user's own goes beside the program under Debian's name for the default;
// the one that comes with the program is found after it. (The library is built without
// libsndfile, which SF3's compressed samples need.)
constexpr const char* kBesideTheProgram[] = {"default-GM.sf2", "TimGM6mb.sf2"};

// The folder of this module, which is the program's own: both are installed side by side.
std::filesystem::path ModuleFolder() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&ModuleFolder), &module)) {
        return {};
    }
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            return {};
        }
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        // Cut short: a longer name than MAX_PATH, which long-path Windows allows.
        name.resize(name.size() * 2);
    }
}

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string bytes = path.u8string();
    return std::string(bytes.begin(), bytes.end());
}
#else
constexpr const char* kDistributionPlaces[] = {
    "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/soundfonts/default.sf2",    "/usr/share/soundfonts/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/soundfonts/default-GM.sf2",
};
#endif

}  // namespace

std::vector<std::string> SoundfontPlaces(const std::string& library_default) {
    std::vector<std::string> places;
#ifdef _WIN32
    const std::filesystem::path folder = ModuleFolder();
    if (!folder.empty()) {
        for (const char* name : kBesideTheProgram) {
            places.push_back(Utf8(folder / name));
        }
    }
#endif
    if (!library_default.empty()) {
        places.push_back(library_default);
    }
#ifndef _WIN32
    places.insert(places.end(), std::begin(kDistributionPlaces), std::end(kDistributionPlaces));
#endif
    return places;
}

}  // namespace brindal::playback
