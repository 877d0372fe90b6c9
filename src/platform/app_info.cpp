/*
 * Fills an AppInfo from the build's version macro and two environment variables, with a fallback
 * for each.
 */
#include "platform/app_info.h"

#include <cstdlib>
#include <cstring>

#ifndef VARNHOLT_VERSION
#define VARNHOLT_VERSION "0.0.0"
#endif

namespace vh {

AppInfo AppInfo::fromEnvironment() {
    AppInfo info;
    info.version = VARNHOLT_VERSION;
    const char* lang = std::getenv("LANG");
    // Only the first two letters count, so ru_RU.UTF-8 gives Russian.
    info.systemLanguage = (lang && std::strncmp(lang, "ru", 2) == 0) ? "Russian" : "English";
    const char* sep = std::getenv("VARNHOLT_DECIMAL_SEPARATOR");
    info.decimalSeparator = (sep && *sep) ? sep : ".";
    return info;
}

}  // namespace vh
