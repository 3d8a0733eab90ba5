// The parts of a batch that need no run of the program: output names, the
// worker count, the pixel budget and the picture size read from a header.
#include "tools/glintra-render/render_batch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/png_fixtures.h"
#include "tools/glintra-render/path_claims.h"
#include "tools/glintra-render/pixel_budget.h"
#include "tools/glintra-render/render_file.h"
#include "tools/glintra-render/run_plan.h"

namespace glintra::render {
namespace {

TEST(BatchPlan, OutputPathKeepsTheFileNameWithTheSuffixBeforeItsExtension) {
    const struct {
        std::string input, suffix, output;
    } cases[] = {
        {"face.png", "", "out/face.png"},
        {"shots/round/face.png", "", "out/face.png"},
        {"face.png", "-dawn", "out/face-dawn.png"},
        {"dial.PNG", "_x", "out/dial_x.PNG"},
        {"plain", "-1", "out/plain-1"},
        {"two.dots.png", "-s", "out/two.dots-s.png"},
        {".hidden", "-s", "out/.hidden-s"},
        {"fénix/zifferblatt-ä.png", "-ü", "out/zifferblatt-ä-ü.png"},
        {"shots/", "", ""},
        {"..", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BatchOutputPath(c.input, "out", c.suffix), c.output)
            << c.input << " " << c.suffix;
}

TEST(BatchPlan, PlanGivesEachOutputToTheFirstInputNamingIt) {
    RenderOptions options;
    options.outDir = "out";
    options.inputs = {"a/face.png", "b/face.png", "a/dial.png", "c/face.png", "dir/"};
    const std::vector<BatchItem> plan = PlanBatch(options);
    ASSERT_EQ(plan.size(), 5u);
    EXPECT_EQ(plan[0].error, "");
    EXPECT_EQ(plan[1].error,
              "b/face.png: its output out/face.png is already a/face.png's "
              "(rename one, or use another --out-dir or --suffix)");
    EXPECT_EQ(plan[2].error, "");
    EXPECT_EQ(plan[2].output, "out/dial.png");
    EXPECT_NE(plan[3].error.find("already a/face.png's"), std::string::npos);
    EXPECT_EQ(plan[4].error, "dir/: names no file");
}

TEST(BatchPlan, ClaimsKnowAFileByItsNameAndByItsIdentity) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("glintra-claims-" + std::to_string(std::random_device{}()));
    fs::create_directories(root / "in");
    fs::create_directories(root / "out");
    for (const char* name : {"in/face.png", "in/other.png"}) std::ofstream(root / name) << name;
    fs::create_hard_link(root / "in/face.png", root / "out/hard.png");
    std::ofstream(root / "out/kept.png") << "kept";
    fs::create_hard_link(root / "out/kept.png", root / "out/kept-too.png");
    fs::create_symlink(root / "in", root / "via");
    fs::create_symlink("face.png", root / "in/link.png");
    fs::create_symlink("new.png", root / "out/dangling.png");
    const std::string r = root.string() + "/";
    using Kind = PathClaims::ClashKind;
    const struct {
        std::string path;
        Kind kind;
        std::string other;
    } cases[] = {
        {r + "out/face.png", Kind::None, ""},
        {r + "in/face.png", Kind::Input, r + "in/face.png"},
        {r + "out/../in/face.png", Kind::Input, r + "in/face.png"},  // the same name
        {r + "via/other.png", Kind::Input, r + "in/other.png"},      // through a linked folder
        {r + "in/link.png", Kind::Input, r + "in/face.png"},         // a link to an input
        {r + "out/hard.png", Kind::Input, r + "in/face.png"},        // a hard link
        {r + "out/face.png", Kind::Output, "first"},                 // claimed above
        {r + "out/./face.png", Kind::Output, "first"},
        {r + "out/new.png", Kind::None, ""},
        {r + "out/dangling.png", Kind::Output, "first"},  // it would make out/new.png
        {r + "out/kept.png", Kind::None, ""},
        {r + "out/kept-too.png", Kind::Output, "first"},  // the same file
        {"-", Kind::None, ""},
        {"-", Kind::None, ""},
    };
    PathClaims claims;
    claims.AddInput(r + "in/face.png");
    claims.AddInput(r + "in/other.png");
    claims.AddInput(r + "in/missing.png");
    for (const auto& c : cases) {
        const PathClaims::Clash clash = claims.Claim(c.path, "first");
        EXPECT_EQ(clash.kind, c.kind) << c.path;
        EXPECT_EQ(clash.other, c.other) << c.path;
    }
    EXPECT_EQ(claims.Claim(r + "in/missing.png", "x").kind, Kind::Input);  // by name alone
    fs::remove_all(root);
}

TEST(BatchPlan, WorkerCountIsTheJobsAskedForButNoMoreThanInputs) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(WorkerCount(3, 10), 3);
    EXPECT_EQ(WorkerCount(8, 2), 2);
    EXPECT_EQ(WorkerCount(0, 1000), int(std::min<unsigned>(cores, 1000)));
    EXPECT_EQ(WorkerCount(0, 1), 1);
    EXPECT_EQ(WorkerCount(4, 0), 1);
}

TEST(BatchPlan, PicturePixelsComeFromTheHeaderAndTheKind) {
    using namespace fixtures;
    const Bytes face = MakePng(454, 390, 8, 2, std::vector<Bytes>(390, Bytes(454 * 3, 0)));
    const std::int64_t pixels = 454 * 390;
    EXPECT_EQ(PicturePixels(face, {OutputKind::Viewer, false}), pixels);
    EXPECT_EQ(PicturePixels(face, {OutputKind::Clip, true}), 2 * pixels);
    EXPECT_EQ(PicturePixels(face, {OutputKind::Sheet, false}), 8 * pixels);
    EXPECT_EQ(PicturePixels(face, {OutputKind::Sheet, true}), 9 * pixels);
    // The 24 bytes read before the share is taken are enough.
    const Bytes header(face.begin(), face.begin() + 24);
    EXPECT_EQ(PicturePixels(header, {}), pixels);
    EXPECT_EQ(ShareOfPicture(header, {}, 4000), pixels + 1000);  // a file byte is a quarter
    EXPECT_EQ(PicturePixels(Bytes(face.begin(), face.begin() + 23), {}), 0);  // cut header
    EXPECT_EQ(PicturePixels(Bytes(100, 0), {}), 0);                           // not a PNG
    const Bytes huge = MakePng(9000, 1, 8, 0, {Bytes(9000, 0)});
    EXPECT_EQ(PicturePixels(huge, {}), 0);  // refused by the decoder before anything is made
}

TEST(BatchPlan, BudgetSharesWaitForRoomAndALargeOneForSolitude) {
    PixelBudget budget(100);
    {
        const PixelBudget::Share big(budget, 1000);  // larger than the whole: runs alone
    }
    std::vector<int> order;
    std::mutex mutex;
    {
        auto held = std::make_unique<PixelBudget::Share>(budget, 70);
        std::thread waiter([&] {
            const PixelBudget::Share second(budget, 70);  // waits: 70 + 70 > 100
            const std::lock_guard<std::mutex> lock(mutex);
            order.push_back(2);
        });
        const PixelBudget::Share small(budget, 30);  // fits beside the first
        {
            const std::lock_guard<std::mutex> lock(mutex);
            order.push_back(1);
        }
        held.reset();
        waiter.join();
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// A share resized in place: it grows when there is room, never past the
// whole, and not while another share waits, which goes first.
TEST(BatchPlan, AShareGrowsOnlyIntoRoomNobodyWaitsFor) {
    PixelBudget budget(100);
    auto kept = std::make_unique<PixelBudget::Share>(budget, 60);
    const auto other = std::make_unique<PixelBudget::Share>(budget, 30);
    EXPECT_TRUE(kept->TryResize(70));
    EXPECT_FALSE(kept->TryResize(71));  // 71 + 30 > 100
    EXPECT_EQ(kept->Pixels(), 70);
    EXPECT_TRUE(kept->TryResize(20));
    EXPECT_TRUE(kept->TryResize(70));
    bool waited = false;
    std::thread waiter([&] {
        const PixelBudget::Share third(budget, 40);  // waits: 70 + 30 + 40 > 100
        waited = true;
    });
    // Even the same size is refused once the third waits (the deadline only
    // keeps a broken budget from hanging the test).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (kept->TryResize(70) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_FALSE(kept->TryResize(70)) << "a share that waits does not go first";
    kept.reset();
    waiter.join();
    EXPECT_TRUE(waited);
}

// A worker's buffers stay for a picture that needs at least half of their
// share, inside that share; a much smaller picture gets fresh ones, and none
// outlives the share it stood for.
TEST(BatchPlan, AWorkerKeepsItsBuffersWhileItsShareCanStandForThem) {
    PixelBudget budget(100);
    {
        WorkerMemory memory(budget, WorkerMemory::kKeep);
        memory.Take(60).bytes = {1, 2, 3};
        EXPECT_EQ(memory.Take(30).bytes, (std::vector<std::uint8_t>{1, 2, 3}));
        EXPECT_EQ(memory.Take(90).bytes, (std::vector<std::uint8_t>{1, 2, 3}));
        EXPECT_EQ(budget.PeaksSoFar().held, 90);  // the share grew with the picture
        EXPECT_EQ(memory.Take(20).bytes, std::vector<std::uint8_t>{});
        memory.Take(20).bytes = {4};
        EXPECT_EQ(memory.Take(500).bytes, (std::vector<std::uint8_t>{4}));  // the whole budget
        // Room for another share only once the memory is given back.
        memory.Release();
        const PixelBudget::Share all(budget, 100);
    }
    {
        WorkerMemory once(budget, WorkerMemory::kOnePicture);
        once.Take(60).bytes = {1};
        EXPECT_FALSE(once.KeepsBuffers());
    }
    const PixelBudget::Peaks peaks = budget.PeaksSoFar();
    EXPECT_EQ(peaks.held, 100);
    EXPECT_EQ(peaks.heldBeyondShares, 0);
}

}  // namespace
}  // namespace glintra::render
