#pragma once
// Short sounds (the arrival ring) played to their end on the calling thread.
//
// Playback runs on one thread of the sound engine (SoundEngine.h) that owns the media objects; a
// caller waits there until its sound has ended. Where the machine has no audio output, the file
// is missing or it cannot be played, the call returns at once; a playback that never reports its
// end is given up after its own length and a margin, so no caller is held for longer than that.

#include <QString>

#include <functional>

namespace sound {

// Plays the file and returns once it has played: true then, false when nothing was played.
// Any thread may call; calls from several threads play side by side.
bool playAndWait(const QString &fileName);

// Whether the machine has an audio output to play into.
bool hasAudioOutput();

// Test seam: while a handler is installed nothing is played; the handler sees each file name
// and gives the result.
using PlayHandler = std::function<bool(const QString &fileName)>;
void setPlayHandler(PlayHandler handler);

}  // namespace sound
