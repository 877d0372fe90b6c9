/*
 * Adds the game's own behaviour to the toolkit's scene fade, blocking overlay and error dialog,
 * and builds the update dialog. The components among them publish themselves through a static
 * handle in onCreate, and the static Show calls look the live object up there each time. A failed
 * write reported by SaveStore opens the error dialog through a callback installed with it, and OK
 * in that dialog leads back to a save through MapLogic. The scene fade is made on demand instead,
 * from whatever ViewServices is current.
 */
#include "screens/overlays.h"

#include "data/localization.h"
#include "platform/destroy_list.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "presentation/art_names.h"
#include "presentation/sound_port.h"
#include "presentation/view_services.h"
#include "simulation/map_logic.h"
#include "simulation/save/save_store.h"
#include "ui/button.h"
#include "ui/find.h"

namespace vh {

// --- SceneTransition

SceneFade* SceneTransition::instance() {
    // The fader belongs to the scene and can go while this owner stays. An owner without one is
    // dropped here, so callers get either a usable fade or null.
    if (instance_ && !instance_->fader()) instance_.reset();
    return instance_.get();
}

void SceneTransition::prepare() {
    if (instance()) return;
    // With no current services nothing is created. instance() then stays null and both fades take
    // their short way.
    presentation::ViewServices* services = presentation::ViewServices::current();
    if (!services) return;
    instance_ = std::make_unique<SceneFade>(services->engine(), services->tweens());
}

void SceneTransition::fadeOut(std::function<void()> onDone) {
    prepare();
    SceneFade* fade = instance();
    if (!fade) {
        // Without a fade the callback still runs, at once, so whatever waits for the end of the
        // fade goes on.
        if (onDone) onDone();
        return;
    }
    // Start fully covered, whatever state the fader was left in, since a new or hidden one would
    // have nothing to uncover.
    fade->fader()->showNow();
    fade->fadeOut(std::move(onDone));
}

void SceneTransition::fadeIn(std::function<void()> onDone) {
    prepare();
    SceneFade* fade = instance();
    if (!fade) {
        if (onDone) onDone();
        return;
    }
    // The mirror of fadeOut: start from hidden, so that the screen is covered from alpha 0 and not
    // from a leftover value.
    fade->fader()->hideNow();
    fade->fadeIn(std::move(onDone));
}

// --- BlockingLoading

void BlockingLoading::onCreate() {
    instance_ = this;
    // The static handle outlives the component, so the destroy list gets a callback that empties
    // it.
    DestroyList::Register([] { instance_ = {}; });
    overlay_ = std::make_unique<BlockingOverlay>(*engine_, *tweens_);
}

void BlockingLoading::show() {
    // Shows are not counted: after three of them a single hide is enough.
    if (showing_) return;
    showing_ = true;
    Log::info("BlockingLoading show");
    if (overlay_) overlay_->show();
}

// The flag falls only once the fader reports the end of hiding, so showing() stays true while the
// overlay is still on its way out.
void BlockingLoading::hide() {
    if (!showing_) return;
    Log::info("BlockingLoading hide");
    OverlayFader* f = fader();
    if (!f) {
        // With no fader nobody would call back, so the flag is cleared directly.
        showing_ = false;
        return;
    }
    // The callback runs later and the component may be gone by then, hence a handle instead of
    // this.
    Handle<BlockingLoading> self = this;
    f->hide([self] {
        if (BlockingLoading* b = self.get()) b->showing_ = false;
    });
}

// --- the error dialog

void ErrorMessageWindow::show(std::string_view title, std::string_view text) {
    if (ErrorDialog* d = errorDialog.get()) d->Show(title, text);
}

void ErrorMessageWindow::hide() {
    if (ErrorDialog* d = errorDialog.get()) d->close();
}

bool ErrorMessageWindow::isShown() const {
    const ErrorDialog* d = errorDialog.get();
    return d && d->isShown();
}

// Hiding comes before saving, so that a failure reported during the save can open the dialog again
// without this call closing it.
void ErrorMessageWindow::OnCloseClick() {
    hide();
    if (MapLogic* logic = MapLogic::instance) {
        logic->saveGameNow();
    } else {
        Log::warning("no level to save");
    }
}

void ErrorMessageSimpleUI::onCreate() {
    instance_ = this;
    DestroyList::Register([] { instance_ = {}; });

    ErrorDialog* errorDialog = ErrorDialog::create(*engine_);
    GameObject& root = errorDialog->gameObject();
    root.setParent(&gameObject(), false);
    GameObject* panel = findPath(&root, "Panel");
    // The game's panel art in place of the toolkit's plain face.
    if (auto* face = panel->getComponent<Image>()) {
        face->setSprite(art::sprite("Sprites/ui/panel"), 96, 96);
        face->setType(ImageType::Sliced);
        // The sprite is given as 96 by 96; borders of 40 leave 96 - 40 - 40 = 16 in the middle to
        // stretch, and the corners keep their shape.
        face->setBorders({40, 40, 40, 40});
        face->setColor({255, 255, 255, 255});
    }
    auto* window = root.addComponent<ErrorMessageWindow>();
    window->errorDialog = errorDialog;
    window_ = window;
    if (GameObject* text = findPath(&root, "Panel/Text"))
        window->descriptionText = text->getComponent<UiText>();

    // The toolkit's panel has OK only; the window adds the close button every dialog has.
    auto* dialog = panel->addComponent<BaseDialog>();
    if (GameObject* title = findPath(&root, "Panel/Title")) dialog->TextTitle = title->getComponent<UiText>();
    dialog->BackgroundImage = panel->getComponent<Image>();
    GameObject* close = engine_->scene().create("ButtonClose", panel);
    rectOf(*close).place({1.0f, 1.0f}, {100, 100}, {-30, -30});
    close->addComponent<Image>(engine_->sprites())->setSprite(art::sprite("Sprites/ui/button"), 96, 96);
    window_builder::label(*engine_, close, "Text", "X", 52, {0.5f, 0.5f}, {100, 100});
    Button* closeButton = close->addComponent<Button>();
    dialog->ButtonClose = closeButton;
    window->dialog = dialog;

    window->hide();
    Handle<ErrorMessageWindow> w = window;
    // The window belongs to no screen state (init gets null), so closing it must not pop one. The
    // listener below plays the sound and hides it.
    window->closePopsScreen = false;
    window->init(nullptr, [w, closeButton] {
        closeButton->addListener([w] {
            if (presentation::ViewServices* s = presentation::ViewServices::current()) {
                s->sound().play2d(BaseWindow::kCloseSound);
            }
            // The close button only hides the window; saving again is left to OK.
            if (ErrorMessageWindow* win = w.get()) win->hide();
        });
    });
    // OK wears the game's green button (its button tints the plain face white).
    if (GameObject* okObject = findPath(&root, "Panel/OkButton")) {
        if (auto* face = okObject->getComponent<Image>())
            face->setSprite(art::sprite("Sprites/ui/button_green"), 320, 128);
    }
    // OK (the dialog's own button closes it first) saves at once.
    if (Button* ok = errorDialog->okButton()) {
        ok->addListener([w] {
            if (ErrorMessageWindow* win = w.get()) win->OnCloseClick();
        });
    }

    // Captures nothing: the static Show finds the instance at the time of the failure, so no
    // pointer to this component is kept in SaveStore.
    SaveStore::onWriteFailed = [](const std::string& reason) {
        Log::warning("save failed: " + reason);
        Show(Localization::Localize("Error.Title"), Localization::Localize("Error.DiskFull"));
    };
}

void ErrorMessageSimpleUI::onDestroy() {
    // Only the current instance cleans up. If a successor has already registered itself, the older
    // one leaves its handle and callback in place.
    if (instance_.get() == this) {
        instance_ = {};
        SaveStore::onWriteFailed = nullptr;
    }
}

// May be called at any time: without a live window the text goes to the log and nothing opens.
void ErrorMessageSimpleUI::Show(std::string_view title, std::string_view text) {
    ErrorMessageSimpleUI* ui = instance();
    ErrorMessageWindow* window = ui ? ui->window() : nullptr;
    if (!window) {
        Log::warning("no error dialog for: " + std::string(text));
        return;
    }
    window->show(title, text);
}

// --- the update dialog

std::string UpdateGameWindow::storeAddress() {
    // Used by the update button and by the rating screen, so both lead to the same page.
    return "https://play.google.com/store/apps/details?id=" + platform().app().identifier;
}

// Builds the dialog once, on a canvas of its own in the dialogs sorting layer, and leaves it
// inactive. Show and the close button then only switch the root on and off.
void UpdateGameSimpleUI::onCreate() {
    instance_ = this;
    DestroyList::Register([] { instance_ = {}; });

    Engine& engine = *engine_;
    GameObject* root = engine.scene().create("UpdateGameWindow", &gameObject());
    auto* canvas = root->addComponent<Canvas>(engine.uiCamera());
    canvas->setSortingLayer("dialogs");
    window_builder::DialogParts parts = window_builder::dialog(engine, root, "Dialog", {860, 640});
    parts.dialog->TextTitle->setText(Localization::Localize("UpdateGame.Title"));
    // Light on the dark panel, as the other dialogs of that panel have it.
    parts.dialog->TextTitle->setColor({255, 255, 255, 255});
    window_builder::label(engine, parts.panel, "Description", Localization::Localize("UpdateGame.Text"), 42,
                          {0.5f, 0.55f}, {760, 240})
        ->setWrap(true);
    SimpleButton2* update =
        window_builder::button(engine, parts.panel, "ButtonUpdate", presentation::ButtonColorType::Green,
                               Localization::Localize("UpdateGame.Button"), {0.5f, 0.16f}, {420, 140});

    auto* window = root->addComponent<UpdateGameWindow>();
    window->dialog = parts.dialog;
    window->ButtonUpdate = update;
    window_ = window;
    root->setActive(false);
    window->closePopsScreen = false;
    Button* close = parts.dialog->ButtonClose.get();
    window->init(nullptr, [update, close, root] {
        // Opening the store page leaves the dialog up; only the close button hides it.
        update->addClickListener([] {
            Log::info("updategame click");
            platform().opener().open(UpdateGameWindow::storeAddress());
        });
        close->addListener([root] {
            if (presentation::ViewServices* s = presentation::ViewServices::current()) {
                s->sound().play2d(BaseWindow::kCloseSound);
            }
            root->setActive(false);
        });
    });
}

void UpdateGameSimpleUI::Show() {
    UpdateGameSimpleUI* ui = instance();
    // Without the component or its window the request is dropped silently.
    if (!ui || !ui->window()) return;
    ui->window()->gameObject().setActive(true);
}

}  // namespace vh
