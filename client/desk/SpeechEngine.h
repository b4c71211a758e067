#pragma once
// What the reading aloud asks of the speech module (lib/libvelbo_speech.so in the program folder):
// espeak-ng's synthesis. The module is loaded at the first reading, so that a session that never
// reads aloud does not map the engine and the sound libraries beneath it.

#include <QByteArray>
#include <QtPlugin>

#include <functional>

// espeak-ng is one engine per process with one current voice: its callers take turns.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    // Makes the engine; its sample rate (16-bit mono samples), or 0 when it cannot be made.
    virtual int start() = 0;
    virtual bool setVoice(const QByteArray &name) = 0;
    // Speaks the UTF-8 text; `samples` gets each buffer as it is made and returns false to end
    // the synthesis there. False when the synthesis failed.
    virtual bool synthesize(const QByteArray &text, const std::function<bool(const short *wav, int count)> &samples) = 0;
    virtual void terminate() = 0;
};

#define SpeechEngine_iid "org.quorvel.tavrel.SpeechEngine/1"
Q_DECLARE_INTERFACE(SpeechEngine, SpeechEngine_iid)
