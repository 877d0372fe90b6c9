#pragma once
// The drawing target as the game sees it: its size in pixels and the safe area, the part of it
// that no notch, rounded corner or system bar covers. On the desktop the safe area is the whole
// window; tests (and a developer trying a phone layout) set an override to simulate insets.
#include <optional>

#include "engine/sprite_atlas.h"

namespace vh {

class Screen {
  public:
    Screen(int width, int height) : width_(width), height_(height) {}

    int width() const { return width_; }
    int height() const { return height_; }
    void setSize(int width, int height) {
        width_ = width;
        height_ = height;
    }

    // In pixels from the top-left corner, y down. An override is clipped to the screen.
    PixelRect safeArea() const;
    void setSafeAreaOverride(std::optional<PixelRect> area) { safeOverride_ = area; }
    // The same area under the layout code's name.
    PixelRect getSafeArea() const { return safeArea(); }
    // How far the safe area keeps off the bottom and the top edge, as fractions of the screen's
    // height times the canvas's reference pixels per unit: canvas units a bar moves in by.
    float SafeBottomOffset(float referencePixelsPerUnit) const {
        const PixelRect a = safeArea();
        return fractionOfHeight(height_ - (a.y + a.h)) * referencePixelsPerUnit;
    }
    float SafeTopOffset(float referencePixelsPerUnit) const {
        return fractionOfHeight(safeArea().y) * referencePixelsPerUnit;
    }
    float ScreenHeight(float referencePixelsPerUnit) const { return referencePixelsPerUnit; }

    // Insets in pixels from each edge, the usual way a phone reports them.
    void setSafeInsets(int left, int top, int right, int bottom) {
        safeOverride_ = PixelRect{left, top, width_ - left - right, height_ - top - bottom};
    }

  private:
    float fractionOfHeight(int pixels) const {
        return height_ > 0 ? static_cast<float>(pixels) / static_cast<float>(height_) : 0.0f;
    }

    int width_;
    int height_;
    std::optional<PixelRect> safeOverride_;
};

}  // namespace vh
