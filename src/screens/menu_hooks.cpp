#include "screens/menu_hooks.h"

#include "platform/log.h"

namespace vh {

namespace {
MenuHooks& installed() {
    static MenuHooks hooks = MenuHooks::defaults();
    return hooks;
}
}  // namespace

MenuHooks MenuHooks::defaults() {
    MenuHooks h;
    h.sendSaveAndLog = [](const UploadDone& done) {
        Log::warning("no log upload installed; the mail goes without a log");
        if (done) done(true, "error");
    };
    h.changeLanguage = [](const std::string& code) {
        Log::warning("no language change installed; language stays, asked for " + code);
        return false;
    };
    h.fullReload = [] { Log::warning("no full reload installed"); };
    h.eventReset = [] { Log::info("no analytics tracker installed; progress reset not reported"); };
    return h;
}

MenuHooks& MenuHooks::current() {
    return installed();
}

void MenuHooks::reset() {
    installed() = defaults();
}

}  // namespace vh
