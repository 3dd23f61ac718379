/*
 * Puts playback failures into words and wraps them in the exception that carries both the text and
 * the reason code.
 */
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
        case PlaybackFailure::FileNotOpened:
            return "The file could not be opened";
        case PlaybackFailure::SoundModuleMismatch:
            return "The sound module does not match this version of Brindal";
        case PlaybackFailure::SoundServerNotAnswering:
            return "The sound server does not answer";
        case PlaybackFailure::OutOfMemory:
            return "There is not enough memory to play the file";
        case PlaybackFailure::NotLoaded:
            return "The synthesizer could not load the file";
    }
    // The switch has no default; this answers for a value outside the listed ones.
    return "Playback failed";
}

// The text is copied into a std::string because std::runtime_error does not accept a string_view.
PlaybackError::PlaybackError(PlaybackFailure failure)
    : std::runtime_error(std::string{FailureText(failure)}), failure_(failure) {}

// Every open failure gets the same code here, so the particular cause survives only in what().
PlaybackError::PlaybackError(const regular_file::OpenFailure& failure)
    : std::runtime_error(regular_file::FailureText(failure)),
      failure_(PlaybackFailure::FileNotOpened) {}

}  // namespace brindal::playback
