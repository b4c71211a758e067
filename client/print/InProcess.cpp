// Linked into programs (the tests) that carry the print module's code instead of loading it.

#include "client/core/ProgramModule.h"
#include "client/print/PrintModule.h"

namespace {

[[maybe_unused]] const bool registered = [] {
    SetProgramModuleFactory(QStringLiteral("libvelbo_print.so"), [] { return new PrintModule; });
    return true;
}();

}  // namespace
