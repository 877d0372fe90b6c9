// The settings menu through real taps: the toggles and what they switch, the language list, the
// progress reset after three presses, the links, and the support mail as the opener receives it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/localization.h"
#include "menu_fixture.h"
#include "simulation/save/save_store.h"
#include "support/test_support.h"
#include "ui/find.h"

namespace vh {
namespace {

using test::MenuFixture;

// Reads the bytes as they are, with no newline translation, so two saves can be compared exactly.
// A file that cannot be opened gives an empty string and no failure, so two missing files compare
// as equal.
std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The design data with the publisher's links set, for as long as it lives.
class PublishedLinks {
  public:
    // Works on a copy, so the loaded design data itself stays unchanged. The global must already
    // point at a loaded config, which the fixture sees to before a test body or a derived
    // fixture's member makes this object.
    PublishedLinks() : config_(*GGlobal::config), kept_(GGlobal::config) {
        config_.privacyPolicyUrl = "https://colony.test/privacy";
        config_.discordUrl = "https://colony.test/community";
        config_.musicByUrl = "https://colony.test/music";
        config_.supportEmail = "support@colony.test";
        // From here the game reads this object's own copy, which is why a change made through
        // config() in the middle of a test is seen at once.
        GGlobal::config = &config_;
    }
    // Puts the old pointer back before config_ goes, or the global would be left pointing at a
    // destroyed object. Two of these may overlap only if the later one is destroyed first.
    ~PublishedLinks() { GGlobal::config = kept_; }
    PublishedLinks(const PublishedLinks&) = delete;
    PublishedLinks& operator=(const PublishedLinks&) = delete;
    GConfig& config() { return config_; }

