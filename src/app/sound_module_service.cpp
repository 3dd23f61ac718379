#include "app/sound_module_service.h"

#include <QDir>
#include <utility>

#include "playback/sound_module_entry.h"

namespace brindal::app {

SoundModuleService::SoundModuleService(QStringList candidates)
    : candidates_(std::move(candidates)) {}

// The graphs handed out hold code of the module, and the service they came from may be shared
// with them, so the module stays loaded until the program ends.
SoundModuleService::~SoundModuleService() = default;

std::unique_ptr<playback::MediaGraph> SoundModuleService::CreateGraph() {
    return Service().CreateGraph();
}

playback::MediaService& SoundModuleService::Service() {
    if (service_) {
        return *service_;
    }
    bool mismatched = false;
    for (const QString& candidate : std::as_const(candidates_)) {
        module_.setFileName(candidate);
        if (!module_.load()) {
            continue;
        }
        const auto entry = reinterpret_cast<playback::SoundModuleEntry>(
            module_.resolve(playback::kSoundModuleEntry));
        playback::MediaService* made = nullptr;
        if (entry != nullptr &&
            entry(playback::kSoundModuleVersion, &made) == playback::kSoundModuleVersion &&
            made != nullptr) {
            service_.reset(made);
            return *service_;
        }
        // Nothing of it is in use: a later candidate may be the right one. A module of the first
        // builds has no versioned entry, only the one that made its service straight away.
        mismatched = mismatched || entry != nullptr ||
                     module_.resolve(playback::kFirstSoundModuleEntry) != nullptr;
        module_.unload();
    }
    throw playback::PlaybackError(mismatched ? playback::PlaybackFailure::SoundModuleMismatch
                                             : playback::PlaybackFailure::NoSoundOutput);
}

QStringList SoundModuleCandidates(const QString& programFolder) {
    const QDir folder(programFolder);
    return {folder.filePath(QStringLiteral(BRINDAL_SOUND_MODULE_NAME)),
            folder.filePath(QStringLiteral(BRINDAL_INSTALLED_SOUND_MODULE))};
}

}  // namespace brindal::app
