#include "client/speech/SpeechModule.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

namespace {

// Length of the sample buffers that synthesis hands over; a stop takes effect at the next one.
constexpr int SynthesisBufferMilliseconds = 50;

// The receiver of the synthesis under way; the callers take turns, so there is one at a time.
const std::function<bool(const short *, int)> *current = nullptr;

// Called by espeak-ng on the synthesising thread. A non-zero return ends the synthesis.
int onSamples(short *wav, int count, espeak_EVENT *)
{
    if (!current)
        return 1;
    if (wav && count > 0)
        return (*current)(wav, count) ? 0 : 1;
    return 0;
}

}  // namespace

int SpeechModule::start()
{
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    if (status != ENS_OK)
        return 0;
    if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, SynthesisBufferMilliseconds, nullptr) != ENS_OK)
        return 0;
    espeak_SetSynthCallback(onSamples);
    return espeak_ng_GetSampleRate();
}

bool SpeechModule::setVoice(const QByteArray &name)
{
    return espeak_ng_SetVoiceByName(name.constData()) == ENS_OK;
}

bool SpeechModule::synthesize(const QByteArray &text, const std::function<bool(const short *wav, int count)> &samples)
{
    current = &samples;
    const espeak_ng_STATUS status = espeak_ng_Synthesize(text.constData(), static_cast<std::size_t>(text.size()) + 1, 0,
                                                         POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    current = nullptr;
    return status == ENS_OK;
}

void SpeechModule::terminate()
{
    espeak_ng_Terminate();
}
