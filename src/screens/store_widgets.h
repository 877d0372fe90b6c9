#pragma once
// The widgets that show store items and sell them.
//
// StoreButton is the price button of one item: a gold price, or a rewarded advertisement for
// items whose gold price is zero or less. It greys out what cannot be bought now and on a click
// makes the purchase command, an entity of the Input context that the store system applies in
// the next step. Clicks closer than half a second apart count once; a gold price the player
// cannot pay opens the store's gold tab instead; an advertisement command is made only while an
// advertisement is ready, so no command is left waiting for a result that never comes.
//
// StoreItem is the card of one item in the store (icon, background by kind, title, description,
// a value line and a state line, and its price button), the icon-only mini card of the carousel,
// and the card of one bought skin in the skins tab.
//
// CarouselStore is a strip of mini cards that scrolls sideways, with page dots, two arrows and
// one price button for the card in the middle. It scrolls by itself every two seconds once six
// seconds have passed since it was shown, until an arrow is pressed.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "model/contexts.h"
#include "screens/simple_button.h"
#include "ui/image.h"
#include "ui/layout.h"
#include "ui/rect.h"
#include "ui/text.h"

namespace vh {

class GStore;

class StoreButton : public Component {
  public:
    static constexpr double kDoubleClickSeconds = 0.5;

    Handle<SimpleButton2> button;
    const GStore* data = nullptr;
    // Engine time of the last click that went through.
    double lastClickTime = -1e9;
    // Called with the command entity once its components are added.
    std::function<void(InputEntity&)> customInputEntityAction;

    // The item sold; null clears it (the button then refreshes and clicks to nothing).
    void init(const GStore* item);
    // The item of that id; an unknown id hides the button with one error line.
    void init(std::string_view id);
    SimpleButton2* getButton();
    const GStore* getData() const { return data; }
    // The item is paid by an advertisement and nothing else (a gold price of exactly 0).
    bool isAdButton() const;
    // Shows the button's second text.
    void setAdditionalText(std::string_view text);
    // The click.
    void onClick2();
    // Flags and text from the model as it is now. Writes only what changed.
    void refresh();
    // The text is written again at the next refresh (someone else wrote it meanwhile).
    void forgetShownText() { shown_ = Shown::Other; }

  protected:
    void onCreate() override { getButton(); }
    void onUpdate(float) override { refresh(); }

  private:
    enum class Shown { Other, Purchased, Ad, Gold };
    Shown shown_ = Shown::Other;
    bool wired_ = false;
    // The second line: the owner's text, unless a reason note (no video loaded, not enough
    // gold) says why the price cannot be paid now.
    std::string ownNote_;
    std::string reasonNote_;
    void setReasonNote(std::string note);
    void showNote();
};

class StoreItem : public Component {
  public:
    Handle<StoreButton> Button;
    Handle<vh::Image> Image;
    Handle<vh::Image> ImageSelected;
    Handle<vh::Image> ImageBack;
    Handle<UiText> TextTitle;
    Handle<UiText> TextDescription;
    Handle<UiText> TextValue;
    ObjectHandle ValuesRect;
    ObjectHandle RectState;
    Handle<UiText> TextState;
    Handle<vh::Image> ImageNoAds;
    ObjectHandle RectAds;

    const GStore* data = nullptr;
    int tab = 0;
    std::function<void()> updateAction;
    bool mini = false;

    static constexpr double kHighlightHoldSeconds = 2;
    static constexpr double kHighlightFadeSeconds = 1;
    static constexpr float kSkinPreviewY = 24;

