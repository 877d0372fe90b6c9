// Component callbacks, templates, destroy timing and handles after destruction.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine_fixture.h"
#include "platform/log.h"

namespace vh {
namespace {

using test::EngineFixture;
using test::Recorder;
using test::Trace;

TEST_F(EngineFixture, CallbacksFollowTheObjectsLife) {
    Trace& t = trace;
    GameObject* o = scene.create("o");
    o->addComponent<Recorder>(t, "r");
    // Adding the component creates and enables it at once, while the start waits for the first
    // frame.
    EXPECT_EQ(t, (Trace{"r:create", "r:enable"}));

    t.clear();
    frames(2);
    EXPECT_EQ(t, (Trace{"r:start", "r:update", "r:late", "r:update", "r:late"}));

    t.clear();
    // The inactive frame in between adds nothing to the trace, and becoming active again does not
    // start the component a second time.
    o->setActive(false);
    frame();
    o->setActive(true);
    EXPECT_EQ(t, (Trace{"r:disable", "r:enable"}));

    t.clear();
    // Only marks the object: the trace stays empty, and the coming frame still updates it before
    // disabling and destroying it.
    scene.destroy(o);
    EXPECT_TRUE(t.empty());
    frame();
    EXPECT_EQ(t, (Trace{"r:update", "r:late", "r:disable", "r:destroy"}));
}

// The update stages pass over a component whose type does not take that stage; a type that takes
// one of them still gets it every frame, in the components' order, also after a pause.
TEST_F(EngineFixture, EachComponentGetsTheUpdateStagesItsTypeTakes) {
    struct UpdateOnly : Component {
        explicit UpdateOnly(Trace& t) : t_(t) {}
        void onStart() override { t_.push_back("u:start"); }
        void onUpdate(float) override { t_.push_back("u:update"); }
        Trace& t_;
    };
    struct LateOnly : Component {
        explicit LateOnly(Trace& t) : t_(t) {}
        void onLateUpdate(float) override { t_.push_back("l:late"); }
        Trace& t_;
    };
    Trace& t = trace;
    GameObject* o = scene.create("o");
    // Added before the other one, yet its entry comes later in each frame: all updates are done
    // before the late updates begin.
    o->addComponent<LateOnly>(t);
    o->addComponent<UpdateOnly>(t);
    // A plain component takes none of the stages; it is here so that the frame has something to
    // pass over.
    scene.create("bare")->addComponent<Component>();
    frames(2);
    EXPECT_EQ(t, (Trace{"u:start", "u:update", "l:late", "u:update", "l:late"}));

    t.clear();
    o->setActive(false);
    frame();
    o->setActive(true);
    frame();
    // One frame's worth of entries for two frames: the inactive one gives none, and the next gives
    // each component its stage again without a second start.
    EXPECT_EQ(t, (Trace{"u:update", "l:late"}));
}

TEST_F(EngineFixture, EnableFollowsTheParentsAndTheComponentsOwnFlag) {
    Trace& t = trace;
    GameObject* parent = scene.create("p");
    GameObject* child = scene.create("c", parent);
    Recorder* r = child->addComponent<Recorder>(t, "c");
    t.clear();

    // Only a change of the effective state is reported. The parent going off disables the child;
    // the child's own flag then changes nothing, but it keeps the child off when the parent comes
    // back.
    parent->setActive(false);
    child->setActive(false);  // no change below an inactive parent: nothing to tell
    parent->setActive(true);  // still inactive itself
    EXPECT_EQ(t, (Trace{"c:disable"}));
    EXPECT_FALSE(child->activeInHierarchy());

    t.clear();
    child->setActive(true);
    // Switched off before its first frame, so the start is still owed. It comes in the first frame
    // in which the component is enabled, directly before the update.
    r->setEnabled(false);
    frame();
    r->setEnabled(true);
    frame();
    EXPECT_EQ(t, (Trace{"c:enable", "c:disable", "c:enable", "c:start", "c:update", "c:late"}));

    // Moving under an inactive parent disables; moving back enables.
    t.clear();
    GameObject* off = scene.create("off");
    off->setActive(false);
    child->setParent(off);
    child->setParent(parent);
    EXPECT_EQ(t, (Trace{"c:disable", "c:enable"}));
}

TEST_F(EngineFixture, ATemplatesComponentsAreCreatedAfterTheWholeTemplateExists) {
    struct NeedsIcon : Component {
        bool sawIcon = false;
        // Looks for the icon at the moment of creation and keeps the answer, so the test can tell
        // afterwards how much of the tree existed then.
        void onCreate() override { sawIcon = gameObject().findDeep("icon") != nullptr; }
    };
    engine.templates().add("panel", [](GameObject& root) {
        root.addComponent<NeedsIcon>();
        // The icon comes after the component, and still exists when onCreate runs.
        root.scene().create("icon", root.scene().create("frame", &root));
    });

    GameObject* panel = engine.templates().instantiate(scene, "panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->name(), "panel");
    EXPECT_TRUE(panel->getComponent<NeedsIcon>()->sawIcon);

    // Outside a template onCreate runs at once, before anything else is added.
    GameObject* bare = scene.create("bare");
    EXPECT_FALSE(bare->addComponent<NeedsIcon>()->sawIcon);

    LogCapture log;
    // An unknown name gives null and a name already taken gives false; both report an error and
    // neither throws.
    EXPECT_EQ(engine.templates().instantiate(scene, "nothing"), nullptr);
    EXPECT_FALSE(engine.templates().add("panel", [](GameObject&) {}));
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"template not found: nothing",
                                                      "template panel not registered: the name is taken"}));

