// GIF pictures: the host's busy animation from its executable's resources, frames composed with
// their disposal and transparency, animation on the manual clock with its loop rules and speed,
// renderers, and damaged data.
#include <gtest/gtest.h>

#include "host_folder.h"
#include "picture_files.h"
#include "vcl/forms.h"
#include "vcl/gifimg.h"
#include "vcl/streams.h"
#include "win/clock.h"
#include "win/resources.h"

namespace {

using namespace pictures;

TOwned<TMemoryStream> StreamOf(const std::string& bytes)
{
    TOwned<TMemoryStream> s(New<TMemoryStream>());
    if (!bytes.empty())
        s->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    s->SetPosition(0);
    return s;
}

const std::vector<GifColorType> kMap = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// Three 2x2 frames of one colour each (red, green, blue), 100 ms apart.
GifSpec ThreeFrames(int loopCount)
{
    GifSpec g;
    g.width = 2;
    g.height = 2;
    g.globalMap = kMap;
    g.loopCount = loopCount;
    for (std::uint8_t c : {1, 2, 3}) {
        GifFrameSpec f;
        f.width = f.height = 2;
        f.pixels.assign(4, c);
        f.delayCs = 10 * c;
        g.frames.push_back(f);
    }
    return g;
}

class GifTest : public ::testing::Test {
protected:
    void SetUp() override { clock = win::UseManualClock(); }
    void TearDown() override
    {
        Application->ProcessMessages();
        win::SetClock(nullptr);
    }
    // Lets `ms` pass and handles what became due.
    void Pass(std::uint64_t ms)
    {
        clock->Advance(ms);
        Application->ProcessMessages();
    }
    TOwned<TGIFImage> Load(const std::string& bytes)
    {
        TOwned<TGIFImage> gif(New<TGIFImage>());
        auto s = StreamOf(bytes);
        gif->LoadFromStream(s.get());
        return gif;
    }
    std::shared_ptr<win::ManualClock> clock;
};

TEST_F(GifTest, TheHostsBusyAnimationComesFromItsExecutableWithFourFrames)
{
    kyvtest::HostFolder host({"StartKYV.exe"});
    TOwned<TResourceStream> resource(New<TResourceStream>(nullptr, "THE_GIF", RT_RCDATA));
    TOwned<TMemoryStream> memory(New<TMemoryStream>());
    memory->CopyFrom(resource.get(), 0);
    memory->SetPosition(0);
    TOwned<TGIFImage> gif(New<TGIFImage>());
    gif->LoadFromStream(memory.get());

    EXPECT_EQ(gif->Width(), 16);
    EXPECT_EQ(gif->Height(), 16);
    ASSERT_EQ(gif->FrameCount(), 4);
    EXPECT_EQ(gif->LoopCount(), 0);
    EXPECT_EQ(memory->Position(), memory->Size());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gif->Frames(i)->Index(), i);
        EXPECT_EQ(gif->Frames(i)->Image(), gif.get());
        EXPECT_EQ(gif->Frames(i)->Delay(), 150);
        EXPECT_EQ(gif->Frames(i)->Width(), 16);
        EXPECT_EQ(gif->Frames(i)->Bounds(), ::Rect(0, 0, 16, 16));
    }
    for (int i = 0; i < 4; ++i) {
        const TGIFFrame* a = gif->Frames(i);
        const TGIFFrame* b = gif->Frames((i + 1) % 4);
        int differing = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                differing += a->Pixels(x, y) != b->Pixels(x, y);
        EXPECT_GT(differing, 0) << "frames " << i << " and " << (i + 1) % 4 << " look the same";
    }
    EXPECT_EQ(gif->Frames(4), nullptr);
}

