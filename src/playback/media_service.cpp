#include "playback/media_service.h"

#include <string>

namespace brindal::playback {

std::string_view FailureText(PlaybackFailure failure) {
    switch (failure) {
        case PlaybackFailure::NoSoundOutput:
            return "No sound output available";
        case PlaybackFailure::NoSoundfont:
            return "No General MIDI soundfont found";
        case PlaybackFailure::NotPlayable:
            return "Not a playable MIDI file";
    }
    return "Playback failed";
}

PlaybackError::PlaybackError(PlaybackFailure failure)
    : std::runtime_error(std::string{FailureText(failure)}), failure_(failure) {}

}  // namespace brindal::playback
