// Linked into programs (the tests) that carry the transfer module's code instead of loading it.

#include "client/core/ProgramModule.h"
#include "client/net/NetModule.h"

namespace {

[[maybe_unused]] const bool registered = [] {
    SetProgramModuleFactory(QStringLiteral("libvelbo_net.so"), [] { return new NetModule; });
    return true;
}();

}  // namespace