TEST_F(GifTest, TheAnimationStepsOnTheClockAndFiresOnChangePerFrame)
{
    kyvtest::HostFolder host({"StartKYV.exe"});
    TOwned<TResourceStream> resource(New<TResourceStream>(nullptr, "THE_GIF", RT_RCDATA));
    TOwned<TGIFImage> gif(New<TGIFImage>());
    gif->LoadFromStream(resource.get());
    std::vector<int> frames;
    gif->OnChange = [&](TObject* sender) {
        ASSERT_EQ(sender, gif.get());
        frames.push_back(gif->FrameIndex());
    };
    gif->SetAnimate(true);
    EXPECT_TRUE(gif->Animate());
    Pass(149);
    EXPECT_TRUE(frames.empty());
    Pass(1);
    EXPECT_EQ(frames, std::vector<int>({1}));
    for (int i = 0; i < 3; ++i)
        Pass(150);
    EXPECT_EQ(frames, std::vector<int>({1, 2, 3, 0})) << "the loop count 0 starts again for ever";
    EXPECT_EQ(gif->CurrentFrame(), gif->Frames(0));
    for (int i = 0; i < 8; ++i)
        Pass(150);
    EXPECT_EQ(frames.size(), 12u);

    gif->SetAnimate(false);
    Pass(1000);
    EXPECT_EQ(frames.size(), 12u);
    EXPECT_FALSE(gif->Animate());
}

