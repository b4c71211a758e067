#pragma once
// Small helpers for GMime's C objects: one-time set-up and owners that free them.

// GLib names a structure member "signals", which Qt defines as a keyword.
#undef signals
#include <gmime/gmime.h>

#include <memory>
#include <mutex>

namespace gmime {

inline void init()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T>
using Ptr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using Text = std::unique_ptr<char, GFree>;

}  // namespace gmime
