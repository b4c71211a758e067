// Linked into programs (the tests) that carry the speech module's code instead of loading it.

#include "client/core/ProgramModule.h"
#include "client/speech/SpeechModule.h"

namespace {

[[maybe_unused]] const bool registered = [] {
    SetProgramModuleFactory(QStringLiteral("libvelbo_speech.so"), [] { return new SpeechModule; });
    return true;
}();

}  // namespace
