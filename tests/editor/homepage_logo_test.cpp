// The logo: the maker's site opens on a click, the pointer is a hand over it.
#include "tests/editor/editor_test_support.h"

#include "editor/editor_resources.h"
#include "editor/homepage_logo_control.h"
#include "editor/links.h"

#include <string>

namespace editortest {
namespace {

// The logo's rectangle is 80 by 80 with its centre at (950, 511), which is where the click below
// lands.
const IRECT kBounds(910, 471, 990, 551);

class HomepageLogoTest : public EditorFixture
{
protected:
  void SetUp() override
  {
    EditorFixture::SetUp();
    // openURL is swapped for a recorder so that a click leaves the URL in opened instead of
    // starting a browser. Returning true reports success, so the test expects no failure message
    // box.
    GetGraphicsServices().openURL = [this](const char* url) {
      opened.emplace_back(url);
      return true;
    };
    logo = Attach(new HomepageLogoControl(kBounds, mokan::gui::LoadLogoBitmap(*dlg.GetUI())));
  }
  void TearDown() override
  {
    // The hook captures this, so it is cleared before the fixture goes away and no later call can
    // reach a destroyed test.
    GetGraphicsServices().openURL = nullptr;
    EditorFixture::TearDown();
  }

  HomepageLogoControl* logo = nullptr;
  std::vector<std::string> opened;
};

TEST_F(HomepageLogoTest, AClickOpensTheMakersSiteAndChangesNothingElse)
{
  ASSERT_TRUE(std::string(mokan::HomepageUrl()).rfind("https://", 0) == 0) << mokan::HomepageUrl();
  EXPECT_STREQ(logo->GetTooltip(), mokan::HomepageTooltip());
  EXPECT_NE(std::string(mokan::HomepageTooltip()), "");

  // The last call of a frame drawn before the click is the logo's image. Its id is compared with a
  // frame after the click, so the click must not swap the bitmap.
  const RecordedCall before = DrawFrame().Calls().back();
  Click(950, 511);
  EXPECT_EQ(opened, std::vector<std::string>{mokan::HomepageUrl()});
  EXPECT_EQ(logo->GetValue(), 0.0);
  EXPECT_STREQ(logo->GetTooltip(), mokan::HomepageTooltip());
  EXPECT_EQ(dlg.GetUI()->NMessageBoxes(), 0) << "no confirmation, no failure text";

  const RecordingBackend& after = DrawFrame();
  ASSERT_EQ(after.CountCalls(RecordedCall::EKind::Image), 1);
  EXPECT_EQ(after.Calls().back().imageId, before.imageId);
  EXPECT_EQ(after.Calls().back().dest, kBounds);
}

TEST_F(HomepageLogoTest, ThePointerIsAHandOnEveryMoveOverTheLogoAndAnArrowAfterLeaving)
{
  IGraphics& g = *dlg.GetUI();
  g.OnMouseMove(920, 480, IMouseMod());
  EXPECT_EQ(g.GetMouseCursor(), ECursor::HAND);
  // The cursor is reset between two moves over the logo. The second expectation of HAND then shows
  // that every move sets the hand, not only the move that enters the logo.
  g.SetMouseCursor(ECursor::ARROW); // something else changed it meanwhile
  g.OnMouseMove(930, 490, IMouseMod());
  EXPECT_EQ(g.GetMouseCursor(), ECursor::HAND);
  EXPECT_TRUE(logo->GetMouseIsOver());

  g.OnMouseMove(700, 300, IMouseMod());
  EXPECT_EQ(g.GetMouseCursor(), ECursor::ARROW);
  EXPECT_FALSE(logo->GetMouseIsOver());
}

} // namespace
} // namespace editortest
