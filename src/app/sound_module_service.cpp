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
    for (const QString& candidate : std::as_const(candidates_)) {
        module_.setFileName(candidate);
        if (!module_.load()) {
            continue;
        }
        const auto entry = reinterpret_cast<playback::SoundModuleEntry>(
            module_.resolve(playback::kSoundModuleEntry));
        if (entry != nullptr) {
            service_.reset(entry());
            return *service_;
        }
    }
    throw playback::PlaybackError(playback::PlaybackFailure::NoSoundOutput);
}

QStringList SoundModuleCandidates(const QString& programFolder) {
    const QDir folder(programFolder);
    return {folder.filePath(QStringLiteral(BRINDAL_SOUND_MODULE_NAME)),
            folder.filePath(QStringLiteral(BRINDAL_INSTALLED_SOUND_MODULE))};
}

}  // namespace brindal::app
