/*
 * Builds the settings menu and runs it: toggles, languages, link buttons, a progress reset pressed
 * three times, and the support mail. MenuUI makes the window and registers the state; on each
 * entry the state hands setUp to the window's init, then refreshes texts, links, toggles and the
 * reset caption. The settings store is the truth for the toggles: a press changes a key there, and
 * the picture is drawn again from it. Language change and reset write their result first and then
 * ask for a full reload through MenuHooks. Mail is composed when the upload reports back.
 */
#include "screens/menu_window.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "data/design_data.h"
#include "data/localization.h"
#include "platform/analytics.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "presentation/art_names.h"
#include "presentation/sound_manager.h"
#include "screens/localized_text.h"
#include "screens/menu_hooks.h"
#include "screens/rate_game_window.h"
#include "screens/states.h"
#include "screens/ui_names.h"
#include "simulation/map_logic.h"
#include "simulation/save/save_store.h"
#include "ui/canvas.h"
#include "ui/layout.h"

namespace vh {

namespace {

using presentation::ButtonColorType;
using presentation::SpriteAsset;

constexpr Color kTitleInk{255, 255, 255, 255};
constexpr Color kTextInk{232, 236, 244, 255};
constexpr Color kQuietInk{168, 178, 196, 255};

// Placed on whole pixels at the phone sizes (two thirds and four thirds of the layout), so the
// sliced panel shows no seams.
constexpr Vec2 kPanelSize{960, 1620};
// The width of the panel art's edge that keeps its size when the panel is stretched.
constexpr float kPanelRim = 36;
constexpr float kToggleSize = 200;
constexpr Vec2 kButtonSize{420, 128};
// The reset is smaller than the buttons that do no harm, and stands apart at the foot.
constexpr Vec2 kResetButtonSize{440, 112};
constexpr float kResetTop = 1386;
// The rows of link buttons: two to a row, a lone last one in the middle.
constexpr float kLinksTop = 890;
// Tops are 890, 1050 and 1210 for the three possible rows; the last ends at 1210 + 128 = 1338,
// just above the reset at 1386. A fourth row would run into it.
constexpr float kLinkRowStep = 160;
// Two buttons 420 wide centred at -230 and 230 leave a gap of 460 - 420 = 40 between them.
constexpr float kLinkColumnX = 230;
constexpr float kToggleTop = 170;
// A landscape window's two columns: the links and the reset rise to the toggles' height beside
// them.
constexpr float kColumnX = 430;
// 890 - 170 = 720, the distance that brings the first link row level with the toggles.
constexpr float kColumnRise = kLinksTop - kToggleTop;
// Comes to 960 + 860 - 100 = 1720 wide and 1620 - 720 = 900 high. Changing a top or the column
// offset changes this size with it.
constexpr Vec2 kLandscapePanelSize{kPanelSize.x + 2 * kColumnX - 100, kPanelSize.y - kColumnRise};
constexpr Color kOnInk{150, 226, 140, 255};

// The subject's and the support request's name of the game.
constexpr std::string_view kGameName = "Varnholt";
// U+2605, the black star, in UTF-8.
constexpr std::string_view kStar = "\xE2\x98\x85";

SpriteAsset icon(std::string_view name) {
    return {std::string(name), static_cast<int>(kToggleSize), static_cast<int>(kToggleSize)};
}

// Places o with its top edge `top` units below the top of its parent, centred at x.
void atTop(GameObject& o, Vec2 size, float x, float top) {
    rectOf(o).place({0.5f, 1.0f}, size, {x, -top});
}

// Builds a centred text line whose box is one and a half times the letter size high. With an empty
// key the text gets no LocalizedText, so relocalize passes it by and whoever owns the line must
// write it again after a change of language.
UiText* caption(Engine& engine, GameObject* parent, std::string_view name, std::string_view key, float size,
                float top, float width, Color ink) {
    UiText* t = window_builder::label(engine, parent, name, Localization::Localize(key), size, {0.5f, 1.0f},
                                      {width, size * 1.5f});
    atTop(t->gameObject(), {width, size * 1.5f}, 0, top);
    t->setColor(ink);
    if (!key.empty()) t->gameObject().addComponent<LocalizedText>(std::string(key));
    return t;
}

// The label of the button, following the language by key.
SimpleButton2* localized(SimpleButton2* b, std::string_view key) {
    // A button may have no text at all, or a handle whose text is gone; both are left without a
    // key.
    if (!b->Text.empty())
        if (UiText* t = b->Text.front().get()) t->gameObject().addComponent<LocalizedText>(std::string(key));
    return b;
}

// Every text of the window that has a key, in the language as it is now.
void relocalize(GameObject& o) {
    // Walks the whole tree below o, inactive objects included, so links hidden at the moment are
    // in the right language when they appear later.
    if (auto* l = o.getComponent<LocalizedText>()) l->UpdateLocalization();
    for (GameObject* child : o.children()) relocalize(*child);
}

// A round icon button of the toggles, its art the image on the button itself; under it its name
// and a line for its state, named name + "State".
Button* toggle(Engine& engine, GameObject* parent, std::string_view name, std::string_view art,
               std::string_view key, float x) {
    GameObject* o = engine.scene().create(std::string(name), parent);
    atTop(*o, {kToggleSize, kToggleSize}, x, kToggleTop);
    const SpriteAsset on = icon(art);
    o->addComponent<vh::Image>(engine.sprites())->setSprite(on.name, on.width, on.height);
    auto* b = o->addComponent<Button>();
    const float nameTop = kToggleTop + kToggleSize + 8;
    UiText* t = caption(engine, parent, std::string(name) + "Text", key, 40, nameTop, 260, kTextInk);
    rectOf(t->gameObject()).setAnchoredX(x);
    // The name with "State" at its end is the only tie between a button and its line: stateLineOf
    // searches for it, so the two must change together.
    UiText* state = caption(engine, parent, std::string(name) + "State", "", 38, nameTop + 58, 260, kOnInk);
    rectOf(state->gameObject()).setAnchoredX(x);
    return b;
}

// Looks the line up from the button's parent on each call instead of keeping a pointer. Gives null
// for a missing button, parent or line, and show then skips the text.
UiText* stateLineOf(Button* b) {
    if (!b || !b->gameObject().parent()) return nullptr;
    GameObject* line = b->gameObject().parent()->findDeep(b->gameObject().name() + "State");
    return line ? line->getComponent<UiText>() : nullptr;
}

// The text is localized once for the build and tied to the same key, so that relocalize can renew
// it later.
SimpleButton2* button(Engine& engine, GameObject* parent, std::string_view name, ButtonColorType color,
                      std::string_view key, Vec2 size, float x, float top) {
    SimpleButton2* b =
        window_builder::button(engine, parent, name, color, Localization::Localize(key), {0.5f, 1.0f}, size);
    atTop(b->gameObject(), size, x, top);
    return localized(b, key);
}

// Reads back the art the button wears at this moment. A missing button or image gives an empty
// asset, which show takes as "leave the picture alone".
SpriteAsset spriteOf(Button* b) {
    vh::Image* img = b ? b->gameObject().getComponent<vh::Image>() : nullptr;
    if (!img) return {};
    const Vec2 size = img->spriteSize();
    return {img->spriteName(), static_cast<int>(size.x), static_cast<int>(size.y)};
}

// The toggle's art and its state line: on or off.
void show(Button* b, bool on, const SpriteAsset& onArt, const SpriteAsset& offArt) {
    const SpriteAsset& art = on ? onArt : offArt;
    vh::Image* img = b ? b->gameObject().getComponent<vh::Image>() : nullptr;
    // Empty art keeps the present picture, so a toggle without it still gets its state line.
    if (img && !art.empty()) img->setSprite(art.name, art.width, art.height);
    if (UiText* line = stateLineOf(b)) {
        line->setText(Localization::Localize(on ? "Menu.On" : "Menu.Off"));
        line->setColor(on ? kOnInk : kQuietInk);
    }
}

// A setting is stored the other way round: the key's presence means off and its value is not
// looked at. A store without the key, as on a first start, therefore reads as on.
bool settingOn(const char* key) {
    return !platform().settings().HasKey(key);
}

struct DeviceDetails {
    std::string version, name, model, os, id;
};

// The device as the shell loaded it; the app's own report where the shell has not.
DeviceDetails deviceDetails() {
    Platform& p = platform();
    const DeviceIdentity& d = p.device();
    const AppInfo& app = p.app();
    DeviceDetails out;
    out.version = app.version;
    out.name = d.name;
    out.model = d.model.empty() ? app.deviceModel : d.model;
    out.os = d.operatingSystem.empty() ? app.operatingSystem : d.operatingSystem;
    out.id = d.installId;
    return out;
}

}  // namespace

// --- window

MenuWindow* MenuWindow::create(Engine& engine, GameObject* parent) {
    window_builder::DialogParts parts = window_builder::dialog(engine, parent, kName, kPanelSize);
    parts.dialog->TextTitle->setText(Localization::Localize("Menu.Title"));
    parts.dialog->TextTitle->gameObject().addComponent<LocalizedText>("Menu.Title");
    parts.dialog->TextTitle->setColor(kTitleInk);
    if (vh::Image* back = parts.dialog->BackgroundImage.get()) {
        back->setSprite(art::sprite("Sprites/ui/menu_panel"), 96, 96);
        // Of the 96 units of the art, 36 at each edge stay unstretched and the 24 between them
        // fill the panel.
        back->setBorders({kPanelRim, kPanelRim, kPanelRim, kPanelRim});
    }
    GameObject* panel = parts.panel;
    auto* w = parts.window->addComponent<MenuWindow>();
    w->dialog = parts.dialog;

    w->SoundButton =
        toggle(engine, panel, "SoundButton", art::sprite("Sprites/ui/sound_on"), "Menu.Sound", -280);
    w->MusicButton =
        toggle(engine, panel, "MusicButton", art::sprite("Sprites/ui/music_on"), "Menu.Music", 0);
    w->VibrationButton = toggle(engine, panel, "VibrationButton", art::sprite("Sprites/ui/vibration_on"),
                                "Menu.Vibration", 280);
    // The off pictures are kept on the window; the on pictures are those the buttons were built
    // with, which setUp reads back.
    w->SoundDisabledSprite = icon(art::sprite("Sprites/ui/sound_off"));
    w->MusicDisabledSprite = icon(art::sprite("Sprites/ui/music_off"));
    w->VibrationDisabledSprite = icon(art::sprite("Sprites/ui/vibration_off"));

    caption(engine, panel, "LanguageCaption", "Menu.Language", 44, 520, 800, kQuietInk);
    GameObject* content = engine.scene().create("Languages", panel);
    atTop(*content, {900, LanguageItem::kSize.y}, 0, 598);
    auto* row = content->addComponent<HorizontalLayoutGroup>();
    row->setSpacing(40);
    row->setChildAlignment(UiAlignment::MiddleCenter);
    w->languageContent = content;
    // Holds the engine by reference, so the engine must outlive the window that keeps this maker.
    w->languageItemPrefab = [&engine](GameObject* p) { return LanguageItem::create(engine, p); };
    // Has no key because its text depends on the current language's code; the state writes it on
    // entry.
    w->languageText = caption(engine, panel, "LanguageText", "", 48, 774, 800, kTextInk);
    w->langEn = {art::sprite("Sprites/ui/flag_en"), 160, 112};
    w->langRu = {art::sprite("Sprites/ui/flag_ru"), 160, 112};

    // The link buttons take their places on every entry (layoutLinks): those without an address
    // are not shown.
    w->buttonRateGame = button(engine, panel, "ButtonRateGame", ButtonColorType::Yellow, "Menu.RateGame",
                               kButtonSize, 0, kLinksTop);
    w->buttonSupport = button(engine, panel, "ButtonSupport", ButtonColorType::Blue, "Menu.Support",
                              kButtonSize, 0, kLinksTop);
    w->buttonPrivacyPolicy = button(engine, panel, "ButtonPrivacyPolicy", ButtonColorType::Gray,
                                    "Menu.PrivacyPolicy", kButtonSize, 0, kLinksTop);
    w->discord = button(engine, panel, "ButtonCommunity", ButtonColorType::Purple, "Menu.Community",
                        kButtonSize, 0, kLinksTop);
    w->buttonMusicBy = button(engine, panel, "ButtonMusicBy", ButtonColorType::Green, "Menu.MusicBy",
                              kButtonSize, 0, kLinksTop);
    w->buttonResetProgress = button(engine, panel, "ButtonResetProgress", ButtonColorType::Red,
                                    "Menu.ResetProgress", kResetButtonSize, 0, kResetTop);
    w->versionText =
        caption(engine, panel, "VersionText", "", 38, kResetTop + kResetButtonSize.y + 24, 800, kQuietInk);
    // The five link buttons were all built on the same spot, so this first call spreads them out
    // even before the state is entered.
    w->layoutLinks();
    parts.fit->setMode(WindowFit::Mode::Scale);
    parts.fit->setRoom(window_builder::kSafeTopMargin, WindowFit::kBarClearance);
    parts.fit->setLandscapeSize(kLandscapePanelSize);
    // The callback holds a handle and not the bare pointer, so a shape change reported after the
    // window is destroyed does nothing.
    Handle<MenuWindow> self(w);
    parts.fit->onShapeChanged = [self](bool landscape) {
        if (MenuWindow* m = self.get()) m->layoutForShape(landscape);
    };
    return w;
}

// Moves the panel's children between the one-column and the two-column arrangement. Each shift is
// remembered with its object, and the way back subtracts exactly that shift, so turning the device
// repeatedly adds up no error. The links are placed afresh at the end in either case.
void MenuWindow::layoutForShape(bool landscape) {
    if (landscape == landscape_) return;
    landscape_ = landscape;
    // Back where they were built, then (in a landscape window) each to its column.
    for (const auto& [rect, shift] : shifted_) {
        // An object destroyed since the last change reads as null and is passed over.
        if (RectTransform* r = rect.get()) r->setAnchoredPosition(r->anchoredPosition() - shift);
    }
    shifted_.clear();
    BaseDialog* d = dialog.get();
    if (landscape && d) {
        const SimpleButton2* links[] = {buttonRateGame.get(), buttonSupport.get(), buttonPrivacyPolicy.get(),
                                        discord.get(), buttonMusicBy.get()};
        for (GameObject* o : d->gameObject().children()) {
            // The title, its band and the close button belong to the dialog's frame and keep their
            // places in both shapes; they are told apart by name, so renaming one would send it to
            // a column.
            if (o->name() == "TitleBand" || o->name() == "Title" || o->name() == ui_names::kButtonClose)
                continue;
            // The links have their own places (layoutLinks).
            if (std::any_of(std::begin(links), std::end(links),
                            [o](const SimpleButton2* b) { return b && &b->gameObject() == o; }))
                continue;
            RectTransform& r = rectOf(*o);
            // Positions count downward as negative y, so the sign is turned to get the distance
            // from the top. The reset at 1386 goes right and up to 1386 - 720 = 666; the language
            // text at 774 is above 890 and goes left at its own height.
            const bool right = -r.anchoredPosition().y >= kLinksTop;
            const Vec2 shift = right ? Vec2{kColumnX, kColumnRise} : Vec2{-kColumnX, 0};
            r.setAnchoredPosition(r.anchoredPosition() + shift);
            // Recorded after the move, as the undo for the next change of shape.
            shifted_.emplace_back(Handle<RectTransform>(&r), shift);
        }
    }
    layoutLinks();
}

// Decides which links are shown and gives those their places without holes. Positions are computed
// from the constants and never from the present ones, so it can be called any number of times, and
// it needs landscape_ to be set beforehand.
void MenuWindow::layoutLinks() {
    const GConfig* c = GGlobal::config;
    // Without a config no address counts as published, and the rating button alone remains.
    auto published = [c](std::string GConfig::*field) { return c && GConfig::isPublishedAddress(c->*field); };
    const std::pair<SimpleButton2*, bool> links[] = {
        {buttonRateGame.get(), true},
        {buttonSupport.get(), published(&GConfig::supportEmail)},
        {buttonPrivacyPolicy.get(), published(&GConfig::privacyPolicyUrl)},
        {discord.get(), published(&GConfig::discordUrl)},
        {buttonMusicBy.get(), published(&GConfig::musicByUrl)},
    };
    std::vector<SimpleButton2*> shown;
    for (const auto& [b, on] : links) {
        if (!b) continue;
        b->gameObject().setActive(on);
        if (on) shown.push_back(b);
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        // Alone means last in the list and first of its row. With five links, index 4 is centred
        // in row 2 at 890 + 2 * 160 = 1210; with four, index 3 is odd and stays in the right
        // column.
        const bool alone = i + 1 == shown.size() && i % 2 == 0;
        const float x = alone ? 0 : (i % 2 == 0 ? -kLinkColumnX : kLinkColumnX);
        const size_t row = i / 2;  // two links to a row
        // The same offset the right column gets in layoutForShape. It is added here because that
        // method skips the links.
        const Vec2 shift = landscape_ ? Vec2{kColumnX, kColumnRise} : Vec2{0, 0};
        atTop(shown[i]->gameObject(), kButtonSize, x + shift.x,
              kLinksTop - shift.y + kLinkRowStep * static_cast<float>(row));
    }
}

void MenuUI::onCreate() {
    // The window has to exist before onWindowCreated and before the state, which reaches it
    // through the UI, is registered.
    window = MenuWindow::create(*engine_, &gameObject());
    onWindowCreated();
    States::Instance().RegisterState(std::make_unique<MenuState>());
}

// --- state

std::string MenuState::getVersion() {
    std::string out = "v" + platform().app().version;
    const Resources& packed = platform().resources();
    if (packed.exists("version")) {
        // Adds at most the first four characters of the packed file, so a text "12345" behind
        // version 1.0 gives "v1.0 1234". A shorter text is taken whole, and an unreadable one adds
        // nothing.
        if (const auto text = packed.readText("version")) out += " " + text->substr(0, 4);
    }
    return out;
}

// Brings the window up to date for this visit. Texts without a key (state lines, language name)
// are written by hand after relocalize, which cannot reach them.
void MenuState::xOnEntered() {
    MenuUI* u = liveUI();
    MenuWindow* w = u ? u->window.get() : nullptr;
    if (!w) return;
    w->init(this, [this] { setUp(); });
    // The window may have been built before the game's language was set (a full reload after a
    // change of language builds every window first): every text follows the language on entry.
    relocalize(w->gameObject());
    // The publisher may have set the links since the window was built (a downloaded design).
    w->layoutLinks();
    updateSettings();
    if (UiText* t = w->languageText.get())
        t->setText(Localization::Localize("Menu.Lang." + Localization::language()));
    // A support upload begun on an earlier visit may have left the button disabled; a new visit
    // makes it usable again.
    if (SimpleButton2* support = w->buttonSupport.get()) support->setInteractable(true);
    // Presses do not carry over: leaving the menu after two of the three starts the count again.
    resetClicked = 0;
    updateResetButton();
}

// Wires the window to this state. It adds listeners and language buttons without removing earlier
// ones, so a second run on the same window would double them, and a doubled toggle listener would
// undo its own press. It relies on the window being there, which xOnEntered checks first.
void MenuState::setUp() {
    MenuWindow* w = ui->window.get();
    // Must come before updateSettings: once a toggle has been drawn as off, the button wears the
    // off picture and that would be taken for the on one.
    SoundEnabledSprite = spriteOf(w->SoundButton.get());
    MusicEnabledSprite = spriteOf(w->MusicButton.get());
    VibrationEnabledSprite = spriteOf(w->VibrationButton.get());
    if (UiText* v = w->versionText.get()) v->setText(getVersion());

    if (Button* b = w->SoundButton.get()) {
        b->addListener([this] {
            switchSetting(kSoundKey);
            updateSettings();
            presentation::SoundManager2::updateSoundMute();
        });
    }
    if (Button* b = w->MusicButton.get()) {
        b->addListener([this] {
            switchSetting(kMusicKey);
            updateSettings();
            presentation::SoundManager2::updateMusicMute();
        });
    }
    if (Button* b = w->VibrationButton.get()) {
        b->addListener([this] {
            switchSetting(kVibrationKey);
            updateSettings();
            // Asked after the switch, so the device buzzes as a sample when vibration has just
            // been turned on and stays still when turned off.
            if (settingOn(kVibrationKey)) platform().vibrator().vibrate();
        });
    }
    updateSettings();

    if (SimpleButton2* b = w->buttonPrivacyPolicy.get()) {
        b->addClickListener([] {
            // The config is read at the press and not captured, so an address replaced after the
            // window was wired is the one opened.
            if (const GConfig* c = GGlobal::config) platform().opener().open(c->privacyPolicyUrl);
        });
    }
    if (SimpleButton2* b = w->discord.get()) {
        b->addClickListener([] {
            if (const GConfig* c = GGlobal::config) platform().opener().open(c->discordUrl);
        });
    }
    if (SimpleButton2* b = w->buttonSupport.get()) {
        b->addClickListener([support = Handle<SimpleButton2>(b)] {
            // Disabled before Email is called, because Email may run its callback before it
            // returns. The other order would leave the button disabled after such a call.
            if (SimpleButton2* s = support.get()) s->setInteractable(false);
            // The upload may end after a full reload took the window: the handle then reads none.
            Email(-1, [support] {
                if (SimpleButton2* s = support.get()) s->setInteractable(true);
            });
        });
    }
    if (SimpleButton2* b = w->buttonResetProgress.get()) b->addClickListener([this] { onResetPressed(); });
    if (SimpleButton2* b = w->buttonRateGame.get()) b->addClickListener([] { RateGameState::Show(false); });
    if (SimpleButton2* b = w->buttonMusicBy.get()) {
        b->addClickListener([] {
            Analytics::Custom("MusicBy");
            if (const GConfig* c = GGlobal::config) platform().opener().open(c->musicByUrl);
        });
    }
    buildLanguages();
}

// Makes one item for each code in the config, in the config's order, and marks the current one.
// Without a container, config or item maker the row stays empty.
void MenuState::buildLanguages() {
    MenuWindow* w = ui->window.get();
    GameObject* content = w->languageContent.get();
    const GConfig* config = GGlobal::config;
    if (!content || !config || !w->languageItemPrefab) return;
    const std::string& current = Localization::language();
    for (const std::string& code : config->languages) {
        LanguageItem* item = w->languageItemPrefab(content);
        if (!item) continue;
        // There are two flags: "ru" has its own, and every other code is shown with the English
        // one.
        item->Init(code, true, code == current, code == "ru" ? w->langRu : w->langEn);
        item->OnClicked = [this](const std::string& lang) { onLanguageClicked(lang); };
    }
}

// A press on the current language ends at the first check, without a save or a reload. Otherwise
// the order matters: the reload rebuilds the screens from the save file, so the running game is
// written first or the latest progress would be lost.
void MenuState::onLanguageClicked(const std::string& code) {
    MenuHooks& hooks = MenuHooks::current();
    if (!hooks.changeLanguage || !hooks.changeLanguage(code)) return;
    Log::info("changed language to " + code);
    if (MapLogic* logic = Logic()) logic->saveGameNow();
    if (hooks.fullReload) hooks.fullReload();
}

// Redraws all three toggles from the store, so it can follow any change of a key without knowing
// which one it was.
void MenuState::updateSettings() {
    MenuUI* u = liveUI();
    MenuWindow* w = u ? u->window.get() : nullptr;
    if (!w) return;
    show(w->MusicButton.get(), settingOn(kMusicKey), MusicEnabledSprite, w->MusicDisabledSprite);
    show(w->SoundButton.get(), settingOn(kSoundKey), SoundEnabledSprite, w->SoundDisabledSprite);
    show(w->VibrationButton.get(), settingOn(kVibrationKey), VibrationEnabledSprite,
         w->VibrationDisabledSprite);
}

void MenuState::updateResetButton() {
    MenuUI* u = liveUI();
    MenuWindow* w = u ? u->window.get() : nullptr;
    SimpleButton2* b = w ? w->buttonResetProgress.get() : nullptr;
    if (!b) return;
    static constexpr const char* kKeys[] = {"Menu.ResetProgress", "Menu.ResetProgress1",
                                            "Menu.ResetProgress2"};
    // The number of presses picks the caption: 0 the plain one, 1 and 2 the two further ones. Any
    // other count falls back to the first instead of reading past the array.
    b->setAndLocalizeText1(kKeys[resetClicked >= 0 && resetClicked < 3 ? resetClicked : 0]);
}

// The first two presses only change the caption; the third makes the new game. The save is
// replaced before the reload is asked for, since the reload reads the progress back from there.
void MenuState::onResetPressed() {
    resetClicked += 1;
    if (resetClicked < 3) {
        updateResetButton();
        return;
    }
    Log::info("ResetProgress");
    std::shared_ptr<PlayerSave> fresh = SaveStore::createNewGame(SaveStore::Save(), false);
    if (!fresh || !SaveStore::SetPlayerSave(fresh)) {
        // Reloading now would bring the old progress back from the file as if it were reset.
        Log::error("progress reset not written; the game goes on");
        // After a failed write the next attempt again needs three presses.
        resetClicked = 0;
        updateResetButton();
        return;
    }
    SettingsStore& settings = platform().settings();
    // This mark is kept in the settings store and not in the save, so the new save alone would not
    // clear it.
    settings.SetInt(kVideoWatchedKey, 0);
    settings.Save();
    MenuHooks& hooks = MenuHooks::current();
    if (hooks.fullReload) hooks.fullReload();
    if (hooks.eventReset) hooks.eventReset();
}

// Flips a setting by adding or deleting its key, in keeping with settingOn. The stored 1 has no
// meaning there, and writing 0 instead would still read as off.
void MenuState::switchSetting(const char* key) {
    SettingsStore& settings = platform().settings();
    if (settings.HasKey(key)) {
        settings.DeleteKey(key);
    } else {
        settings.SetInt(key, 1);
    }
    settings.Save();
}

// --- mail

bool MenuState::isPlainMailAddress(std::string_view address) {
    // Requires exactly one '@' with something on both sides: "a@b" passes, while "@b", "a@" and
    // "a@b@c" do not. An empty address has no '@' and fails here too.
    const size_t at = address.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == address.size()) return false;
    if (address.find('@', at + 1) != std::string_view::npos) return false;
    for (char c : address) {
        // With a signed char, bytes from 0x80 up would be negative and fall under the control
        // character test below; as unsigned they pass it.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
        // The address goes into the mailto link unescaped, and these characters would start or
        // split the query or be read as an escape.
        if (c == '?' || c == '&' || c == '#' || c == '%') return false;
    }
    return true;
}

