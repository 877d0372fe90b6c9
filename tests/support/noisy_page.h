// Art for the back-end tests: a page with every kind of pixel.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

#include "engine/sprite_atlas.h"

namespace vh::test {

// A page of art with every kind of pixel: clear, opaque and see-through in between.
struct NoisyPage {
    AtlasPage page{64, 64};
    explicit NoisyPage(unsigned seed) { paint(seed); }
    void paint(unsigned seed) {
        SDL_Surface* art = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        auto* p = static_cast<uint8_t*>(art->pixels);
        for (int i = 0; i < 64 * 64; ++i, p += 4) {
            seed = seed * 1103515245u + 12345u;
            for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(seed >> (8 + 5 * k));
            if (i % 3 == 0) p[3] = (i % 2 == 0) ? 0 : 255;
        }
        page.blit(art, {0, 0, 64, 64});
        SDL_FreeSurface(art);
    }
};

}  // namespace vh::test