TEST_F(GifTest, AnimationSpeedScalesTheDelaysAndShortDelaysShowForATenth)
{
    GifSpec spec = ThreeFrames(0);
    spec.frames[0].delayCs = 0;
    auto gif = Load(WriteGif(spec));
    TOwned<TGIFRenderer> r(New<TGIFRenderer>(gif.get()));
    EXPECT_EQ(r->FrameDelay(), 100) << "a stored 0 shows for 100 ms";
    r->SetFrameIndex(2);
    EXPECT_EQ(r->FrameDelay(), 300);
    gif->SetAnimationSpeed(200);
    EXPECT_EQ(r->FrameDelay(), 150);
    gif->SetAnimationSpeed(5000);
    EXPECT_EQ(gif->AnimationSpeed(), 1000);
    gif->SetAnimationSpeed(0);
    EXPECT_EQ(gif->AnimationSpeed(), 1);

    gif->SetAnimationSpeed(50);
    r->SetFrameIndex(1);
    r->SetAnimate(true);
    int changes = 0;
    gif->OnChange = [&](TObject*) { ++changes; };
    Pass(399);
    EXPECT_EQ(changes, 0);
    Pass(1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(r->FrameIndex(), 2);
}

TEST_F(GifTest, TheLoopSettingAndTheLoopCountDecideWhereTheAnimationEnds)
{
    struct Case {
        const char* name;
        int loopCount;
        TGIFAnimationLoop loop;
        int changes;  // -1: still running after many steps
        int lastFrame;
    };
    const Case cases[] = {
        {"no loop extension plays once", -1, glEnabled, 2, 2},
        {"loop count 2 plays three times", 2, glEnabled, 8, 2},
        {"loop count 0 runs for ever", 0, glEnabled, -1, 0},
        {"continuous ignores the missing extension", -1, glContinously, -1, 0},
        {"disabled stops at the last frame", 0, glDisabled, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto gif = Load(WriteGif(ThreeFrames(c.loopCount)));
        gif->SetAnimateLoop(c.loop);
        int changes = 0;
        gif->OnChange = [&](TObject*) { ++changes; };
        gif->SetAnimate(true);
        for (int i = 0; i < 30; ++i)
            Pass(300);
        if (c.changes < 0) {
            EXPECT_TRUE(gif->Animate());
            EXPECT_EQ(changes, 30);
            continue;
        }
        EXPECT_EQ(changes, c.changes);
        EXPECT_FALSE(gif->Animate());
        EXPECT_EQ(gif->FrameIndex(), c.lastFrame);
    }
}

TEST_F(GifTest, FramesAreComposedWithDisposalTransparencyAndTheirOwnColourTables)
{
    GifSpec g;
    g.width = g.height = 4;
    g.globalMap = kMap;
    GifFrameSpec red;
    red.width = red.height = 4;
    red.pixels.assign(16, 1);
    g.frames.push_back(red);
    GifFrameSpec green;  // 2x2 at (1,1), its top left pixel transparent, cleared afterwards
    green.left = green.top = 1;
    green.width = green.height = 2;
    green.pixels = {0, 2, 2, 2};
    green.transparent = 0;
    green.disposal = DISPOSE_BACKGROUND;
    g.frames.push_back(green);
    GifFrameSpec blue;  // (0,0), undone afterwards
    blue.pixels = {3};
    blue.disposal = DISPOSE_PREVIOUS;
    g.frames.push_back(blue);
    GifFrameSpec local;  // (3,3) in a colour table of its own, interlaced
    local.left = local.top = 3;
    local.pixels = {1};
    local.localMap = {{0, 0, 0}, {10, 20, 30}};
    local.interlaced = true;
    g.frames.push_back(local);
    auto gif = Load(WriteGif(g));
    ASSERT_EQ(gif->FrameCount(), 4);

    struct Check {
        int frame, x, y;
        TColor color;
        int alpha;
    };
    const Check checks[] = {
        {0, 0, 0, clRed, 255},   {0, 3, 3, clRed, 255},      {1, 1, 1, clRed, 255},  // transparent: red shows
        {1, 2, 1, clLime, 255},  {1, 2, 2, clLime, 255},     {1, 0, 0, clRed, 255},
        {2, 0, 0, clBlue, 255},  {2, 1, 1, clNone, 0},       // cleared to transparent by the disposal
        {2, 3, 0, clRed, 255},   {3, 0, 0, clRed, 255},      // the blue pixel was undone
        {3, 2, 2, clNone, 0},    {3, 3, 3, 0x1E140A, 255},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " at " << c.x << "," << c.y);
        EXPECT_EQ(gif->Frames(c.frame)->Alpha(c.x, c.y), c.alpha);
        if (c.alpha) {
            EXPECT_EQ(gif->Frames(c.frame)->Pixels(c.x, c.y), c.color);
        }
    }
    EXPECT_EQ(gif->Frames(1)->Bounds(), ::Rect(1, 1, 3, 3));
    EXPECT_EQ(gif->Frames(1)->Disposal(), dmBackground);
    EXPECT_EQ(gif->Frames(2)->Disposal(), dmPrevious);
    EXPECT_EQ(gif->Frames(0)->Disposal(), dmNone);
    EXPECT_TRUE(gif->Frames(1)->Transparent);
    EXPECT_TRUE(gif->Frames(3)->Interlaced());
    EXPECT_TRUE(gif->Transparent);
}

TEST_F(GifTest, AnInterlacedFrameComesOutInRowOrder)
{
    GifSpec g;
    g.width = 1;
    g.height = 10;
    g.globalMap = kMap;
    GifFrameSpec f;
    f.height = 10;
    f.interlaced = true;
    f.pixels = {1, 2, 3, 0, 1, 2, 3, 0, 1, 2};
    g.frames.push_back(f);
    auto gif = Load(WriteGif(g));
    const TColor colours[] = {clBlack, clRed, clLime, clBlue};
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(gif->Frames(0)->Pixels(0, y), colours[f.pixels[static_cast<std::size_t>(y)]]) << "row " << y;
}

TEST_F(GifTest, RenderersAnimateOnTheirOwnAndDrawTheirFrame)
{
    auto gif = Load(WriteGif(ThreeFrames(0)));
    TOwned<TGIFRenderer> a(New<TGIFRenderer>(gif.get()));
    TOwned<TGIFRenderer> b(New<TGIFRenderer>(gif.get()));
    int changes = 0;
    gif->OnChange = [&](TObject*) { ++changes; };
    a->SetAnimate(true);
    Pass(100);
    EXPECT_EQ(a->FrameIndex(), 1);
    EXPECT_EQ(b->FrameIndex(), 0);
    EXPECT_EQ(gif->FrameIndex(), 0) << "the image's own animation did not run";
    EXPECT_EQ(changes, 1);

    TCanvas canvas;
    a->Draw(&canvas, ::Rect(5, 6, 7, 8));
    b->Draw(&canvas, ::Rect(0, 0, 20, 20));
    ASSERT_EQ(canvas.Operations().size(), 2u);
    EXPECT_EQ(canvas.Operations()[0].kind, TCanvasOp::Draw);
    EXPECT_EQ(canvas.Operations()[0].graphic, gif->Frames(1));
    EXPECT_EQ(canvas.Operations()[0].imageIndex, 1);
    EXPECT_EQ(canvas.Operations()[0].rect, ::Rect(5, 6, 7, 8));
    EXPECT_EQ(canvas.Operations()[1].kind, TCanvasOp::StretchDraw);
    EXPECT_EQ(canvas.Operations()[1].graphic, gif->Frames(0));

    a->NextFrame();
    EXPECT_EQ(a->Frame(), gif->Frames(2));
    EXPECT_EQ(changes, 2);
    b->SetFrameIndex(9);
    EXPECT_EQ(b->FrameIndex(), 2);
}

TEST_F(GifTest, ARendererOutlivingItsImageIsInert)
{
    auto gif = Load(WriteGif(ThreeFrames(0)));
    TOwned<TGIFRenderer> r(New<TGIFRenderer>(gif.get()));
    r->SetAnimate(true);
    gif.reset();
    EXPECT_EQ(r->Image(), nullptr);
    EXPECT_FALSE(r->Animate());
    EXPECT_EQ(r->Frame(), nullptr);
    Pass(1000);
    TCanvas canvas;
    r->Draw(&canvas, ::Rect(0, 0, 2, 2));
    EXPECT_TRUE(canvas.Operations().empty());
}

TEST_F(GifTest, AnOnChangeHandlerMayStopTheAnimation)
{
    auto gif = Load(WriteGif(ThreeFrames(0)));
    gif->OnChange = [&](TObject*) { gif->SetAnimate(false); };
    gif->SetAnimate(true);
    Pass(100);
    EXPECT_EQ(gif->FrameIndex(), 1);
    Pass(1000);
    EXPECT_EQ(gif->FrameIndex(), 1);
}

TEST_F(GifTest, DamagedDataRaisesAndKeepsThePicture)
{
    std::string good = WriteGif(ThreeFrames(0));
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not a gif", "PNG and not a GIF at all"},
        {"cut in the frames", good.substr(0, good.size() - 15)},
        {"header only", good.substr(0, 13)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        auto gif = Load(WriteGif(ThreeFrames(2)));
        auto s = StreamOf(bytes);
        try {
            gif->LoadFromStream(s.get());
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.ClassName(), "GIFException");
            EXPECT_NE(e.Message().find("The GIF picture cannot be read: "), String::npos) << e.Message();
        }
        EXPECT_EQ(gif->FrameCount(), 3);
        EXPECT_EQ(gif->LoopCount(), 2);
    }
}

