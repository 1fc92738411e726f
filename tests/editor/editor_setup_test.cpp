// The editor's vocabulary and how the plug-in opens it: the palette, the
// fonts and logo, the graphics factory and the first layout.
#include "tests/editor/editor_test_support.h"

#include "editor/editor.h"
#include "editor/editor_resources.h"
#include "editor/palette.h"
#include "framework/graphics/ICornerResizerControl.h"
#include "plugin/MOKAN.h"
#include "plugin/control_tags.h"

namespace editortest {
namespace {

using namespace mokan::gui;

TEST(Palette, FourteenOpaqueColoursWithTheirValues)
{
  struct Entry
  {
    const char* name;
    IColor color;
    int r, g, b;
  };
  const Entry entries[] = {
      {"Gold", kColorGold, 255, 204, 83},           {"Blue", kColorBlue, 68, 144, 252},
      {"Dark", kColorDark, 10, 16, 10},             {"DarkGrey", kColorDarkGrey, 34, 45, 66},
      {"Highlight", kColorHighlight, 216, 253, 251}, {"White", kColorWhite, 255, 255, 255},
      {"HeaderBg", kColorHeaderBg, 14, 21, 14},     {"WaveformBg", kColorWaveformBg, 6, 10, 6},
      {"Separator", kColorSeparator, 26, 34, 53},   {"KnobTrack", kColorKnobTrack, 26, 34, 53},
      {"TextPrimary", kColorTextPrimary, 222, 228, 218}, {"TextSecondary", kColorTextSecondary, 139, 149, 165},
      {"TextMuted", kColorTextMuted, 74, 86, 104},  {"Steel", kColorSteel, 160, 174, 192},
  };
  for (const Entry& e : entries)
    EXPECT_EQ(e.color, IColor(255, e.r, e.g, e.b)) << e.name;
  EXPECT_EQ(kColorKnobTrack, kColorSeparator);
  EXPECT_EQ(kColorWhite, COLOR_WHITE);
}

class EditorOpeningTest : public EditorFixture
{
protected:
  EditorOpeningTest() { mokan::InstallEditor(plug); }

  MOKAN plug{iplug::InstanceInfo{}};
};

// The products' factory makes the plug-in with its editor: the core alone
// installs none, so an editor opened on what the factory made shows the layout.
TEST_F(EditorOpeningTest, TheProductsFactoryMakesThePluginWithItsEditor)
{
  std::unique_ptr<iplug::Plugin> made(iplug::MakePlug(iplug::InstanceInfo{}));
  auto* mokan = dynamic_cast<MOKAN*>(made.get());
  ASSERT_NE(mokan, nullptr);
  IGraphics* g = mokan->OpenHeadless(std::make_unique<RecordingBackend>());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->NControls(), 37) << "the background and the 36 tagged controls";
  EXPECT_NE(g->GetControlWithTag(kCtrlTagWaveform), nullptr);
  mokan->CloseWindow();
}

TEST_F(EditorOpeningTest, ThePluginOpensA1024By620EditorAt60FramesPerSecondWithItsFontsAndBackground)
{
  IGraphics* g = plug.OpenHeadless(std::make_unique<RecordingBackend>());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Width(), 1024);
  EXPECT_EQ(g->Height(), 620);
  EXPECT_EQ(g->FPS(), 60);
  EXPECT_FLOAT_EQ(g->GetDrawScale(), 1.f);
  EXPECT_TRUE(g->GetBackend().HasFont("Roboto-Regular"));
  EXPECT_TRUE(g->GetBackend().HasFont("Roboto-Bold"));
  EXPECT_TRUE(g->GetLayoutOnResize());
  EXPECT_TRUE(g->TooltipsEnabled());
  ASSERT_NE(g->GetCornerResizer(), nullptr);

  // The window background beneath the 36 tagged controls.
  ASSERT_EQ(g->NControls(), 37);
  auto* background = dynamic_cast<IPanelControl*>(g->GetControl(0));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->GetPattern().GetColor(), kColorDark);
  EXPECT_EQ(background->GetRECT(), IRECT(0, 0, 1024, 620));

  // A resize lays out again: the background follows, nothing is added.
  EXPECT_TRUE(g->Resize(800, 700));
  EXPECT_EQ(g->NControls(), 37);
  EXPECT_EQ(g->GetControl(0)->GetRECT(), IRECT(0, 0, 800, 700));
  EXPECT_EQ(g->GetCornerResizer()->GetRECT(), IRECT(780, 680, 800, 700));

  // The factory asks for the default size whatever size the editor had.
  std::unique_ptr<IGraphics> fresh(plug.mMakeGraphicsFunc());
  EXPECT_EQ(fresh->Width(), 1024);
  EXPECT_EQ(fresh->Height(), 620);
}

TEST_F(EditorOpeningTest, TheLogoIsOneFrameOf80By80)
{
  const IBitmap logo = LoadLogoBitmap(*dlg.GetUI());
  ASSERT_TRUE(logo.IsValid());
  EXPECT_EQ(logo.W(), 80);
  EXPECT_EQ(logo.H(), 80);
  EXPECT_EQ(logo.N(), 1);
  EXPECT_FALSE(logo.GetFramesAreHorizontal());
}

TEST_F(EditorOpeningTest, ThePluginBringsItsOwnFontsAndLogo)
{
  GetGraphicsServices().locateResource = nullptr; // no lookup for the whole process
  IGraphics* g = plug.OpenHeadless(std::make_unique<RecordingBackend>());
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->GetBackend().HasFont("Roboto-Regular"));
  EXPECT_TRUE(g->GetBackend().HasFont("Roboto-Bold"));
  EXPECT_TRUE(LoadLogoBitmap(*g).IsValid());
}

TEST_F(EditorOpeningTest, MissingResourcesLeaveNoFaceAndAnEmptyBitmap)
{
  GetGraphicsServices().locateResource = [](const char*) { return IResourceData(); };
  IGraphics& g = *dlg.GetUI();
  EXPECT_FALSE(LoadEditorFonts(g));
  EXPECT_FALSE(g.GetBackend().HasFont("Roboto-Bold"));
  EXPECT_FALSE(LoadLogoBitmap(g).IsValid());
}

} // namespace
} // namespace editortest
