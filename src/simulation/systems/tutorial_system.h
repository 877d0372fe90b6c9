#pragma once
// Starts tutorial threads when the game reaches their moment: a weed on the map, the first
// platforms researched, room running out, and so on. A start is announced once, by a
// TutorialStartedEvent that lives for the step; the thread itself runs on the overlay (tutorial.h).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ecs/systems.h"
#include "model/contexts.h"
#include "values/point.h"

namespace vh {

class MapLogic;
class Services;

// The screens the trigger rules look at.
enum class TutorialScreen { None, Map, BuildPanel };

class TutorialSystem final : public ecs::System {
  public:
    TutorialSystem(Contexts& contexts, Services& services);
    void Execute() override;
    // The start event is for the step that raised it only.
    void Cleanup() override;

    // The current screen and the cell under the map camera; the map screen installs both. Without
    // a screen (a headless run) no rule holds and no thread starts.
    static inline std::function<TutorialScreen()> screenSource;
    static inline std::function<Point()> cameraCellSource;

    // The tutorial system of that level, or nullptr.
    static TutorialSystem* of(MapLogic& logic);

    void startTutorial(const std::string& id);
    // Not completed yet, and the table has the thread.
    bool canStartTutorial(const std::string& id) const;
    // The cells a started thread's "cell" rows without coordinates point at; the thread takes
    // them when it starts.
    std::vector<Point> takePreparedCells();
    const std::vector<Point>& preparedCells() const { return preparedCells_; }

  private:
    // The map screen's rules of a tutorial level in order; the first that holds starts its
    // thread. True when one did.
    bool startOnTutorialMap(MapLogic& logic);
    void recordCompleted(const std::string& id);

    Contexts& contexts_;
    std::vector<Point> preparedCells_;
};

}  // namespace vh
