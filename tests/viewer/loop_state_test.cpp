// Tests of the loop's redraw requests: what a handler's request leaves when
// another one is already pending in the same iteration.
#include "viewer/loop_state.h"

#include <gtest/gtest.h>

namespace glintra {
namespace {

TEST(LoopStateRequest, APendingFirstFrameOrPanelCloseIsNeverWeakened) {
    struct Case {
        Redraw pending, asked, left;
    };
    const Case cases[] = {
        {Redraw::None, Redraw::Render, Redraw::Render},
        {Redraw::None, Redraw::ClosePanel, Redraw::ClosePanel},
        {Redraw::Render, Redraw::ClosePanel, Redraw::ClosePanel},
        {Redraw::Render, Redraw::Render, Redraw::Render},
        {Redraw::ClosePanel, Redraw::Render, Redraw::ClosePanel},
        {Redraw::ClosePanel, Redraw::ClosePanel, Redraw::ClosePanel},
        {Redraw::FirstFrame, Redraw::Render, Redraw::FirstFrame},
        {Redraw::FirstFrame, Redraw::ClosePanel, Redraw::FirstFrame},
    };
    for (const Case& c : cases) {
        LoopState loop;
        loop.redrawRequest = c.pending;
        loop.Request(c.asked);
        EXPECT_EQ(loop.redrawRequest, c.left) << int(c.pending) << " then " << int(c.asked);
    }
}

}  // namespace
}  // namespace glintra
