/*
 * Checks how the graphics layer finds embedded resources, draws bitmaps and text, shows tooltips
 * and prompts for files. DrawingTest installs a resource lookup on the shared graphics services
 * that answers two names from buffers the fixture owns, then opens a headless editor. TearDown
 * clears that lookup again. Each test drives the editor through the delegate's UI and reads back
 * what the recording back end was asked to draw. The fixture's clock is moved by hand to cross the
 * tooltip delay.
 */
#include "framework/core/WDL_String.h"

#include "graphics_fixture.h"

#include <cstring>

namespace gfxtest {
namespace {

// The first 24 bytes of a PNG of w x h (all the size reader needs).
std::vector<unsigned char> PngHeader(int w, int h)
{
  // A fixed 16-byte prefix; the loop below appends 8 more bytes, giving the 24 the size reader
  // needs.
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // Appends width then height, each as four bytes with the most significant first, so 80 becomes
  // 0, 0, 0, 80.
  for (int v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<unsigned char>((v >> shift) & 0xFF));
  return png;
}

class DrawingTest : public GraphicsFixture
{
protected:
  void SetUp() override
  {
    // The lookup hands out logo.data() and font, so logo must be filled before Open and must not
    // be resized while the editor can still load from it.
    logo = PngHeader(80, 80);
    // Any other name gets a default IResourceData, which LoadFont and LoadBitmap below treat as
    // not found.
    GetGraphicsServices().locateResource = [this](const char* name) {
      IResourceData res;
      if (std::strcmp(name, "logo.png") == 0)
      {
        res.data = logo.data();
        res.size = static_cast<int>(logo.size());
      }
      else if (std::strcmp(name, "Roboto-Regular.ttf") == 0)
      {
        res.data = font;
        res.size = sizeof(font);
      }
      return res;
    };
    // Opened after the lookup is installed, so every load in the tests goes through it.
    Open();
  }
  // GetGraphicsServices is shared across tests and the lambda captures this, so it is cleared here
  // before the fixture is destroyed.
  void TearDown() override { GetGraphicsServices().locateResource = nullptr; }

