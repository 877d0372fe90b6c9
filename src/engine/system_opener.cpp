#include "engine/system_opener.h"

#include <SDL.h>

#include <memory>

#include "platform/log.h"
#include "platform/platform.h"

namespace vh {

bool openWithSystem(const std::string& address) {
    if (SDL_OpenURL(address.c_str()) != 0) {
        // The opener reports the failure as an error; this says why.
        Log::warning(std::string("system opener: ") + SDL_GetError());
        return false;
    }
    return true;
}

void useSystemAddressOpener(Platform& platform) {
    platform.setOpener(std::make_shared<AddressOpener>(openWithSystem));
}

}  // namespace vh
