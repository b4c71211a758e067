#pragma once
// The system's message for an error number (errno), in the user's language, safe on any thread.

#include <QString>

namespace locale_fmt {

QString systemErrorText(int code);

}  // namespace locale_fmt