  std::vector<unsigned char> logo;
  // sizeof gives the lookup a size of 4 for this buffer.
  const char font[4] = {1, 2, 3, 4};
};

TEST_F(DrawingTest, ResourcesAreFoundByFileName)
{
  IGraphics& g = *dlg.GetUI();
  EXPECT_TRUE(g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf"));
  // Loading a font name that is already loaded still succeeds.
  EXPECT_TRUE(g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf")); // already there
  EXPECT_FALSE(g.LoadFont("Roboto-Bold", "Roboto-Bold.ttf"));      // not embedded here

  const IBitmap bitmap = g.LoadBitmap("logo.png", 1, false, 0);
  EXPECT_TRUE(bitmap.IsValid());
  // The reported size comes from the dimension bytes that PngHeader(80, 80) wrote.
  EXPECT_EQ(bitmap.W(), 80);
  EXPECT_EQ(bitmap.H(), 80);
  EXPECT_EQ(bitmap.N(), 1);
  // A second load of the same file name gives the same image id, so the image is cached by name.
  EXPECT_EQ(g.LoadBitmap("logo.png").GetImageId(), bitmap.GetImageId()); // loaded once

  EXPECT_FALSE(g.LoadBitmap("missing.png").IsValid());
}

TEST_F(DrawingTest, TheDelegatesOwnLookupIsAskedInsteadOfTheServices)
{
  const char own[3] = {7, 8, 9};
  // Captures the local own by reference, so it is reset at the end of the test while own is still
  // alive.
  dlg.mLocateResourceFunc = [&own](const char* name) {
    return std::strcmp(name, "Own.ttf") == 0 ? IResourceData{own, sizeof(own)} : IResourceData{};
  };
  IGraphics& g = *dlg.GetUI();
  EXPECT_TRUE(g.LoadFont("Own", "Own.ttf"));
  // While the delegate has its own lookup, names that only the services' lookup knows are not
  // found.
  EXPECT_FALSE(g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf")) << "the services' lookup is not asked";
  EXPECT_FALSE(g.LoadBitmap("logo.png").IsValid());
  dlg.mLocateResourceFunc = nullptr;
  EXPECT_TRUE(g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf")) << "without its own, the services'";
}

TEST_F(DrawingTest, BitmapControlDrawsAtNaturalSizeAndAnEmptyBitmapDrawsNothing)
{
  IGraphics& g = *dlg.GetUI();
  const IBitmap bitmap = g.LoadBitmap("logo.png");
  // The rectangle is 80 x 80, the bitmap's own size, at an arbitrary offset.
  Attach(new IBitmapControl(IRECT(910, 471, 990, 551), bitmap));
  // A missing file gives an invalid bitmap, which must produce no Image call.
  Attach(new IBitmapControl(IRECT(0, 0, 80, 80), g.LoadBitmap("missing.png")));
  g.Draw();
  ASSERT_EQ(backend->CountCalls(RecordedCall::EKind::Image), 1);
  const RecordedCall& image = backend->Calls().back();
  EXPECT_EQ(image.imageId, bitmap.GetImageId());
  // The destination equals the control's rectangle and the origin is its top-left corner, so the
  // bitmap is drawn unscaled.
  EXPECT_EQ(image.dest, IRECT(910, 471, 990, 551));
  EXPECT_FLOAT_EQ(image.x, 910);
  EXPECT_FLOAT_EQ(image.y, 471);
}

TEST_F(DrawingTest, TextIsAnchoredByItsAlignment)
{
  IGraphics& g = *dlg.GetUI();
  struct Case
  {
    EAlign align;
    EVAlign valign;
    float x, y;
  };
  const IRECT r(716, 8, 1016, 44);
  // Anchors follow the rectangle: Near/Top is (716, 8); Center/Middle is ((716+1016)/2, (8+44)/2)
  // = (866, 26); Far/Bottom is (1016, 44).
  const Case cases[] = {{EAlign::Near, EVAlign::Top, 716, 8},
                        {EAlign::Center, EVAlign::Middle, 866, 26},
                        {EAlign::Far, EVAlign::Bottom, 1016, 44}};
  for (const Case& c : cases)
  {
    // Starting a frame resets the recording, so each case sees exactly its own single text call.
    backend->BeginFrame(1024, 620, 1.f);
    g.DrawText(IText(15, COLOR_WHITE, "Roboto-Regular", c.align, c.valign), "kick.wav", r);
    ASSERT_EQ(backend->Calls().size(), 1u);
    EXPECT_FLOAT_EQ(backend->Calls()[0].x, c.x);
    EXPECT_FLOAT_EQ(backend->Calls()[0].y, c.y);
  }
  backend->BeginFrame(1024, 620, 1.f);
  // An empty string and a null string both record nothing.
  g.DrawText(DEFAULT_TEXT, "", r);
  g.DrawText(DEFAULT_TEXT, nullptr, r);
  EXPECT_TRUE(backend->Calls().empty());
}

TEST_F(DrawingTest, TextControlRedrawsOnlyWhenItsStringChanges)
{
  IGraphics& g = *dlg.GetUI();
  auto* text = Attach(new ITextControl(IRECT(8, 8, 308, 47), "MOKAN"));
  // A first frame draws and clears the dirty state, so IsDirty below reflects only the SetStr
  // calls.
  g.ProcessFrame();
  // Setting the same string again must not mark the editor dirty.
  text->SetStr("MOKAN");
  EXPECT_FALSE(g.IsDirty());
  text->SetStr("RISER \xE2\x80\x94 REAL-TIME");
  EXPECT_TRUE(g.IsDirty());
  EXPECT_STREQ(text->GetStr(), "RISER \xE2\x80\x94 REAL-TIME");
  g.ProcessFrame();
  EXPECT_NE(backend->FindText("RISER \xE2\x80\x94 REAL-TIME"), nullptr);
  // After the string is emptied, the next frame records no text call.
  text->SetStr("");
  g.ProcessFrame();
  EXPECT_EQ(backend->CountCalls(RecordedCall::EKind::Text), 0);
}

TEST_F(DrawingTest, TooltipShowsAfterRestingAndHidesOnPress)
{
  IGraphics& g = *dlg.GetUI();
  auto* tipped = Attach(new ProbeControl(IRECT(100, 100, 200, 200)));
  tipped->SetTooltip("Riser Release");
  auto* silent = Attach(new ProbeControl(IRECT(300, 100, 400, 200)));
  (void)silent;

  g.OnMouseMove(150, 150, IMouseMod());
  // Waiting past the delay shows nothing while tooltips are disabled.
  Advance(IGraphics::kTooltipDelayMs + 10);
  g.ProcessFrame();
  EXPECT_FALSE(g.IsTooltipShown()); // tooltips are off by default

  g.EnableTooltips(true);
  // Moves again after enabling so the rest period starts from this point.
  g.OnMouseMove(151, 150, IMouseMod());
  // Half the delay is not enough.
  Advance(IGraphics::kTooltipDelayMs / 2);
  g.ProcessFrame();
  EXPECT_FALSE(g.IsTooltipShown());
  // A further full delay puts the total at 1.5 delays, which is past the threshold.
  Advance(IGraphics::kTooltipDelayMs);
  g.ProcessFrame();
  ASSERT_TRUE(g.IsTooltipShown());
  EXPECT_STREQ(g.GetShownTooltip(), "Riser Release");
  EXPECT_NE(backend->FindText("Riser Release"), nullptr);

  // Pressing hides the tooltip on the next frame.
  g.OnMouseDown(151, 150, IMouseMod(true));
  g.ProcessFrame();
  EXPECT_FALSE(g.IsTooltipShown());
  g.OnMouseUp(151, 150, IMouseMod(true));

  // A changed text shows the next time; a control without a tooltip shows none.
  tipped->SetTooltip("Limited to 100 ms by current Riser Length and tempo");
  // The pointer has not moved since the release, so resting for the delay shows the tooltip again
  // with the new text.
  Advance(IGraphics::kTooltipDelayMs + 10);
  g.ProcessFrame();
  EXPECT_STREQ(g.GetShownTooltip(), "Limited to 100 ms by current Riser Length and tempo");
  // The second probe has no tooltip, so resting over it shows none.
  g.OnMouseMove(350, 150, IMouseMod());
  Advance(IGraphics::kTooltipDelayMs + 10);
  g.ProcessFrame();
  EXPECT_FALSE(g.IsTooltipShown());
}

TEST_F(DrawingTest, FileDialogIsTheReplaceableServiceAndCancelsWithoutOne)
{
  IGraphics& g = *dlg.GetUI();
  WDL_String fileName;
  WDL_String path;
  std::vector<std::string> results;
  auto completion = [&results](const WDL_String& f, const WDL_String& p) {
    results.push_back(std::string(f.Get()) + "|" + p.Get());
  };

  // With no promptForFile service, the completion still runs once, with both strings empty, giving
  // "|".
  g.PromptForFile(fileName, path, EFileAction::Open, "wav aif aiff", completion);
  EXPECT_EQ(results, (std::vector<std::string>{"|"}));

  std::string extSeen;
  // The fake service sets the chosen file and folder, then calls the completion synchronously.
  GetGraphicsServices().promptForFile = [&extSeen](WDL_String& f, WDL_String& p, EFileAction action, const char* ext,
                                                   IFileDialogCompletionHandlerFunc done) {
    extSeen = ext;
    f.Set(action == EFileAction::Save ? "/home/u/Documents/out.wav" : "/home/u/in.wav");
    p.Set("/home/u");
    done(f, p);
  };
  g.PromptForFile(fileName, path, EFileAction::Save, "wav", completion);
  // Cleared right away because the services object is shared with later tests.
  GetGraphicsServices().promptForFile = nullptr;
  EXPECT_EQ(extSeen, "wav");
  EXPECT_EQ(results.back(), "/home/u/Documents/out.wav|/home/u");
}

} // namespace
} // namespace gfxtest
