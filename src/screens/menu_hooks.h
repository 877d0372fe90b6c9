#pragma once
// What the settings menu asks of the application shell and its services: the upload of save and
// log before a support mail, the language change, the in-process restart and the analytics of a
// progress reset. The defaults go to the platform's services (the installed error reporter, the
// shell's actions, the analytics tracker), which the shell installs at start-up; tests replace them.
#include <functional>
#include <string>

namespace vh {

struct MenuHooks {
    // Told once when the upload ended: ok and the id of the uploaded log ("error" when it failed).
    using UploadDone = std::function<void(bool ok, const std::string& id)>;

    // Uploads save and log (no error text) and then calls done.
    std::function<void(UploadDone done)> sendSaveAndLog;
    // Makes code the game language and stores it; false when code is the current language
    // already (nothing then changes).
    std::function<bool(const std::string& code)> changeLanguage;
    // Asks for the in-process restart that rebuilds every screen from the save file.
    std::function<void()> fullReload;
    // The analytics of a progress reset.
    std::function<void()> eventReset;

    // The installed set; the defaults until something is installed.
    static MenuHooks& current();
    // Back to the defaults.
    static void reset();
    static MenuHooks defaults();
};

}  // namespace vh