  private:
    GConfig config_;
    GConfig* kept_;
};

// The fixture is a base class, so the harness, the screens and the design data are ready before
// any member of a derived fixture is made. MenuMail relies on that order for its links.
struct MenuTest : ::testing::Test, MenuFixture {
    bool interactable(Handle<SimpleButton2>& b) { return b->getButton()->interactable(); }
    std::string spriteOf(Handle<Button>& b) {
        return b->gameObject().getComponent<vh::Image>()->spriteName();
    }
    std::string stateOf(const char* toggle) {
        GameObject* line = menuWindow().gameObject().findDeep(std::string(toggle) + "State");
        return line ? line->getComponent<UiText>()->text() : "<none>";
    }
};

TEST_F(MenuTest, EachToggleSwitchedTwiceRestoresItsKeyAndWhatItControls) {
    openMenu();
    MenuWindow& w = menuWindow();
    struct Case {
        const char* path;
        const char* key;
        Handle<Button>* button;
        std::optional<MixerGroup> group;
    };
    // The keys must match the settings store letter for letter, the odd spelling of the vibration
    // key included. Vibration has no mixer group, and the empty group is also what tells the loop
    // to expect a vibration instead of a gain change.
    const Case cases[] = {
        {"MenuWindow/SoundButton", "SOUND_MUTE", &w.SoundButton, MixerGroup::Sfx},
        {"MenuWindow/MusicButton", "MUSIC_MUTE", &w.MusicButton, MixerGroup::Music},
        {"MenuWindow/VibrationButton", "VIBARTION_OFF", &w.VibrationButton, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The look of the on state is taken from the window, not named, so this relies on each
        // toggle starting out on.
        const std::string on = spriteOf(*c.button);
        const size_t vibrationsBefore = vibrations();

        // Cuts the window's name off the tap path: "MenuWindow/SoundButton" becomes "SoundButton",
        // the form stateOf takes.
        const std::string name = std::string(c.path).substr(std::string("MenuWindow/").size());
        EXPECT_EQ(stateOf(name.c_str()), Localization::Localize("Menu.On"));
        ASSERT_TRUE(h.tap(c.path));
        h.advance(0.3);  // the mute fade
        // Off is stored as the value 1 and on as no key at all, so the second tap has to remove
        // the key, not write a 0.
        EXPECT_TRUE(platform().settings().HasKey(c.key));
        EXPECT_EQ(platform().settings().GetInt(c.key), 1);
        EXPECT_NE(spriteOf(*c.button), on);
        EXPECT_EQ(stateOf(name.c_str()), Localization::Localize("Menu.Off"));
        if (c.group) {
            EXPECT_EQ(audio->groupGainDb(*c.group), kGroupGainSilentDb);
        }
        // Turning vibration off does not vibrate.
        EXPECT_EQ(vibrations(), vibrationsBefore);

        ASSERT_TRUE(h.tap(c.path));
        h.advance(0.3);
        EXPECT_FALSE(platform().settings().HasKey(c.key));
        EXPECT_EQ(spriteOf(*c.button), on);
        EXPECT_EQ(stateOf(name.c_str()), Localization::Localize("Menu.On"));
        if (c.group) {
            EXPECT_EQ(audio->groupGainDb(*c.group), kGroupGainFullDb);
        }
        // Switching vibration back on gives exactly one vibration, as a sample for the player. The
        // two sound toggles give none in either direction.
        EXPECT_EQ(vibrations(), vibrationsBefore + (c.group ? 0 : 1));
    }
    // The other group was left alone by each toggle: both ended at full gain above.
}

TEST_F(MenuTest, StoredSettingsShowTheirOffArtOnTheFirstEntry) {
    // Written before the menu is entered, since the entry is what turns stored settings into art
    // and captions.
    platform().settings().SetInt("MUSIC_MUTE", 1);
    openMenu();
    MenuWindow& w = menuWindow();
    EXPECT_EQ(spriteOf(w.MusicButton), w.MusicDisabledSprite.name);
    EXPECT_EQ(spriteOf(w.SoundButton), "Sprites/ui/sound_on");
    EXPECT_EQ(spriteOf(w.VibrationButton), "Sprites/ui/vibration_on");
    EXPECT_EQ(stateOf("MusicButton"), Localization::Localize("Menu.Off"));
    EXPECT_EQ(stateOf("SoundButton"), Localization::Localize("Menu.On"));
}

TEST_F(MenuTest, LinksOpenTheConfiguredPagesAndTheMusicCreditIsCounted) {
    // Made before the menu opens, because the entry decides which link buttons are there to tap.
    PublishedLinks links;
    openMenu();
    ASSERT_TRUE(h.tap("MenuWindow/ButtonPrivacyPolicy"));
    ASSERT_TRUE(h.tap("MenuWindow/ButtonCommunity"));
    ASSERT_TRUE(h.tap("MenuWindow/ButtonMusicBy"));
    EXPECT_EQ(opened(),
              (std::vector<std::string>{"https://colony.test/privacy", "https://colony.test/community",
                                        "https://colony.test/music"}));
    EXPECT_EQ(analytics->withId("MusicBy").size(), 1u);
}

// The packed design data ships its links on the example domain: until the publisher sets one, its
// button is not there, and the buttons left close up two to a row with none left in a hole.
TEST_F(MenuTest, ALinkWithNoAddressOrAStandInOneIsNotShown) {
    PublishedLinks links;
    links.config().privacyPolicyUrl = "https://example.org/privacy";
    links.config().discordUrl = "";
    links.config().supportEmail = "support@example.org";
    openMenu();
    MenuWindow& w = menuWindow();
    EXPECT_FALSE(w.buttonPrivacyPolicy->gameObject().activeSelf());
    EXPECT_FALSE(w.discord->gameObject().activeSelf());
    EXPECT_FALSE(w.buttonSupport->gameObject().activeSelf());
    ASSERT_TRUE(w.buttonMusicBy->gameObject().activeSelf());
    ASSERT_TRUE(w.buttonRateGame->gameObject().activeSelf());
    // The two left share the first row.
    const Vec2 rate = rectOf(w.buttonRateGame->gameObject()).anchoredPosition();
    const Vec2 music = rectOf(w.buttonMusicBy->gameObject()).anchoredPosition();
    // Being in one row means the same y, and the rate button comes first in it, so its x is the
    // smaller. Hidden buttons must take no slot, or the music credit would land in a later row.
    EXPECT_EQ(rate.y, music.y);
    EXPECT_LT(rate.x, music.x);
    ASSERT_TRUE(h.tap("MenuWindow/ButtonMusicBy"));
    EXPECT_EQ(opened(), std::vector<std::string>{"https://colony.test/music"});

    // Set while the game runs (a downloaded design), a link shows on the next entry.
    ASSERT_TRUE(h.tap("MenuWindow/ButtonClose"));
    // The window is closed while the link changes, and the following entry must both show the
    // button and lay out the rows again.
    links.config().discordUrl = "https://colony.test/community";
    openMenu();
    EXPECT_TRUE(w.discord->gameObject().activeSelf());
    // Three buttons: the community beside the rate button, the music credit alone in the middle
    // of the second row.
    EXPECT_EQ(rectOf(w.discord->gameObject()).anchoredPosition().y, rate.y);
    EXPECT_EQ(rectOf(w.buttonMusicBy->gameObject()).anchoredPosition().x, 0);
    // Anchored y grows upward, so the second row has the smaller value.
    EXPECT_GT(rate.y, rectOf(w.buttonMusicBy->gameObject()).anchoredPosition().y);

    // The rate dialog's mail to the stand-in address opens nothing.
    MenuState::Email(2, [] {});
    // The one address is still the music page opened earlier in this test, so the mail has added
    // nothing.
    EXPECT_EQ(opened().size(), 1u);
    EXPECT_TRUE(log().contains(LogLevel::Warning, "no support address is set"));
}

TEST_F(MenuTest, TheResetIsSmallerThanTheHarmlessButtonsAndStandsApartBelowThem) {
    // With real links set all five harmless buttons are shown and laid out, so the reset is
    // compared with the fullest layout.
    PublishedLinks links;
    openMenu();
    MenuWindow& w = menuWindow();
    const RectTransform& reset = rectOf(w.buttonResetProgress->gameObject());
    float lowest = 0;  // the foot of the lowest harmless button, downward from the panel's top
    for (SimpleButton2* b : {w.buttonRateGame.get(), w.buttonSupport.get(), w.buttonPrivacyPolicy.get(),
                             w.discord.get(), w.buttonMusicBy.get()}) {
        const RectTransform& r = rectOf(b->gameObject());
        EXPECT_LT(reset.width() * reset.height(), r.width() * r.height());
        // A button's y is negative below the panel's top, so its foot is minus y plus its height.
        // A button at y -300 with a height of 90 ends at 390, and a reset at y -440 then leaves a
        // gap of 50, just over the 48 asked for below.
        lowest = std::max(lowest, -r.anchoredPosition().y + r.height());
    }
    EXPECT_GE(-reset.anchoredPosition().y - lowest, 48);
}

TEST_F(MenuTest, TheVersionCarriesThePackedVersionTextWhenThereIsOne) {
    test::TempDir packed;
    struct Case {
        const char* name;
        std::optional<std::string> resource;
        std::string expected;
    };
    const Case cases[] = {
        {"no resource", std::nullopt, "vtest"},
        {"long text", "4f9c2e71d", "vtest 4f9c"},
        {"short text", "ab", "vtest ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case wrote, so the case without a resource really has none.
        // Removing a file that is not there is no error.
        std::filesystem::remove(packed / "version");
        if (c.resource) test::writeFile(packed / "version", *c.resource);
        // Each case gets a new Resources object, so it reads the folder as it is now and not
        // something held from the case before. At most four characters of the text reach the
        // version: "4f9c2e71d" gives "4f9c", while "ab" is kept whole.
        platform().setResources(std::make_shared<Resources>(packed.path()));
        EXPECT_EQ(MenuState::getVersion(), c.expected);
    }
    // The menu needs its real art again, and the temporary folder goes away when the test ends, so
    // the platform must not keep pointing at it.
    platform().setResources(std::make_shared<Resources>(defaultAssetsDir()));
    openMenu();
    EXPECT_EQ(menuWindow().versionText->text(), "vtest");
}

TEST_F(MenuTest, AnEntryOfALanguageTheGameCannotShowIsGreyAndTakesNoTap) {
    struct Case {
        bool supported;
        bool selected;
        ImageLook look;
        bool mark;
        int clicks;
    };
    // Support outranks selection: the last row is selected, yet its entry is grey, has no mark and
    // passes on no tap.
    const Case cases[] = {
        {true, true, ImageLook::Normal, true, 1},
        {true, false, ImageLook::Normal, false, 1},
        {false, true, ImageLook::Greyscale, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.supported << c.selected);
        LanguageItem* item = LanguageItem::create(h.engine, &h.mainCanvas->gameObject());
        int clicks = 0;
        item->OnClicked = [&](const std::string& lang) {
            EXPECT_EQ(lang, "de");
            ++clicks;
        };
        item->Init("de", c.supported, c.selected, {"Sprites/ui/flag_en", 160, 112});
        h.frame();
        EXPECT_EQ(item->icon->look(), c.look);
        EXPECT_EQ(item->selectionMark[0]->activeSelf(), c.mark);
        tapObject(item->gameObject());
        EXPECT_EQ(clicks, c.clicks);
        // The item's callback holds a reference to this round's click counter, so the item has to
        // be gone before the round ends.
        h.engine.scene().destroyNow(&item->gameObject());
    }
}

// The language list and the reset, on a running level that saves to its file.
struct MenuOnLevel : ::testing::Test, MenuFixture {
    MenuOnLevel() : MenuFixture(BackendKind::Null, 540, 960, true) {
        // The level steps with the engine's fixed step, as on the map.
        stepHook = h.engine.addHook(FrameStage::FixedStep, [this] {
            level->step();
            // Counted so that the reload can tell whether the level ran on after it was asked for.
            ++steps;
        });
        // Stands for the shell's language change: the stored language, unless it is current.
        MenuHooks::current().changeLanguage = [this](const std::string& code) {
            ++languageChanges;
            // False tells the menu that nothing changed. The request is still counted above, so a
            // test can see that the menu asked and was refused.
            if (code == Localization::language()) return false;
            platform().settings().SetString("lang", code);
            return true;
        };
        // Stands for the full reload: it runs at the end of the frame that asked for it, and
        // notes whether the level stepped or the file changed after the request.
        MenuHooks::current().fullReload = [this] {
            ++reloads;
            // Read at the moment of the request, so a save made by the menu just before it is
            // already included. A write that comes later would put the old game over the state to
            // be reloaded, and it shows up as a difference.
            const std::string fileAtRequest = fileText(level->savePath());
            const int stepsAtRequest = steps;
            // The text and the step count are captured by value, because this function has
            // returned by the time the frame ends.
            h.engine.runAtEndOfFrame([this, fileAtRequest, stepsAtRequest] {
                untouchedUntilReload =
                    fileText(level->savePath()) == fileAtRequest && steps == stepsAtRequest;
                // The level comes back from its file first, then the screens are made again on top
                // of it. The rebuild also picks up the language that changeLanguage has stored.
                level->bootFromFile();
                rebuild();
            });
        };
        MenuHooks::current().eventReset = [this] { ++resets; };
    }
    // The hook calls into this object, so it is taken off while the members it uses still exist.
    // The engine belongs to the base fixture and outlives this destructor.
    ~MenuOnLevel() override { h.engine.removeHook(stepHook); }

    std::string resetCaption() { return menuWindow().buttonResetProgress->Text[0]->text(); }

    Engine::HookId stepHook = 0;
    int steps = 0;
    int languageChanges = 0;
    int reloads = 0;
    int resets = 0;
    // Starts false and is set only inside the reload, so a reload that never runs fails the check
    // too.
    bool untouchedUntilReload = false;
};

TEST_F(MenuOnLevel, TheCurrentLanguageDoesNothingAndTheOtherReloadsTheGameInIt) {
    openMenu();
    GameObject* content = menuWindow().languageContent.get();
    ASSERT_EQ(content->children().size(), 2u);
    auto* en = content->children()[0]->getComponent<LanguageItem>();
    auto* ru = content->children()[1]->getComponent<LanguageItem>();
    EXPECT_EQ(en->GetLang(), "en");
    EXPECT_EQ(ru->GetLang(), "ru");
    EXPECT_EQ(en->icon->spriteName(), "Sprites/ui/flag_en");
    EXPECT_EQ(ru->icon->spriteName(), "Sprites/ui/flag_ru");
    EXPECT_TRUE(en->selectionMark[0]->activeSelf());
    EXPECT_FALSE(ru->selectionMark[0]->activeSelf());
    EXPECT_EQ(menuWindow().languageText->text(), "English");

    const std::string before = fileText(level->savePath());
    // The path reaches the first item of the list, which is English and the current language. The
    // menu asks for the change, is told no, and must neither reload nor leave the screen.
    ASSERT_TRUE(h.tap("MenuWindow/Languages/LanguageItem"));
    h.advance(0.1);
    EXPECT_EQ(languageChanges, 1);
    EXPECT_EQ(reloads, 0);
    EXPECT_FALSE(log().contains(LogLevel::Info, "changed language"));
    EXPECT_EQ(h.currentScreen(), "MenuState");

    // A step of the level before the tap, so the save at the tap has something new to write.
    h.advance(1.0);
    // The reload runs within the frames of this tap and destroys the windows, so en, ru and
    // content point at nothing afterwards. The checks below fetch the list again from the new
    // window.
    tapObject(ru->gameObject());
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(log().contains(LogLevel::Info, "changed language to ru"));
    EXPECT_NE(fileText(level->savePath()), before);  // saved before the reload
    EXPECT_TRUE(untouchedUntilReload);

    // The reloaded game: the map again, and every window in Russian.
    EXPECT_EQ(h.currentScreen(), "MapState");
    EXPECT_EQ(Localization::language(), "ru");
    openMenu();
    // The expected text names the language outright, so the check does not lean on the current
    // language having been set correctly.
    EXPECT_EQ(menuWindow().dialog->TextTitle->text(), Localization::Localize("Menu.Title", "ru"));
    EXPECT_EQ(menuWindow().languageText->text(), "Русский");
    EXPECT_EQ(resetCaption(), Localization::Localize("Menu.ResetProgress", "ru"));
    GameObject* reloaded = menuWindow().languageContent.get();
    EXPECT_TRUE(reloaded->children()[1]->getComponent<LanguageItem>()->selectionMark[0]->activeSelf());
    ASSERT_TRUE(h.tap("MenuWindow/ButtonRateGame"));
    EXPECT_EQ(rateWindow().dialog->TextTitle->text(), Localization::Localize("Menu.RateTitle", "ru"));
}

TEST_F(MenuOnLevel, TwoResetPressesAndLeavingResetNothingTheThirdStartsAFreshLevel) {
    // Progress of this level, and gold of the shared half.
    level->contexts().economic().ReplaceMoney(EngNotation(5, 6));
    level->contexts().game().ReplaceGold(777);
    level->saveNow();
    h.advance(0.2);
    const std::string saved = fileText(level->savePath());

    openMenu();
    EXPECT_EQ(resetCaption(), Localization::Localize("Menu.ResetProgress"));
    ASSERT_TRUE(h.tap("MenuWindow/ButtonResetProgress"));
    EXPECT_EQ(resetCaption(), Localization::Localize("Menu.ResetProgress1"));
    ASSERT_TRUE(h.tap("MenuWindow/ButtonResetProgress"));
    EXPECT_EQ(resetCaption(), Localization::Localize("Menu.ResetProgress2"));
    // Leaving the menu must drop the two presses counted so far. If they were kept, the first
    // press on the next visit would wipe the level.
    ASSERT_TRUE(h.tap("MenuWindow/ButtonClose"));
    EXPECT_EQ(h.currentScreen(), "MapState");
    EXPECT_EQ(reloads, 0);
    EXPECT_GT(level->logic().GetPlayerMoney().toDouble(), 4e6);

    openMenu();
    EXPECT_EQ(resetCaption(), Localization::Localize("Menu.ResetProgress"));
    // Stored as 1 beforehand so that the reset has something to clear. The check further down
    // reads it with a default of -1, which tells a stored 0 from a key that was merely removed.
    platform().settings().SetInt("VIDEO_WATCHED3", 1);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(h.tap("MenuWindow/ButtonResetProgress"));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(resets, 1);
    // No step of the level and no save may come between the reset's write and the reload, or the
    // old progress would replace the fresh level in the file.
    EXPECT_TRUE(untouchedUntilReload);
    EXPECT_TRUE(log().contains(LogLevel::Info, "ResetProgress"));
    EXPECT_EQ(platform().settings().GetInt("VIDEO_WATCHED3", -1), 0);

    // The reloaded level is fresh and keeps the shared half.
    EXPECT_NE(fileText(level->savePath()), saved);
    EXPECT_EQ(level->logic().GetPlayerGold(), 777);
    // Money belongs to the level and returns to the configured starting sum, whereas gold is in
    // the shared half and survives.
    EXPECT_EQ(level->logic().GetPlayerMoney().toDouble(), GGlobal::config->money);
    EXPECT_EQ(h.currentScreen(), "MapState");
}

TEST_F(MenuOnLevel, AResetThatCannotBeWrittenDoesNotReloadTheOldProgressAsIfReset) {
    test::TempDir dir;
    test::writeFile(dir / "not-a-folder", "x");
    const std::filesystem::path kept = platform().dataDir();
    // The path runs through an ordinary file, so no folder can be made there, whatever rights the
    // test runs with.
    platform().setDataDir(dir / "not-a-folder");  // every write under it fails
    openMenu();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(h.tap("MenuWindow/ButtonResetProgress"));
    // Put back before the checks, so that the rest of the test and the teardown work with a usable
    // folder again.
    platform().setDataDir(kept);
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(resets, 0);
    EXPECT_TRUE(log().contains(LogLevel::Error, "progress reset not written"));
    // The failed reset also starts the count over, as the first caption shows, so a further
    // attempt begins from the first warning.
    EXPECT_EQ(resetCaption(), Localization::Localize("Menu.ResetProgress"));
}

// The mails, exactly as the opener receives them.
struct MenuMail : MenuTest {
    // Lives as long as the test, so the support address is set before any test body opens the
    // menu.
    PublishedLinks links;
    MenuMail() {
        DeviceIdentity d;
        // A fixed id makes the mails predictable: the subject carries its first five characters,
        // "9f8e7", and the body the whole of it.
        d.installId = "9f8e7d6c5b4a39281706f5e4d3c2b1a0";
        d.operatingSystem = "Linux 6.1.0";
        platform().setDevice(d);
    }
};

// Written out already encoded instead of being passed through MenuState::escape, so a mistake in
// the escaping cannot hide in the expected text too. It begins with five line breaks, and the log
// line is added by the test that has a log id.
constexpr const char* kBodyDetails =
    "%0A%0A%0A%0A%0APlease%20leave%20the%20following%20information%20intact%20as%20it%20helps%20us%20"
    "diagnose%20your%20issue%0A-%20-%20-%20-%20-%20-%20-%20-%20-%20-%20-%20-%20-%20-%20-%0A%20version%3A%20"
    "test%0A%20device_name%3A%20PC%0A%20device_model%3A%20desktop%0A%20device_os%3A%20Linux%206.1.0%0A%20"
    "device_id%3A%209f8e7d6c5b4a39281706f5e4d3c2b1a0%0A";

TEST_F(MenuMail, TheSupportMailWaitsForTheUploadAndCarriesItsLogId) {
    MenuHooks::UploadDone pending;
    // Keeps the callback without calling it, so the test decides when the upload ends and can look
    // at the menu while it is still running.
    MenuHooks::current().sendSaveAndLog = [&](MenuHooks::UploadDone done) { pending = std::move(done); };
    openMenu();
    ASSERT_TRUE(h.tap("MenuWindow/ButtonSupport"));
    ASSERT_TRUE(pending);
    // The button is off while the upload runs, so a second tap cannot start another one, and no
    // mail opens before the log id is known.
    EXPECT_FALSE(interactable(menuWindow().buttonSupport));
    EXPECT_TRUE(opened().empty());

    pending(true, "L-2047");
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(opened()[0],
              std::string("mailto:support@colony.test?subject=Varnholt%20-%20support%20request%20-%20"
                          "9f8e7&body=%5BPlease%20describe%20what%20happened%20here%5D%0A") +
                  kBodyDetails + "%20log%3A%20L-2047%0A");
    EXPECT_TRUE(interactable(menuWindow().buttonSupport));
}

TEST_F(MenuMail, AnUploadEndingAfterTheWindowWentStillOpensTheMailAndTouchesNothing) {
    MenuHooks::UploadDone pending;
    MenuHooks::current().sendSaveAndLog = [&](MenuHooks::UploadDone done) { pending = std::move(done); };
    openMenu();
    ASSERT_TRUE(h.tap("MenuWindow/ButtonSupport"));
    // Takes the window away while the upload is pending. From here menu points at a destroyed
    // object, so this test must not call menuWindow() again.
    h.engine.scene().destroyNow(&menu->gameObject());
    ASSERT_TRUE(pending);
    pending(true, "error");
    ASSERT_EQ(opened().size(), 1u);
    // The text given by the upload goes into the log line unchanged, even when it is the word
    // "error" and not an id.
    EXPECT_TRUE(opened()[0].ends_with("%20log%3A%20error%0A"));
}

TEST_F(MenuMail, AFailureWhileComposingKeepsTheSupportButtonOffUntilTheNextEntry) {
    // The system refuses in the worst way: it throws.
    struct ThrowingOpener : AddressOpener {
        bool launch(const std::string&) override { throw std::runtime_error("no mail client"); }
    };
    // This replaces the recording opener, so opened() cannot be used in this test: its cast to the
    // recording type would throw.
    platform().setOpener(std::make_shared<ThrowingOpener>());
    openMenu();
    ASSERT_TRUE(h.tap("MenuWindow/ButtonSupport"));
    EXPECT_TRUE(log().contains(LogLevel::Error, "no mail client"));
    EXPECT_FALSE(interactable(menuWindow().buttonSupport));
    ASSERT_TRUE(h.tap("MenuWindow/ButtonClose"));
    // A new entry turns the button on again, so one failure does not take support away for the
    // rest of the session.
    openMenu();
    EXPECT_TRUE(interactable(menuWindow().buttonSupport));
}

TEST_F(MenuMail, OnlyAPlainSupportAddressIsUsed) {
    struct Case {
        const char* address;
        bool plain;
    };
    // A plain address has exactly one @ with text on both sides, and none of the characters that
    // mean something in a mailto link, such as ?, &, #, % or white space. With "?cc=" in it, the
    // link would gain a second recipient. Only the form is judged, which is why addresses on the
    // example domain count as plain here.
    const Case cases[] = {
        {"support@example.org", true},
        {"help.desk-2@mail.example.org", true},
        {"support@example.org?cc=boss@example.org", false},
        {"support@example.org&bcc=x@y.z", false},
        {"support@example.org#x", false},
        {"support%40example.org", false},
        {"support @example.org", false},
        {"support@example.org\nBcc: x@y.z", false},
        {"support", false},
        {"@example.org", false},
        {"support@", false},
        {"a@b@example.org", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(MenuState::isPlainMailAddress(c.address), c.plain);
    }

    // A configured address with a header of its own opens nothing.
    links.config().supportEmail = "support@colony.test?cc=boss@colony.test";
    openMenu();
    ASSERT_TRUE(h.tap("MenuWindow/ButtonSupport"));
    EXPECT_TRUE(opened().empty());
    EXPECT_TRUE(log().contains(LogLevel::Warning, "not a plain mail address"));
    // Nothing went wrong on the player's side: the button works again.
    EXPECT_TRUE(interactable(menuWindow().buttonSupport));
}

TEST(MenuEscape, SubjectAndBodyArePercentEncodedAsUtf8WithSpacesAsPercent20) {
    // A space must become %20, because a mail program may show a plus sign as it stands. A real
    // plus, & or ? is encoded as well, or it could be taken for part of the link: "b+c&d" becomes
    // "b%2Bc%26d".
    EXPECT_EQ(MenuState::escape("a b+c&d=e?f#g%h"), "a%20b%2Bc%26d%3De%3Ff%23g%25h");
    EXPECT_EQ(MenuState::escape("Az09*-._"), "Az09*-._");
    // Characters beyond ASCII are encoded byte by byte, so the first one, three bytes in UTF-8,
    // gives three groups and the last one gives two. The line break between them becomes %0A.
    EXPECT_EQ(MenuState::escape("\xE2\x98\x85\n\xD0\xAF"), "%E2%98%85%0A%D0%AF");
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

// A full reload after a change of language builds every window before the start-up sets the new
// language: on its next entry the menu shows every text of it in the language now set.
TEST_F(MenuTest, EveryTextFollowsTheLanguageSetAfterTheWindowWasBuilt) {
    // The fixture has already built the windows, so only the menu's next entry can bring the new
    // language into them.
    Localization::setLanguage("ru");
    openMenu();
    MenuWindow& w = menuWindow();
    auto label = [](Handle<SimpleButton2>& b) { return b->Text.front()->text(); };
    // Reports a missing object and returns an empty text, so the remaining captions are still
    // checked. An ASSERT would not compile here, since it returns without a value.
    auto named = [&](std::string_view name) {
        GameObject* o = w.gameObject().findDeep(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->getComponent<UiText>()->text() : std::string();
    };
    struct Case {
        std::string shown;
        const char* key;
    };
    const Case cases[] = {
        {w.dialog->TextTitle->text(), "Menu.Title"},
        {named("SoundButtonText"), "Menu.Sound"},
        {named("MusicButtonText"), "Menu.Music"},
        {named("VibrationButtonText"), "Menu.Vibration"},
        {named("LanguageCaption"), "Menu.Language"},
        {w.languageText->text(), "Menu.Lang.ru"},
        {label(w.buttonRateGame), "Menu.RateGame"},
        {label(w.buttonSupport), "Menu.Support"},
        {label(w.buttonPrivacyPolicy), "Menu.PrivacyPolicy"},
        {label(w.discord), "Menu.Community"},
        {label(w.buttonMusicBy), "Menu.MusicBy"},
        {label(w.buttonResetProgress), "Menu.ResetProgress"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shown, Localization::Localize(c.key)) << c.key;
        // A language's own name is the same in every language.
        if (std::string_view(c.key) != "Menu.Lang.ru") {
            // Without this, a text left over from the build would pass wherever the Russian entry
            // reads the same as the English one, for instance when it was never translated.
            EXPECT_NE(c.shown, Localization::Localize(c.key, "en")) << c.key << " reads as in English";
        }
    }
    // The language is shared by the whole process, so a later test would otherwise start in
    // Russian. The checks above are all EXPECTs, so a failed one does not skip this line.
    Localization::setLanguage("en");
}

}  // namespace
}  // namespace vh
