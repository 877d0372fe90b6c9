#pragma once
// The desktop's way of opening an address (the system browser or mail program, through SDL),
// handed to the platform's address opener, which checks every address before it gets here. A
// platform service, but it lives with the engine because the engine is where SDL is linked.
#include <string>

namespace vh {

class Platform;

// SDL_OpenURL; false, with SDL's reason in a warning line, when the system refused.
bool openWithSystem(const std::string& address);
// Installs a checking opener that opens through the system into the platform.
void useSystemAddressOpener(Platform& platform);

}  // namespace vh
