/*
 * Tests the overlay message box of IGraphics using the fixture's recording backend. ShowMessageBox
 * queues a box, and the next frame draws it over a probe control at 0,0..1024,620. A click on a
 * button's rectangle, Return or Escape answers it, and the callback then receives the result. The
 * fixture's Advance clock and Click helper drive the input, and backend->Texts() and FindText read
 * back what a frame drew.
 */
#include "framework/graphics/IMessageBoxOverlay.h"

#include "graphics_fixture.h"

namespace gfxtest {
namespace {

class MessageBoxTest : public GraphicsFixture
{
protected:
  // Every test starts with the window open and a probe underneath where the box appears, so any
  // event that gets past the box shows up in the probe's record.
  void SetUp() override
  {
    Open();
    underneath = Attach(new ProbeControl(IRECT(0, 0, 1024, 620)));
  }

  // Clicks the middle of button i of the box now shown, failing the test if no box is shown;
  // Advance(1000) puts a second of test time between this click and any earlier press.
  void ClickButton(int i)
  {
    IGraphics& g = *dlg.GetUI();
    const IMessageBoxOverlay* box = g.GetMessageBox();
    ASSERT_NE(box, nullptr);
    const IRECT b = box->GetButtonRECT(i);
    Advance(1000);
    Click(b.MW(), b.MH());
  }

  ProbeControl* underneath = nullptr;
};

TEST_F(MessageBoxTest, ReturnsAtOnceAndDrawsTitleTextAndOkOverTheWindow)
{
  IGraphics& g = *dlg.GetUI();
  std::vector<EMsgBoxResult> results;
  const EMsgBoxResult r = g.ShowMessageBox("MOKAN supports uncompressed WAV and AIFF only.", "Sample Load Error", kMB_OK,
                                           [&results](EMsgBoxResult res) { results.push_back(res); });
  // The call does not wait for an answer: it returns kNoResult, and the callback has not run yet.
  EXPECT_EQ(r, kNoResult);
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(g.NMessageBoxes(), 1);

  // The box is drawn by the next frame, and its three strings are the last texts drawn, in the
  // order title, message, button.
  EXPECT_TRUE(g.ProcessFrame());
  const std::vector<std::string> texts = backend->Texts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[texts.size() - 3], "Sample Load Error");
  EXPECT_EQ(texts[texts.size() - 2], "MOKAN supports uncompressed WAV and AIFF only.");
  EXPECT_EQ(texts.back(), "OK");
  const RecordedCall* ok = backend->FindText("OK");
  // The OK label must be drawn whole, not cut by a clip rectangle.
  EXPECT_FALSE(ok->clipped);
  EXPECT_TRUE(g.GetBounds().Contains(g.GetMessageBox()->GetBoxRECT()));

