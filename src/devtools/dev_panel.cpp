#include "devtools/dev_panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/ads_service.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "screens/menu_window.h"
#include "simulation/map_logic.h"
#include "simulation/save/save_store.h"
#include "ui/rect.h"

namespace vh {

namespace {

constexpr Color kTemplateBack{70, 78, 96, 235};
constexpr Color kButtonInk{16, 18, 24, 255};
constexpr Color kLightInk{240, 242, 248, 255};
constexpr Color kCloseBack{230, 110, 100, 255};
constexpr Color kGridBack{20, 22, 30, 210};
constexpr Color kLogBack{8, 10, 14, 230};
constexpr float kButtonFont = 30;
constexpr float kLogFont = 22;

// h in [0, 1), s and v in [0, 1].
Color hsv(float h, float s, float v) {
    const float i = std::floor(h * 6);
    const float f = h * 6 - i;
    const float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    float r = v, g = t, b = p;
    switch (static_cast<int>(i) % 6) {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
    }
    auto byte = [](float c) { return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); };
    return {byte(r), byte(g), byte(b), 255};
}

// The sum of the text's UTF-16 code units, read from its UTF-8 bytes (a malformed byte counts as
// itself).
int utf16Sum(std::string_view text) {
    int sum = 0;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        uint32_t cp = c;
        size_t len = 1;
        if (c >= 0xF0 && i + 3 < text.size() + 0) {
            cp = ((c & 0x07u) << 18) | ((text[i + 1] & 0x3Fu) << 12) | ((text[i + 2] & 0x3Fu) << 6) |
                 (text[i + 3] & 0x3Fu);
            len = 4;
        } else if (c >= 0xE0 && i + 2 < text.size()) {
            cp = ((c & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
            len = 3;
        } else if (c >= 0xC0 && i + 1 < text.size()) {
            cp = ((c & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
            len = 2;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            sum += static_cast<int>(0xD800 + (cp >> 10)) + static_cast<int>(0xDC00 + (cp & 0x3FF));
        } else {
            sum += static_cast<int>(cp);
        }
        i += len;
    }
    return sum;
}

Color scaled(Color c, float f) {
    auto ch = [f](uint8_t v) { return static_cast<uint8_t>(std::lround(static_cast<float>(v) * f)); };
    return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

// The button shows its state by tinting its back: the tints carry the back's colour.
void paint(Button* button, Image* back, Color color) {
    if (back != nullptr) back->setColor(color);
    if (button != nullptr) button->setTints({color, scaled(color, 0.75f), {color.r, color.g, color.b, 110}});
}

UiText* addLabel(Engine& engine, GameObject* parent, std::string_view name, float fontSize, Color ink) {
    GameObject* o = engine.scene().create(std::string(name), parent);
    rectOf(*o).stretch(6, 4, 6, 4);
    auto* t = o->addComponent<UiText>(engine.text());
    t->setFontSize(fontSize);
    t->setColor(ink);
    t->setWrap(true);
    t->setAlignment(TextAlign::Center, VerticalAlign::Middle);
    t->setRaycastTarget(false);
    return t;
}

}  // namespace

// --- DevButton

DevButton* DevButton::setColor(Color color) {
    paint(Button.get(), Back.get(), color);
    return this;
}

DevButton* DevButton::setName(const std::string& name) {
    gameObject().setName(name);
    return this;
}

DevButton* DevButton::setText(const std::string& text) {
    if (UiText* label = Text.get()) label->setText(text);
    return this;
}

// --- DevSubPanel

DevSubPanel* DevSubPanel::build(Engine& engine, GameObject* parent) {
    Scene& scene = engine.scene();
    scene.beginBuild();
    GameObject* o = scene.create("DevSubPanel", parent);
    rectOf(*o).stretch();
    o->addComponent<Image>(engine.sprites())->setColor(kGridBack);
    GameObject* grid = scene.create("Grid", o);
    // Clear of the left strip, and of the back button and the status text below.
    rectOf(*grid).stretch(180, 200, 16, 16);
    auto* layout = grid->addComponent<GridLayoutGroup>();
    layout->setPadding({8, 8, 8, 8});
    // The template's placeholder cells, removed when the panel starts.
    for (int i = 0; i < 2; ++i) scene.create("placeholder", grid);
    GameObject* back = scene.create("BackClick", o);
    rectOf(*back).place({0.5f, 0.0f}, {360, 110}, {0, 70});
    auto* backImage = back->addComponent<Image>(engine.sprites());
    UiText* backText = addLabel(engine, back, "Text", 40, kButtonInk);
    backText->setText("BACK");
    auto* backButton = back->addComponent<Button>();
    backButton->setTargetGraphic(backImage);
    paint(backButton, backImage, kCloseBack);
    auto* panel = o->addComponent<DevSubPanel>(engine);
    panel->gridLayout = layout;
    panel->BackClick = backButton;
    scene.endBuild();
    return panel;
}

void DevSubPanel::onCreate() {
    GridLayoutGroup* grid = gridLayout.get();
    if (grid != nullptr) {
        GameObject& cells = grid->gameObject();
        destroyedCount = static_cast<int>(cells.childCount());
        scene().destroyChildren(&cells, true);
        grid->setConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
        grid->setConstraintCount(kColumns);
    }
    if (Button* back = BackClick.get()) back->addListener([this] { close(); });
    actionClose = [this] { scene().destroy(&gameObject()); };
}

// The grid's children are counted after the placeholders went, so cellCount is what was added.
int DevSubPanel::cellCount() const {
    const GridLayoutGroup* grid = gridLayout.get();
    return grid != nullptr ? static_cast<int>(grid->gameObject().childCount()) : 0;
}

void DevSubPanel::close() {
    // The action may destroy this panel: run a copy.
    if (const std::function<void()> action = actionClose) action();
}

Color DevSubPanel::colorFor(std::string_view label) {
    prevT = utf16Sum(label);
    const int hue = ((prevT % 31) + 31) % 31;
    return hsv(static_cast<float>(hue) / 31.0f, 0.5f, 1.0f);
}

DevButton* DevSubPanel::addCell(const std::string& name) {
    Scene& scene = engine_->scene();
    GridLayoutGroup* grid = gridLayout.get();
    scene.beginBuild();
    GameObject* o = scene.create(name, grid != nullptr ? &grid->gameObject() : &gameObject());
    // The cells touch; the backs leave a gap between them.
    o->addComponent<Image>(engine_->sprites())->setColor({0, 0, 0, 0});
    GameObject* backObject = scene.create("Back", o);
    rectOf(*backObject).stretch(4, 4, 4, 4);
    auto* back = backObject->addComponent<Image>(engine_->sprites());
    back->setRaycastTarget(false);
    UiText* text = addLabel(*engine_, o, "Text", kButtonFont, kLightInk);
    auto* button = o->addComponent<Button>();
    button->setTargetGraphic(back);
    paint(button, back, kTemplateBack);
    auto* dev = o->addComponent<DevButton>();
    dev->Back = back;
    dev->Text = text;
    dev->Button = button;
    scene.endBuild();
    dev->setText(name);
    return dev;
}

DevButton* DevSubPanel::button(const std::string& name, std::function<void(DevButton*)> handler,
                               bool closePanel) {
    DevButton* dev = addCell(name);
    Handle<DevButton> self = dev;
    Handle<DevSubPanel> holder = this;
    dev->Button->addListener([name, handler = std::move(handler), closePanel, self, holder] {
        Log::info("clicked dev button " + name);
        if (closePanel) {
            if (DevSubPanel* panel = holder.get()) panel->close();
        }
        if (handler) handler(self.get());
    });
    return dev;
}

DevButton* DevSubPanel::button(const std::string& name, std::function<void()> handler, bool closePanel) {
    DevButton* dev = button(
        name,
        [handler = std::move(handler)](DevButton*) {
            if (handler) handler();
        },
        closePanel);
    dev->setColor(colorFor(name));
    if (UiText* text = dev->Text.get()) text->setColor(kButtonInk);
    return dev;
}

DevButton* DevSubPanel::subButton(const std::string& name, SubPanelAction handler) {
    return button(
        name,
        [this, handler = std::move(handler)] {
            DevSubPanel* sub = createSub();
            if (handler) handler(sub);
        },
        false);
}

DevSubPanel* DevSubPanel::createSub() {
    return build(*engine_, &gameObject());
}

DevButton* DevSubPanel::toggleBool(const std::string& name, std::function<bool()> fnGetState,
                                   std::function<void(bool)> set, const std::string& customTextOn,
                                   const std::string& customTextOff) {
    auto label = [name, customTextOn, customTextOff](bool on) {
        if (on) return customTextOn.empty() ? name + " enabled" : customTextOn;
        return customTextOff.empty() ? name + " disabled" : customTextOff;
    };
    set(fnGetState());
    const bool initial = fnGetState();
    auto state = std::make_shared<TogglerState>();
    DevButton* dev = button(
        name,
        [state, get = std::move(fnGetState), set = std::move(set), label] {
            set(!get());
            if (DevButton* b = state->btn.get()) b->setText(label(get()));
        },
        false);
    state->btn = dev;
    dev->setText(label(initial));
    return dev;
}

DevButton* DevSubPanel::toggleInt(const std::string& name, std::function<int()> fnGetState,
                                  std::function<void(int)> set, std::function<std::string(int)> getTxt) {
    if (!getTxt) getTxt = getText;
    const std::string initial = name + " = " + getTxt(fnGetState());
    auto state = std::make_shared<TogglerState>();
    DevButton* dev = button(
        name,
        [state, name, get = std::move(fnGetState), set = std::move(set), getTxt] {
            set(get() + 1);
            if (DevButton* b = state->btn.get()) b->setText(name + " = " + getTxt(get()));
        },
        false);
    state->btn = dev;
    dev->setText(initial);
    return dev;
}

void DevSubPanel::nextLine(int /*unused*/) {
    GridLayoutGroup* grid = gridLayout.get();
    if (grid == nullptr) return;
    const int fill = kColumns - (cellCount() % kColumns);
    for (int i = 0; i < fill; ++i) {
        GameObject* o = engine_->scene().create(kFillerName, &grid->gameObject());
        rectOf(*o);
    }
}

void DevSubPanel::updateCellSize() {
    GridLayoutGroup* grid = gridLayout.get();
    if (grid == nullptr) return;
    RectTransform& rect = rectOf(grid->gameObject());
    grid->setCellSize({10, 10});
    grid->applyLayout();
    const UiPadding& pad = grid->padding();
    const Vec2 size = rect.size();
    float side = (size.x - pad.left - pad.right) / kColumns;
    const int rows = static_cast<int>(grid->gameObject().childCount()) / kColumns + 1;
    const float available = size.y - pad.top - pad.bottom;
    if (side * static_cast<float>(rows) > available && side > 0)
        side *= available / (side * static_cast<float>(rows));
    grid->setCellSize({side, side});
    grid->applyLayout();
}

void DevSubPanel::onLateUpdate(float) {
    GridLayoutGroup* grid = gridLayout.get();
    if (grid == nullptr) return;
    const Vec2 size = rectOf(grid->gameObject()).size();
    if (size.x == lastRect_.x && size.y == lastRect_.y) return;
    lastRect_ = size;
    updateCellSize();
}

// --- DevPanelController

void DevPanelController::setStatus(std::string s) {
    DevMode::setStatus(std::move(s));
}

const std::string& DevPanelController::status() {
    return DevMode::status();
}

void DevPanelController::registerTemplate(Engine& engine) {
    if (engine.templates().has(kTemplate)) return;
    Engine* e = &engine;
    engine.templates().add(kTemplate, [e](GameObject& root) {
        Engine& engine = *e;
        Scene& scene = engine.scene();
        root.setName("DevPanel");
        auto* canvas = root.addComponent<Canvas>(engine.uiCamera());
        // Above the dialogs, below the fade.
        canvas->setSortingLayer("blocking");
        canvas->setSortingOrder(100);
        auto* panel = root.addComponent<DevPanelController>(engine);

        // The root grid, under the show button, the strip and the texts.
        panel->root = DevSubPanel::build(engine, &root);
        panel->root->gameObject().setName("Root");

        // The show button with the version text, and the FPS and status texts beside it.
        GameObject* showGroup = scene.create("DevButton", &root);
        rectOf(*showGroup).stretch();
        panel->devButtonCanvasGroup = showGroup->addComponent<CanvasGroup>();
        GameObject* show = scene.create("ShowButton", showGroup);
        rectOf(*show).place({1.0f, 1.0f}, {150, 90}, {-85, -120});
        auto* showBack = show->addComponent<Image>(engine.sprites());
        addLabel(engine, show, "TextVersion", 22, kLightInk);
        panel->showButton = show->addComponent<Button>();
        panel->showButton->setTargetGraphic(showBack);
        paint(panel->showButton.get(), showBack, {40, 44, 56, 200});
        UiText* fps = addLabel(engine, showGroup, "TextFPS", 24, {150, 255, 150, 255});
        // In the top-left corner, clear of the grid's cells and of the strip below it.
        rectOf(fps->gameObject()).place({0.0f, 1.0f}, {140, 70}, {75, -60});
        panel->txtFPS = fps;

        // The left strip.
        GameObject* left = scene.create("DevLeftPanel", &root);
        rectOf(*left).place({0.0f, 0.5f}, {110, 360}, {60, 0});
        panel->leftPanel.CanvasGroup = left->addComponent<CanvasGroup>();
        const char* names[] = {"ButtonSpeed10", "ButtonSpeed100", "ButtonRew1h"};
        const char* captions[] = {"x10", "x100", "+1 h"};
        Handle<Button>* slots[] = {&panel->leftPanel.ButtonSpeed10, &panel->leftPanel.ButtonSpeed100,
                                   &panel->leftPanel.ButtonRew1h};
        for (int i = 0; i < 3; ++i) {
            GameObject* b = scene.create(names[i], left);
            rectOf(*b).place({0.5f, 1.0f}, {100, 100}, {0, -60.0f - 120.0f * static_cast<float>(i)});
            auto* img = b->addComponent<Image>(engine.sprites());
            addLabel(engine, b, "Text", 30, kLightInk)->setText(captions[i]);
            *slots[i] = b->addComponent<Button>();
            slots[i]->get()->setTargetGraphic(img);
            paint(slots[i]->get(), img, {60, 64, 80, 220});
        }

        // The log view.
        GameObject* log = scene.create("LogPanel", &root);
        rectOf(*log).stretch();
        log->addComponent<Image>(engine.sprites())->setColor(kLogBack);
        GameObject* viewport = scene.create("Viewport", log);
        rectOf(*viewport).stretch(16, 140, 16, 16);
        GameObject* content = scene.create("Content", viewport);
        RectTransform& contentRect = rectOf(*content);
        contentRect.setAnchors({0, 1}, {1, 1});
        contentRect.setPivot({0.5f, 1});
        auto* column = content->addComponent<VerticalLayoutGroup>();
        column->setChildControlWidth(true);
        column->setChildControlHeight(true);
        column->setChildForceExpandHeight(false);
        column->setSpacing(2);
        content->addComponent<ContentSizeFitter>()->setVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
        auto* scroll = log->addComponent<ScrollView>();
        scroll->setViewport(&rectOf(*viewport));
        scroll->setContent(&contentRect);
        scroll->setHorizontal(false);
        GameObject* close = scene.create("LogClose", log);
        rectOf(*close).place({0.5f, 0.0f}, {360, 110}, {0, 70});
        auto* closeImg = close->addComponent<Image>(engine.sprites());
        addLabel(engine, close, "Text", 40, kButtonInk)->setText("CLOSE");
        auto* closeButton = close->addComponent<Button>();
        closeButton->setTargetGraphic(closeImg);
        paint(closeButton, closeImg, kCloseBack);
        Handle<DevPanelController> self = panel;
        closeButton->addListener([self] {
            DevPanelController* p = self.get();
            if (p == nullptr) return;
            if (GameObject* l = p->logPanel.get()) l->setActive(false);
            if (Button* s = p->showButton.get()) s->gameObject().setActive(true);
        });
        // The advertisement service's page.
        GameObject* ads = scene.create("AdsPanel", &root);
        rectOf(*ads).stretch();
        ads->addComponent<Image>(engine.sprites())->setColor(kLogBack);
        UiText* adsTitle = addLabel(engine, ads, "Title", 44, kLightInk);
        adsTitle->setText("Ads debugger");
        rectOf(adsTitle->gameObject()).place({0.5f, 1.0f}, {900, 90}, {0, -120});
        UiText* adsText = addLabel(engine, ads, "Text", 34, kLightInk);
        rectOf(adsText->gameObject()).stretch(150, 260, 40, 200);
        adsText->setAlignment(TextAlign::Left, VerticalAlign::Top);
        GameObject* adsClose = scene.create("AdsClose", ads);
        rectOf(*adsClose).place({0.5f, 0.0f}, {360, 110}, {0, 70});
        auto* adsCloseImg = adsClose->addComponent<Image>(engine.sprites());
        addLabel(engine, adsClose, "Text", 40, kButtonInk)->setText("CLOSE");
        auto* adsCloseButton = adsClose->addComponent<Button>();
        adsCloseButton->setTargetGraphic(adsCloseImg);
        paint(adsCloseButton, adsCloseImg, kCloseBack);
        adsCloseButton->addListener([self] {
            DevPanelController* p = self.get();
            if (p == nullptr) return;
            if (GameObject* page = p->adsPanel.get()) page->setActive(false);
            if (Button* s = p->showButton.get()) s->gameObject().setActive(true);
        });
        panel->adsPanel = ads;
        panel->adsText = adsText;
        // The status text over everything, along the bottom edge.
        UiText* status = addLabel(engine, &root, "TextStatus", 26, {255, 230, 150, 255});
        rectOf(status->gameObject()).place({0.5f, 0.0f}, {1000, 60}, {0, 160});
        panel->textStatus = status;
        panel->logPanel = log;
        panel->logContent = content;
        panel->scrollRect = scroll;
    });
}

void DevPanelController::createShow(Engine& engine) {
    if (instance_.get() != nullptr) return;
    registerTemplate(engine);
    engine.templates().instantiate(engine.scene(), kTemplate);
}

void DevPanelController::onCreate() {
    instance_ = this;
    DevMode::setActive(true);
    gameObject().keepAcrossSceneLoads();
}

void DevPanelController::onDestroy() {
    if (subscribed_) Dev::LogTracer::removeLineHandler(subscription_);
    subscribed_ = false;
    if (instance_.get() == this || instance_.get() == nullptr) {
        instance_ = {};
        DevMode::setActive(false);
    }
}

void DevPanelController::onStart() {
    Log::info("DevPanelController start");
    if (DevSubPanel* grid = root.get()) {
        grid->gameObject().setActive(false);
        grid->actionClose = [this] { show(false); };
    }
    if (GameObject* log = logPanel.get()) log->setActive(false);
    if (GameObject* ads = adsPanel.get()) ads->setActive(false);
    if (Button* s = showButton.get()) {
        if (GameObject* version = s->gameObject().findDeep("TextVersion"))
            if (auto* text = version->getComponent<UiText>()) text->setText(MenuState::getVersion());
        s->addListener([this] { show(true); });
    }
    init();
    // Lines may be logged on any thread; they are shown in the next frame on this one.
    subscription_ = Dev::LogTracer::onLineAdded([pending = pending_](const std::string& line) {
        const std::lock_guard lock(pending->mutex);
        pending->lines.push_back(line);
    });
    subscribed_ = true;
}

void DevPanelController::onUpdate(float dt) {
    std::vector<std::string> lines;
    {
        const std::lock_guard lock(pending_->mutex);
        lines.swap(pending_->lines);
    }
    for (const std::string& line : lines) addLine(line);
    // Held speed buttons: 10 or 100 while pressed, back to 1 on release.
    const Button* speed10 = leftPanel.ButtonSpeed10.get();
    const Button* speed100 = leftPanel.ButtonSpeed100.get();
    const int held = speed100 != nullptr && speed100->isPressed() ? 100
                     : speed10 != nullptr && speed10->isPressed() ? 10
                                                                  : 0;
    if (held != heldSpeed_) {
        engine_->time().setTimeScale(held != 0 ? held : 1);
        heldSpeed_ = held;
    }
    deltaTime += (dt - deltaTime) * 0.1f;
    if (UiText* fps = txtFPS.get())
        fps->setText(deltaTime > 0 ? std::to_string(static_cast<int>(std::ceil(1.0f / deltaTime))) + "\n"
                                   : "\n");
    if (UiText* text = textStatus.get()) text->setText(status());
    if (const GameObject* ads = adsPanel.get(); ads != nullptr && ads->activeSelf()) {
        if (UiText* text = adsText.get()) text->setText(adsDebuggerText());
    }
}

void DevPanelController::showAdsDebugger() {
    // In the grid's place, as the log view is; its close button brings the show button back.
    if (DevSubPanel* grid = root.get()) grid->gameObject().setActive(false);
    if (GameObject* ads = adsPanel.get()) ads->setActive(true);
    if (Button* s = showButton.get()) s->gameObject().setActive(false);
    if (UiText* text = adsText.get()) text->setText(adsDebuggerText());
}

void DevPanelController::show(bool sh) {
    if (DevSubPanel* grid = root.get()) grid->gameObject().setActive(sh);
    if (Button* s = showButton.get()) s->gameObject().setActive(!sh);
}

bool DevPanelController::switchGame(const std::string& name) {
    if (!SaveStore::isSaveName(name)) {
        Log::warning("switch game: not a save file name: " + name);
        return false;
    }
    if (name == SaveStore::SAVE_PATH) return false;
    if (MapLogic::instance != nullptr) MapLogic::instance->saveGameNow();
    SaveStore::forgetRecord();
    SaveStore::SAVE_PATH = name;
    platform().settings().SetString("CUSTOM_SAVE", name);
    Shell::fullReload();
    return true;
}

std::string DevPanelController::pauseLabel(double seconds) {
    // As a span's parts read: whole minutes in all, the hours within the day, whole days in all.
    const auto totalMinutes = static_cast<int64_t>(std::lround(seconds / 60));
    std::string label = std::to_string(totalMinutes) + " minutes";
    const int64_t hours = (totalMinutes / 60) % 24;
    if (hours > 0) label = std::to_string(hours) + " hours";
    constexpr int64_t kMinutesPerDay = int64_t{24} * 60;
    const int64_t days = totalMinutes / kMinutesPerDay;
    if (days >= 1) label = std::to_string(days) + " days";
    return label;
}

std::string DevPanelController::shownText(const std::string& line) {
    if (line.size() <= kMaxLineChars) return line;
    return line.substr(0, kMaxLineChars) + kTooLong;
}

void DevPanelController::addLine(const std::string& line) {
    if (logItems.size() > LOG_NUM_LINES) {
        if (GameObject* oldest = logItems.front().get()) engine_->scene().destroyNow(oldest);
        logItems.erase(logItems.begin());
    }
    GameObject* content = logContent.get();
    if (content == nullptr) return;
    GameObject* o = engine_->scene().create("LogLine", content);
    rectOf(*o);
    auto* text = o->addComponent<UiText>(engine_->text(), shownText(line));
    text->setFontSize(kLogFont);
    text->setColor(kLightInk);
    text->setWrap(true);
    text->setRaycastTarget(false);
    logItems.emplace_back(o);
}

void DevPanelController::showLog() {
    if (GameObject* log = logPanel.get()) log->setActive(true);
    if (Button* s = showButton.get()) s->gameObject().setActive(false);
    for (const Handle<GameObject>& item : logItems)
        if (GameObject* o = item.get()) engine_->scene().destroyNow(o);
    logItems.clear();
    const std::vector<std::string> lines = Dev::LogTracer::logData();
    const size_t first = lines.size() > LOG_NUM_LINES ? lines.size() - LOG_NUM_LINES : 0;
    for (size_t i = first; i < lines.size(); ++i) addLine(lines[i]);
    if (ScrollView* scroll = scrollRect.get()) scroll->setVerticalNormalizedPosition(0);
}

}  // namespace vh