    engine.templates().add("broken", [](GameObject& root) {
        root.scene().create("part", &root);
        throw std::runtime_error("no art");
    });
    // The builder throws after it has made a child, so a root and a part exist at that point. The
    // count must return to this value, which means the half-built tree is removed and the
    // exception does not reach the caller.
    const size_t before = scene.objectCount();
    EXPECT_EQ(engine.templates().instantiate(scene, "broken"), nullptr);
    EXPECT_EQ(scene.objectCount(), before);
    // Searches the log instead of comparing it whole, because the two errors from before are still
    // in it.
    EXPECT_TRUE(log.contains(LogLevel::Error, "template broken failed: no art"));

    // The refused second registration has not harmed the first: "panel" can still be built.
    GameObject* placed = engine.templates().instantiateAt(scene, "panel", {5, 6, 7}, bare);
    EXPECT_EQ(placed->parent(), bare);
    EXPECT_EQ(placed->position(), (Vec3{5, 6, 7}));
}

struct DestroyCase {
    const char* name;
    bool immediate;
};

class DestroyTimingTest : public EngineFixture, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(DestroyTimingTest, HandlesReadAsNoneOnceTheObjectIsGone) {
    const bool immediate = GetParam().immediate;
    Trace& t = trace;
    GameObject* parent = scene.create("parent");
    GameObject* child = scene.create("child", parent);
    child->addComponent<Recorder>(t, "child");
    Recorder* pr = parent->addComponent<Recorder>(t, "parent");
    // Handles are taken while the objects live and are read after their end, where the raw
    // pointers must not be used.
    const ObjectHandle hp = parent, hc = child;
    const Handle<Recorder> hr = pr;
    frame();
    t.clear();

    if (immediate) {
        scene.destroyNow(parent);
    } else {
        scene.destroy(parent);
    }

    // One set of checks serves both cases: right after the call the handles are none if the
    // destruction was immediate and still valid if the object was just marked. A marked object can
    // also still be found by name.
    EXPECT_EQ(hp.isNone(), immediate);
    EXPECT_EQ(hc.isNone(), immediate);
    EXPECT_EQ(hr.isNone(), immediate);
    EXPECT_EQ(scene.find("child") == nullptr, immediate);
    // Reads through the raw pointer, so it is limited to the case in which the object still
    // exists.
    if (!immediate) {
        EXPECT_TRUE(parent->destroying());
    }

    frame();
    EXPECT_TRUE(hp.isNone());
    EXPECT_TRUE(hc.isNone());
    EXPECT_TRUE(hr.isNone());
    EXPECT_EQ(scene.objectCount(), 0u);
    // Disabled top down, destroyed bottom up; a marked object still runs its frame first.
    const Trace endings{"parent:disable", "child:disable", "child:destroy", "parent:destroy"};
    // The child's component was added first, so it is updated first; the hierarchy plays no part
    // in that order. After destroyNow the frame adds nothing, and the endings are the whole trace.
    Trace expected =
        immediate ? endings : Trace{"child:update", "parent:update", "child:late", "parent:late"};
    if (!immediate) expected.insert(expected.end(), endings.begin(), endings.end());
    EXPECT_EQ(t, expected);