  ClickButton(0);
  EXPECT_EQ(results, (std::vector<EMsgBoxResult>{kOK}));
  EXPECT_EQ(g.NMessageBoxes(), 0);
  EXPECT_EQ(underneath->Count("down"), 0); // the click was the box's
  // Once the box has closed, the next frame draws no OK label.
  EXPECT_TRUE(g.ProcessFrame());
  EXPECT_EQ(backend->FindText("OK"), nullptr);
}

TEST_F(MessageBoxTest, WhileShownClicksAndHoverDoNotReachControls)
{
  IGraphics& g = *dlg.GetUI();
  g.ShowMessageBox("text", "title", kMB_OK);
  // (5, 5) lies over the probe control, so the move, click and wheel there must all be kept by the
  // box.
  g.OnMouseMove(5, 5, IMouseMod());
  Click(5, 5);
  g.OnMouseWheel(5, 5, IMouseMod(), 1.f);
  EXPECT_TRUE(underneath->events.empty());
  EXPECT_EQ(g.NMessageBoxes(), 1);

  // Pressing OK and releasing elsewhere does not dismiss.
  const IRECT ok = g.GetMessageBox()->GetButtonRECT(0);
  Advance(1000);
  // IMouseMod(true) marks the left button as held.
  g.OnMouseDown(ok.MW(), ok.MH(), IMouseMod(true));
  g.OnMouseUp(5, 5, IMouseMod(true));
  EXPECT_EQ(g.NMessageBoxes(), 1);
}

TEST_F(MessageBoxTest, BoxesQueueAndShowOneAtATimeInOrder)
{
  IGraphics& g = *dlg.GetUI();
  std::vector<std::string> closed;
  // Two boxes are shown back to back, and the second waits until the first is answered.
  g.ShowMessageBox("first", "Export Error", kMB_OK, [&closed](EMsgBoxResult) { closed.push_back("first"); });
  g.ShowMessageBox("second", "Sample Load Error", kMB_OK, [&closed](EMsgBoxResult) { closed.push_back("second"); });
  EXPECT_EQ(g.GetMessageBox()->GetText(), "first");

  ClickButton(0);
  EXPECT_EQ(g.GetMessageBox()->GetText(), "second");
  // Return answers the box shown now, closing the second one, and OnKeyDown reports the key as
  // handled.
  EXPECT_TRUE(g.OnKeyDown(IKeyPress(EKey::Return)));
  EXPECT_EQ(closed, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(g.GetMessageBox(), nullptr);
}

TEST_F(MessageBoxTest, YesNoBoxAnswersWithTheButtonOrEscape)
{
  IGraphics& g = *dlg.GetUI();
  std::vector<EMsgBoxResult> results;
  auto record = [&results](EMsgBoxResult r) { results.push_back(r); };
  // The same question is queued twice, so both ways of answering can be tried on one callback.
  g.ShowMessageBox("Open it?", "Saved", kMB_YESNO, record);
  g.ShowMessageBox("Open it?", "Saved", kMB_YESNO, record);
  ASSERT_EQ(g.GetMessageBox()->NButtons(), 2);
  EXPECT_STREQ(g.GetMessageBox()->GetButtonLabel(0), "Yes");
  // Button 1 is the second button, the one after Yes; it answers the first box with kNO.
  ClickButton(1);
  // Escape answers the second box, also with kNO.
  g.OnKeyDown(IKeyPress(EKey::Escape));
  EXPECT_EQ(results, (std::vector<EMsgBoxResult>{kNO, kNO}));
}

TEST_F(MessageBoxTest, LongTextWrapsInsideTheWindow)
{
  IGraphics& g = *dlg.GetUI();
  // 800 is the narrowest width the resize tests allow, which leaves the least room for text.
  g.Resize(800, 620);
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "word ";
  longText += std::string(300, 'x'); // one word wider than any line
  g.ShowMessageBox(longText.c_str(), "title", kMB_OK);
  g.Draw();
  const IMessageBoxOverlay* box = g.GetMessageBox();
  EXPECT_GT(box->GetLines().size(), 2u);
  EXPECT_TRUE(g.GetBounds().Contains(box->GetBoxRECT()));
  // Every text call drawn, including the title and each wrapped line, must end at or before the
  // box's right edge, so the 300-character word also has to stay inside.
  for (const RecordedCall& c : backend->Calls())
  {
    if (c.kind == RecordedCall::EKind::Text)
    {
      EXPECT_LE(c.Bounds().R, box->GetBoxRECT().R) << c.text;
    }
  }
}

TEST_F(MessageBoxTest, OpenUrlWithConfirmationAsksFirst)
{
  IGraphics& g = *dlg.GetUI();
  std::vector<std::string> opened;
  // The hook records each URL and reports failure, so the error path runs after Yes.
  GetGraphicsServices().openURL = [&opened](const char* url) {
    opened.emplace_back(url);
    return false;
  };
  // With confirmation texts, OpenURL only shows a Yes/No box and returns true at once; nothing is
  // opened yet.
  EXPECT_TRUE(g.OpenURL("https://example.org/a", "Link", "Open the page?", "Could not open"));
  EXPECT_TRUE(opened.empty());
  ClickButton(0); // Yes
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a"}));
  ASSERT_NE(g.GetMessageBox(), nullptr); // the failure is reported
  EXPECT_EQ(g.GetMessageBox()->GetText(), "Could not open");
  // Return closes the error box, so the next call starts with no box shown.
  g.OnKeyDown(IKeyPress(EKey::Return));

  // Without texts: opened at once, a failure reported nowhere.
  EXPECT_FALSE(g.OpenURL("https://example.org/b"));
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(g.GetMessageBox(), nullptr);
  // The hook captures the local opened by reference, so it is cleared before the test returns.
  GetGraphicsServices().openURL = nullptr;
}

} // namespace
} // namespace gfxtest
