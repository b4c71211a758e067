// Linked into programs (the tests) that carry the web engine module's code instead of loading it.

#include "client/core/WebEngineModule.h"
#include "client/web/WebModule.h"

namespace {

[[maybe_unused]] const bool registered = [] {
    SetWebEngineModuleFactory([] { return new WebModule; });
    return true;
}();

}  // namespace