    void init(const GStore* item, bool isMini);
    // A card of one bought skin: named by the skin id; its button chooses the skin.
    void initAsInventory(std::string_view skin);
    // Shows the owned state when the item is owned and not collectible.
    void setEntity();
    // Shown or hidden by kind: rewind cards while there is production to rewind, driver and
    // train-speed cards while the level has a train.
    void updateState();
    // The highlight frame at full strength, held for two seconds and faded out in one.
    void select(bool sel);
    void showRectState(std::string_view text);
    // Value line: the icon and reward; state line: "you have" with the icon and count.
    void setCount(std::string_view icon, int count, int reward);
    // The localised title with the value and the duration filled in.
    static std::string getItemTitle(const GStore& item);
    // The localised description, filled in the same way.
    static std::string getItemDescription(const GStore& item);
    // The value line of a rewind card: the icon and what the current production earns in the
    // item's duration. Formats only when the amount changed.
    void showRewindValue(std::string_view icon, const EngNotation& amount);
    // The per-frame refresh of the value and state lines.
    void refresh();

  protected:
    void onUpdate(float) override { refresh(); }

  private:
    void setStateLine(bool shown);
    void setValueLine(std::string_view icon, int value);

    // What the lines show now, so that a refresh with nothing changed formats nothing.
    int shownCount_ = -1;
    int shownValue_ = -1;
    int shownPercent_ = -1;
    long shownSeconds_ = -1;
    EngNotation shownRewind_ = EngNotation::minusOne;
};

class CarouselStore : public Component {
  public:
    static constexpr int kMinCards = 6;
    static constexpr int kVisibleCards = 5;
    static constexpr double kFirstWaitSeconds = 4;
    static constexpr double kStepSeconds = 2;
    static constexpr double kMoveSeconds = 0.5;
    static constexpr float kStepOfWidth = 0.6f;

    std::function<StoreItem*(GameObject* parent)> ItemMiniPrefab;
    Handle<vh::Button> ButtonLeft;
    Handle<vh::Button> ButtonRight;
    Handle<StoreButton> ButtonPurchase;
    Handle<RectTransform> Movable;
    Handle<RectTransform> MovableParent;
    Handle<GridLayoutGroup> GridPoints;
    std::function<vh::Image*(GameObject* parent)> ImagePointPrefab;
    Handle<UiText> TextItemName;

    std::vector<Handle<StoreItem>> items;
    std::vector<Handle<vh::Image>> points;
    float width = 0;
    float step = 0;
    bool singleItem = false;
    RoutineHandle coro;
    int current = -2;

    // Built once by its owner. Items without an icon get no card; with no item left the strip,
    // dots, arrows and price button are hidden and nothing scrolls.
    void init(const std::vector<const GStore*>& list);
    void move(int dir);
    void updatePoints(const StoreItem& card);
    // The item of the card in the middle; null when there is none.
    const GStore* centred() const;
    // The index of the lit dot; -1 when there is none.
    int litPoint() const;
    // Items the cards are made from (those with an icon).
    int itemCount() const { return itemCount_; }

  protected:
    void onEnable() override { restartAutoScroll(); }

  private:
    void restartAutoScroll();
    void stopAutoScroll();
    Routine autoScroll();
    StoreItem* card(size_t i) const;

    int itemCount_ = 0;
    bool built_ = false;
};

// Builders of the widgets in code, at the sizes of the 1080 x 1920 reference layout.
namespace store_builder {

inline constexpr Vec2 kCardSize{920, 320};
inline constexpr Vec2 kMiniCardSize{270, 270};
inline constexpr Vec2 kPriceButtonSize{270, 116};
inline constexpr Vec2 kCarouselSize{900, 640};

// A price button under parent: the yellow game button with a main and a second text.
StoreButton* priceButton(Engine& engine, GameObject* parent, std::string_view name, Vec2 anchor, Vec2 size);
// A full card (a row of the store's tabs) or a mini card under parent.
StoreItem* card(Engine& engine, GameObject* parent, bool mini);
// A carousel under parent, anchored at its centre.
CarouselStore* carousel(Engine& engine, GameObject* parent, std::string_view name = "Carousel");

}  // namespace store_builder

}  // namespace vh
