#pragma once

#include <QLibrary>
#include <QStringList>
#include <memory>

#include "playback/media_service.h"

namespace brindal::app {

// The media service of the sound module, loaded when the first graph is asked for. Until then
// the program has loaded nothing for sound: not the module, not libfluidsynth, not the sound
// libraries behind it.
class SoundModuleService final : public playback::MediaService {
  public:
    // `candidates` are the module's possible file names, tried in order.
    explicit SoundModuleService(QStringList candidates);
    ~SoundModuleService() override;

    // Throws PlaybackError(NoSoundOutput) when no candidate loads: without its module the
    // program has no way to make sound; PlaybackError(SoundModuleMismatch) when the only modules
    // found were built for another version of the seam.
    std::unique_ptr<playback::MediaGraph> CreateGraph() override;

  private:
    playback::MediaService& Service();

    QStringList candidates_;
    QLibrary module_;
    std::unique_ptr<playback::MediaService> service_;
};

// Where the module lies beside the program in the build tree, then where it is installed.
QStringList SoundModuleCandidates(const QString& programFolder);

}  // namespace brindal::app
