#pragma once
#include <string>

namespace vh {

// What the device and the build tell about the app. Fields are settable so tests can pose as
// another device (a comma locale, a Russian system language, another app version).
struct AppInfo {
    std::string version;           // the app's version text, from the build
    std::string systemLanguage;    // "Russian", "English", ... as the device reports it
    std::string decimalSeparator;  // display only; parsing always takes "."
    std::string deviceModel = "desktop";
    std::string operatingSystem = "linux";
    std::string identifier = "org.varnholt.colony";  // the app's identifier in the stores

    // Version from the build, language from LANG, "." as the separator unless
    // VARNHOLT_DECIMAL_SEPARATOR says otherwise.
    static AppInfo fromEnvironment();
};

}  // namespace vh
