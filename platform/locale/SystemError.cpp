#include "platform/locale/SystemError.h"

#include <cstring>

namespace locale_fmt {

QString systemErrorText(int code)
{
    // strerror may write an unknown number's text into one buffer that every thread shares; the
    // GNU strerror_r returns its own constant text or writes into the caller's buffer.
    char buffer[256];
    return QString::fromLocal8Bit(strerror_r(code, buffer, sizeof buffer));
}

}  // namespace locale_fmt