TEST_F(GifTest, LoadingStopsAfterTheTrailerAndTheImageDrawsItself)
{
    std::string bytes = WriteGif(ThreeFrames(-1));
    auto s = StreamOf(bytes + "after");
    TOwned<TGIFImage> gif(New<TGIFImage>());
    int changes = 0;
    gif->OnChange = [&](TObject*) { ++changes; };
    gif->LoadFromStream(s.get());
    EXPECT_EQ(s->Position(), static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(gif->LoopCount(), -1);

    TCanvas canvas;
    canvas.Draw(1, 2, gif.get());
    ASSERT_EQ(canvas.Operations().size(), 1u);
    EXPECT_EQ(canvas.Operations()[0].graphic, gif.get());
    EXPECT_EQ(canvas.Operations()[0].rect, ::Rect(1, 2, 3, 4));

    TOwned<TGIFImage> copy(New<TGIFImage>());
    copy->Assign(gif.get());
    EXPECT_EQ(copy->FrameCount(), 3);
    EXPECT_EQ(copy->Frames(2)->Image(), copy.get());
    EXPECT_EQ(copy->Frames(2)->Pixels(1, 1), clBlue);
    gif->Clear();
    EXPECT_EQ(gif->FrameCount(), 0);
    EXPECT_TRUE(gif->Empty());
    EXPECT_EQ(copy->FrameCount(), 3);
}

}  // namespace
