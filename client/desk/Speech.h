#pragma once
// The read-aloud service. Pages, dialogs, the reminder popup and the mail window hand it a text;
// it is spoken on a worker thread of its own so that the window stays responsive. There is one
// reading at a time: a new reading, or "Stop Reading", ends the one before it within a fraction
// of a second. Chinese texts are read with the Mandarin voice, all others with the default voice.

#include <QString>

#include <functional>

// Shown when no voice can be made for a reading whose caller asked for errors.
inline const QString SpeechErrorText = QStringLiteral("Please install TTS, in order to use normal");

// "Reading": starts a reading of `text` on a new thread. `showError` is true for a user's
// "Reading" button, false for the reminder popup and the short-message status line, which stay
// silent when no voice can be made. Does nothing once the program is closing.
void StartReading(const QString &text, bool showError);

// "Stop Reading": ends the current reading, and a reading started but not yet speaking. Nothing
// happens when the service is idle.
void StopReading();

// The end of the program: stops the reading, releases its voice and waits a bounded time for
// the reading threads to finish.
void ShutdownSpeech();

// True from StartReading until the thread of every reading started has ended.
bool ReadingActive();

// The voice name of the reading now running; empty when idle.
QString ReadingVoiceName();

// The voice a text is read with: "cmn" when it holds a Chinese character, else the default.
QString VoiceNameFor(const QString &text);

// How a failure is shown; called on the GUI thread. Without one, failures stay silent.
void setSpeechErrorHandler(std::function<void(const QString &text)> handler);

// Test seam: chooses the voice name for a text in place of VoiceNameFor; empty restores it.
void setVoiceChooser(std::function<QString(const QString &text)> chooser);