// Percent-encodes byte by byte, so a UTF-8 character becomes several groups: the star's bytes E2
// 98 85 turn into "%E2%98%85" and a line break into "%0A".
std::string MenuState::escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Three characters per byte is the worst case, so the string does not grow again in the loop.
    out.reserve(text.size() * 3);
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                           c == '*' || c == '-' || c == '.' || c == '_';
        if (plain) {
            out.push_back(c);
        } else if (c == ' ') {
            // Not '+', which a mailto link takes as a literal plus sign.
            out += "%20";
        } else {
            out.push_back('%');
            // The high four bits give the first digit and the low four the second: 0xE2 gives 14
            // and 2, so "E2".
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 15]);
        }
    }
    return out;
}

// A positive count makes a rating mail and repeats the star that often; zero or less, such as the
// -1 of the support button, makes a support request. With 3 stars and an id starting "abcde" the
// result is "Varnholt - rate game - ★★★ - abcde".
std::string MenuState::emailSubject(int stars) {
    const std::string id = deviceDetails().id.substr(0, 5);
    std::string out(kGameName);
    if (stars > 0) {
        out += " - rate game - ";
        for (int i = 0; i < stars; ++i) out += kStar;
        return out + " - " + id;
    }
    return out + " - support request - " + id;
}

