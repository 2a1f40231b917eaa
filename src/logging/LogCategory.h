#pragma once
// The one way a log category of this program is made. Its name is "halvenor.<layer>.<part>"
// (lower case), it writes warnings and errors only, and it exists from the moment its library
// is loaded, so a filter or a test sees every category at once. Debug and info lines carry
// patient data and reply bodies: they are turned on only by HALVENOR_DEBUG_LOG=1 or a Qt rule
// (QT_LOGGING_RULES="halvenor.services.api.debug=true").
//
//   HALVENOR_LOG_CATEGORY(lcApi, "halvenor.services.api")      in one .cpp of the layer
//   Q_DECLARE_LOGGING_CATEGORY(lcApi)                         in a header, where files share it

#include <QLoggingCategory>

namespace HalvenorLog {

// "halvenor." then two lower-case words (letters and digits) joined by one dot.
consteval bool wellFormedName(const char *name)
{
    constexpr const char prefix[] = "halvenor.";
    int i = 0;
    for (; prefix[i] != '\0'; ++i)
        if (name[i] != prefix[i])
            return false;
    int words = 1;
    int letters = 0;
    for (; name[i] != '\0'; ++i) {
        const char c = name[i];
        if (c == '.') {
            if (letters == 0)
                return false;
            ++words;
            letters = 0;
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            ++letters;
        } else {
            return false;
        }
    }
    return words == 2 && letters > 0;
}

} // namespace HalvenorLog

#define HALVENOR_LOG_CATEGORY(function, name)                                                    \
    static_assert(HalvenorLog::wellFormedName(name), "a log category is named halvenor.<layer>.<part>"); \
    Q_LOGGING_CATEGORY(function, name, QtWarningMsg)                                             \
    [[maybe_unused]] static const QLoggingCategory &function##AtLoad = function();
