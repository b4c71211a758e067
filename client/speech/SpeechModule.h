#pragma once
// The speech module (lib/libvelbo_speech.so in the program folder): the reading aloud's espeak-ng.
// velbo loads it at the first reading.

#include "client/desk/SpeechEngine.h"

#include <QObject>

class SpeechModule : public QObject, public SpeechEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SpeechEngine_iid)
    Q_INTERFACES(SpeechEngine)
public:
    int start() override;
    bool setVoice(const QByteArray &name) override;
    bool synthesize(const QByteArray &text, const std::function<bool(const short *wav, int count)> &samples) override;
    void terminate() override;
};
