// Tests of the loop's redraw requests: what a handler's request leaves when
// another one is already pending in the same iteration.
#include "viewer/loop_state.h"

#include <gtest/gtest.h>

namespace glintra {
namespace {

TEST(LoopStateRequest, APendingFirstFrameOrPanelCloseIsNeverWeakened) {
    struct Case {
        std::int64_t pending, asked, left;
    };
    const Case cases[] = {
        {kRedrawNone, kRedrawRender, kRedrawRender},
        {kRedrawNone, kRedrawClosePanel, kRedrawClosePanel},
        {kRedrawRender, kRedrawClosePanel, kRedrawClosePanel},
        {kRedrawRender, kRedrawRender, kRedrawRender},
        {kRedrawClosePanel, kRedrawRender, kRedrawClosePanel},
        {kRedrawClosePanel, kRedrawClosePanel, kRedrawClosePanel},
        {kRedrawFirstFrame, kRedrawRender, kRedrawFirstFrame},
        {kRedrawFirstFrame, kRedrawClosePanel, kRedrawFirstFrame},
    };
    for (const Case& c : cases) {
        LoopState loop;
        loop.redrawRequest = c.pending;
        loop.Request(c.asked);
        EXPECT_EQ(loop.redrawRequest, c.left) << c.pending << " then " << c.asked;
    }
}

}  // namespace
}  // namespace glintra
