#pragma once
// The window sizes the layout tests open every screen at.
#include <string>
#include <vector>

#include "support/screen_catalogue.h"

namespace vh::test {

struct WindowSize {
    int width, height;
    // Insets in pixels as a phone reports them: the notch above, the home indicator below.
    int top, bottom;
};

// The gallery's sizes: three phones and the desktop's landscape window, which has no insets of
// its own. A quick build checks the reference phone only.
inline constexpr WindowSize kLayoutSizes[] = {
    {1080, 1920, 96, 51},
#ifdef VARNHOLT_LAYOUT_EVERY_SIZE
    {720, 1280, 64, 34},
    {1440, 2560, 128, 68},
    {1280, 720, 0, 0},
#endif
};

}  // namespace vh::test
