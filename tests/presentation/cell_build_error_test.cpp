// The build error flash takes itself away when its animation raises its first event.
#include <gtest/gtest.h>

#include "engine/templates.h"
#include "platform/log.h"
#include "presentation/animation_receivers.h"
#include "presentation/cell_build_error.h"
#include "presentation/global.h"
#include "view_fixture.h"

namespace vh::presentation {
namespace {

struct CellBuildErrorTest : test::ViewFixture {
    LogCapture log;
};

TEST_F(CellBuildErrorTest, TheFlashRemovesItselfAtItsAnimationsFirstEvent) {
    GameObject* flash =
        views.engine.templates().instantiateAt(scene, Global::instance()->CellBuildErrorPrefab, {2, 3, 0});
    ASSERT_NE(flash, nullptr);
    auto* error = flash->getComponent<CellBuildError>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Event, flash->getComponent<AnimatorEvent>());
    const ObjectHandle h = flash;
    frames(25);  // 0.5 s: still showing
    EXPECT_TRUE(h);
    frames(10);
    EXPECT_TRUE(h.isNone());
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace
}  // namespace vh::presentation
