#pragma once
// Two sprites hold the same pixels, read from their pages.
#include <gtest/gtest.h>

#include "engine/sprite_atlas.h"

namespace vh::test {

inline void expectSamePixels(const Sprite& a, const Sprite& b) {
    ASSERT_NE(a.page, nullptr);
    ASSERT_NE(b.page, nullptr);
    ASSERT_EQ(a.rect.w, b.rect.w);
    ASSERT_EQ(a.rect.h, b.rect.h);
    for (int y = 0; y < a.rect.h; ++y) {
        for (int x = 0; x < a.rect.w; ++x) {
            ASSERT_EQ(a.page->rgbaAt(a.rect.x + x, a.rect.y + y), b.page->rgbaAt(b.rect.x + x, b.rect.y + y))
                << a.name << " at " << x << "," << y;
        }
    }
}

}  // namespace vh::test
