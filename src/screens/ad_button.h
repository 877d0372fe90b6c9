#pragma once
// A button paid by a rewarded advertisement: held back (its third reason), in the waiting look
// rather than the disabled grey, while no rewarded advertisement is ready, asked again every frame, so it
// lights up as soon as one has loaded. The click itself belongs to the owner, which asks once more before it
// makes any command.
#include <string>
#include <string_view>

#include "engine/game_object.h"
#include "screens/simple_button.h"

namespace vh {

class AdButton : public Component {
  public:
    Handle<SimpleButton2> Button;
    std::string placement;

    void init(std::string_view adPlacement);
    SimpleButton2* getButton();
    // The third reason from the advertisement's readiness now.
    void refresh();

  protected:
    void onUpdate(float) override { refresh(); }
};

}  // namespace vh