    // A new object may take the old slot; the old handles stay none.
    GameObject* again = scene.create("again");
    // An old handle must not begin to refer to the newcomer, even if both use the same slot.
    EXPECT_TRUE(hp.isNone());
    EXPECT_EQ(ObjectHandle(again).get(), again);
}

INSTANTIATE_TEST_SUITE_P(Cases, DestroyTimingTest,
                         ::testing::Values(DestroyCase{"endOfFrame", false}, DestroyCase{"now", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each of these ends its own life from inside a callback and then still touches its members,
// which must stay valid until the end of the frame (the sanitizer build checks it).
struct SelfDestroyer : Component {
    // Written after the component has ended itself. If its memory were released at once, this
    // write would touch freed memory.
    int after = 0;
    bool immediate = true;
    void onUpdate(float) override {
        if (immediate) {
            scene().destroyNow(&gameObject());
        } else {
            // The other way to end: just the component goes and its object stays.
            gameObject().removeComponent(this);
        }
        ++after;
    }
};

TEST_F(EngineFixture, ObjectsAndComponentsMayEndThemselvesInTheirOwnCallback) {
    GameObject* a = scene.create("a");
    const Handle<SelfDestroyer> ha = a->addComponent<SelfDestroyer>();
    GameObject* b = scene.create("b");
    SelfDestroyer* bs = b->addComponent<SelfDestroyer>();
    bs->immediate = false;
    const Handle<SelfDestroyer> hb = bs;
    const ObjectHandle hbo = b;

    frame();

    EXPECT_TRUE(ha.isNone());
    EXPECT_TRUE(hb.isNone());
    // Object b has lost its component but lives on. The check stops the test on failure because
    // the next line goes through the handle.
    ASSERT_FALSE(hbo.isNone());
    EXPECT_EQ(hbo->getComponent<SelfDestroyer>(), nullptr);
    frame();  // nothing left to update
}

TEST_F(EngineFixture, DestroyingChildrenGoesLastChildFirst) {
    Trace& t = trace;
    GameObject* p = scene.create("p");
    for (const char* n : {"a", "b", "c"}) scene.create(n, p)->addComponent<Recorder>(t, n);
    t.clear();

    // The second argument asks for immediate destruction, so the trace is complete without a
    // frame. Each child is disabled and destroyed before the next one's turn, unlike a parent and
    // its child, which are both disabled before either is destroyed.
    scene.destroyChildren(p, true);

    EXPECT_EQ(t, (Trace{"c:disable", "c:destroy", "b:disable", "b:destroy", "a:disable", "a:destroy"}));
    EXPECT_EQ(p->childCount(), 0u);
}

TEST_F(EngineFixture, NothingCanBeAddedToAnObjectThatIsGoingAway) {
    struct Spawner : Component {
        // Tries to add a component and a child to its own object while that is being destroyed. If
        // they were accepted, the new component would be destroyed in turn and try the same again.
        void onDestroy() override {
            gameObject().addComponent<Spawner>();
            scene().create("orphan", &gameObject());
        }
    };
    LogCapture log;
    GameObject* o = scene.create("o");
    o->addComponent<Spawner>();

    scene.destroyNow(o);

    EXPECT_EQ(scene.objectCount(), 0u);
    // One error for each of the two refused calls, and no orphan left in the scene.
    EXPECT_EQ(log.count(LogLevel::Error), 2u);
    EXPECT_TRUE(log.contains(LogLevel::Error, "component not added: object o is destroyed"));
}

TEST_F(EngineFixture, AFailingComponentDoesNotCostTheOthersTheirFrame) {
    struct Faulty : Component {
        void onUpdate(float) override { throw std::runtime_error("bad state"); }
    };
    LogCapture log;
    // Created first, so its failure comes before the other component's turn in the frame.
    scene.create("broken")->addComponent<Faulty>();
    scene.create("fine")->addComponent<Recorder>(trace, "fine");
    trace.clear();

    frames(2);

    EXPECT_EQ(trace, (Trace{"fine:start", "fine:update", "fine:late", "fine:update", "fine:late"}));
    // Two frames give two identical errors: the failing component is neither removed nor switched
    // off, and it is called again in the next frame.
    EXPECT_EQ(log.errors(), (std::vector<std::string>(2, "component on broken failed: bad state")));
}

}  // namespace
}  // namespace vh