// Builds plain text with ordinary line breaks; emailAddress escapes it as a whole, so nothing here
// may be escaped already.
std::string MenuState::emailBody(int stars, bool ok, std::string_view logId) {
    const DeviceDetails d = deviceDetails();
    std::string body = stars <= 0 ? "[Please describe what happened here]\n"
                                  : "[Please describe what do you think about game]\n";
    body += "\n\n\n\n\n";
    body += "Please leave the following information intact as it helps us diagnose your issue\n";
    body += "- - - - - - - - - - - - - - -\n";
    body += " version: " + d.version + "\n";
    body += " device_name: " + d.name + "\n";
    body += " device_model: " + d.model + "\n";
    body += " device_os: " + d.os + "\n";
    body += " device_id: " + d.id + "\n";
    // A failed upload completes with the id "error", which support reads as "no log": the line is
    // there either way.
    if (ok || !logId.empty()) body += " log: " + std::string(logId) + "\n";
    return body;
}

// Gives the complete mailto link, or nothing when no mail should be opened. A missing config
// counts as an empty address and stops at the first check.
std::optional<std::string> MenuState::emailAddress(int stars, bool ok, std::string_view logId) {
    const GConfig* config = GGlobal::config;
    const std::string to = config ? config->supportEmail : std::string();
    if (!isPlainMailAddress(to)) {
        Log::warning("support mail not opened: the configured address is not a plain mail address");
        return std::nullopt;
    }
    // A mail to the stand-in address would reach nobody who can help.
    if (!GConfig::isPublishedAddress(to)) {
        Log::warning("support mail not opened: no support address is set");
        return std::nullopt;
    }
    return "mailto:" + to + "?subject=" + escape(emailSubject(stars)) +
           "&body=" + escape(emailBody(stars, ok, logId));
}

void MenuState::Email(int stars, std::function<void()> done) {
    Log::info("email");
    // Captures the values it needs and no state object, so it can still run when the upload ends
    // after the menu has gone.
    MenuHooks::UploadDone composed = [stars, done = std::move(done)](bool ok, const std::string& id) {
        try {
            Log::info("email1");
            Log::info("email2");
            Log::info("email3");
            const std::optional<std::string> address = emailAddress(stars, ok, id);
            Log::info("email4");
            if (address) platform().opener().open(*address);
            // Runs whether or not a mail was opened, so the support button comes back even when no
            // usable address is set.
            if (done) done();
        } catch (const std::exception& e) {
            Log::error(std::string("email failed: ") + e.what());
        }
    };
    MenuHooks& hooks = MenuHooks::current();
    if (hooks.sendSaveAndLog) {
        hooks.sendSaveAndLog(composed);
    } else {
        // Without an upload hook the mail is composed at once, inside this call, with "error"
        // standing in for the log id.
        composed(true, "error");
    }
}

}  // namespace vh
