/*
 * Tests the text entry that opens over an editable knob's value. The fixture attaches an
 * IVKnobControl bound to a parameter, and a press on its value strip opens an ITextEntry holding
 * the value's text, selected. Typed keys, Return, Escape, a click elsewhere or focus loss then
 * close it. A commit either sets the parameter inside one begin/end gesture with one send, or
 * changes nothing when the text cannot be read as a value. Two tests build an ITextEntry on its
 * own to check editing by UTF-8 characters and the length limit.
 */
#include "framework/graphics/ITextEntry.h"

#include "graphics_fixture.h"

namespace gfxtest {
namespace {

// The default knob style, with a 15-high label aligned to the bottom and the value text aligned to
// the top.
IVStyle KnobStyle()
{
  return DEFAULT_STYLE.WithLabelText(DEFAULT_LABEL_TEXT.WithSize(15).WithVAlign(EVAlign::Bottom))
      .WithValueText(DEFAULT_VALUE_TEXT.WithVAlign(EVAlign::Top));
}

class TextEntryTest : public GraphicsFixture
{
protected:
  // A knob at (0, 0, 100, 120) whose value strip is y 15..29; returns the strip's centre y.
  IVKnobControl* OpenWithKnob(int paramIdx)
  {
    Open();
    knob = Attach(new IVKnobControl(IRECT(0, 0, 100, 120), paramIdx, "LABEL", KnobStyle(), true));
    return knob;
  }

  // (50, 22) is the horizontal middle of the 100-wide knob and lies inside the value strip at y
  // 15..29.
  void OpenEntry() { Click(50, 22); }

  void Type(const char* text)
  {
    IGraphics& g = *dlg.GetUI();
    // One key press per UTF-8 character.
    for (const char* p = text; *p;)
    {
      // Each step takes a lead byte plus the bytes after it whose top two bits are 10, the UTF-8
      // continuation bytes; for a two-byte character n ends at 2. The terminating zero never
      // matches, so the scan stops at the end of the string.
      int n = 1;
      while ((static_cast<unsigned char>(p[n]) & 0xC0) == 0x80) ++n;
      g.OnKeyDown(IKeyPress::Text(std::string(p, static_cast<size_t>(n)).c_str()));
      p += n;
    }
  }

  IVKnobControl* knob = nullptr;
};

TEST_F(TextEntryTest, PressOnTheValueOpensAnEntryFilledWithTheDisplayValueWithoutUnit)
{
  OpenWithKnob(kParamTime);
  OpenEntry();
  IGraphics& g = *dlg.GetUI();
  ASSERT_TRUE(g.IsTextEntryOpen());
  // The entry holds 50, the parameter's shown value without its unit, with both characters
  // selected (0..2) so that typing replaces them.
  EXPECT_EQ(g.GetTextEntry()->GetText(), "50");
  // The entry covers exactly the knob's value area.
  EXPECT_EQ(g.GetTextEntry()->GetBounds(), knob->GetValueBounds());
  EXPECT_EQ(g.GetTextEntry()->GetSelectionStart(), 0);
  EXPECT_EQ(g.GetTextEntry()->GetSelectionEnd(), 2);

  g.Draw();
  EXPECT_NE(backend->FindText("50"), nullptr); // drawn over the window

  // A press on the widget starts a drag instead.
  g.OnKeyDown(IKeyPress(EKey::Escape));
  Advance(1000);
  // (50, 80) lies on the knob's widget, below the value strip.
  g.OnMouseDown(50, 80, IMouseMod(true));
  EXPECT_FALSE(g.IsTextEntryOpen());
  g.OnMouseUp(50, 80, IMouseMod(true));
}

// One row of the table: a parameter, what is typed into its emptied entry, and whether the commit
// should take it.
struct EntryCase
{
  const char* name;
  int param;
  const char* typed;
  bool accepted;
  double expected; // the parameter's value afterwards
};

// Lets googletest print a case by its name in failure messages.
void PrintTo(const EntryCase& c, std::ostream* os)
{
  *os << c.name;
}

class TextEntryRules : public TextEntryTest, public ::testing::WithParamInterface<EntryCase>
{
};

TEST_P(TextEntryRules, CommitAppliesOnlyReadableValues)
{
  const EntryCase& c = GetParam();
  OpenWithKnob(c.param);
  // Kept so a refused entry can be shown to leave the value as it was.
  const double before = dlg.GetParam(c.param)->Value();
  OpenEntry();
  // Cleared after the entry opens, so only the commit's gestures and sends are counted.
  dlg.gestures.clear();
  dlg.sends.clear();
  dlg.GetUI()->OnKeyDown(IKeyPress(EKey::Backspace)); // clears the selected old value
  Type(c.typed);
  // Return is handled and closes the entry whether or not the text was taken.
  EXPECT_TRUE(dlg.GetUI()->OnKeyDown(IKeyPress(EKey::Return)));
  EXPECT_FALSE(dlg.GetUI()->IsTextEntryOpen());

  if (c.accepted)
  {
    EXPECT_DOUBLE_EQ(dlg.GetParam(c.param)->Value(), c.expected);
    EXPECT_EQ(dlg.gestures, (std::vector<std::string>{"begin " + std::to_string(c.param), "end " + std::to_string(c.param)}));
    ASSERT_EQ(dlg.sends.size(), 1u);
    // The knob's own value follows the parameter's new normalized value.
    EXPECT_DOUBLE_EQ(knob->GetValue(), dlg.GetParam(c.param)->GetNormalized());
  }
  else
  {
    EXPECT_DOUBLE_EQ(dlg.GetParam(c.param)->Value(), before);
    EXPECT_TRUE(dlg.sends.empty());
    EXPECT_TRUE(dlg.gestures.empty());
  }
}

// The time parameter clamps out-of-range numbers to 0..500 rather than refusing them, and it
// accepts its unit with or without a space. The enum parameter takes only texts that match an
// item, so 1/2 gives 1 and 4 gives 4, while 3, 0 and 1/3 are refused. Each case's name becomes its
// test name, so the names must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextEntryRules,
    ::testing::Values(EntryCase{"number", kParamTime, "120", true, 120},
                      EntryCase{"number_with_unit", kParamTime, "120 ms", true, 120},
                      EntryCase{"fraction_with_unit_no_space", kParamTime, "7.5ms", true, 7.5},
                      EntryCase{"clamped_high", kParamTime, "1000", true, 500},
                      EntryCase{"clamped_low", kParamTime, "-3", true, 0},
                      EntryCase{"letters_ignored", kParamTime, "abc", false, 0},
                      EntryCase{"empty_ignored", kParamTime, "", false, 0},
                      EntryCase{"wrong_unit_ignored", kParamTime, "12 Hz", false, 0},
                      EntryCase{"not_a_number_ignored", kParamTime, "nan", false, 0},
                      EntryCase{"enum_item", kParamLength, "1/2", true, 1},
                      EntryCase{"enum_last_item", kParamLength, "4", true, 4},
                      EntryCase{"enum_number_not_an_item", kParamLength, "3", false, 0},
                      EntryCase{"enum_zero_not_an_item", kParamLength, "0", false, 0},
                      EntryCase{"enum_unknown_text", kParamLength, "1/3", false, 0}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST_F(TextEntryTest, EscapeCancelsAndAClickElsewhereCommits)
{
  OpenWithKnob(kParamTime);
  IGraphics& g = *dlg.GetUI();
  // A probe away from the knob receives the click that closes the entry.
  auto* elsewhere = Attach(new ProbeControl(IRECT(300, 300, 400, 400)));

  OpenEntry();
  Type("300");
  // Escape drops the typed 300, and the value stays at its 50.
  g.OnKeyDown(IKeyPress(EKey::Escape));
  EXPECT_FALSE(g.IsTextEntryOpen());
  EXPECT_DOUBLE_EQ(dlg.GetParam(kParamTime)->Value(), 50.0);

  Advance(1000);
  OpenEntry();
  Type("300");
  // A second of test time passes between the typing and the click.
  Advance(1000);
  Click(350, 350);
  EXPECT_FALSE(g.IsTextEntryOpen());
  EXPECT_DOUBLE_EQ(dlg.GetParam(kParamTime)->Value(), 300.0);
  EXPECT_EQ(elsewhere->Count("down"), 1); // the click still acts where it lands
}

TEST_F(TextEntryTest, ClicksInsideTheEntryStayWithIt)
{
  OpenWithKnob(kParamTime);
  IGraphics& g = *dlg.GetUI();
  OpenEntry();
  // Only 30 ms after the opening press, close enough that the knob could take the click as a
  // double click.
  Advance(30);
  Click(50, 22); // inside the entry: places the caret, no double click on the knob
  EXPECT_TRUE(g.IsTextEntryOpen());
  // The click put the caret where it landed, so the old value is no longer selected.
  EXPECT_FALSE(g.GetTextEntry()->HasSelection());
  EXPECT_TRUE(dlg.sends.empty());
}

TEST_F(TextEntryTest, FocusLossCommits)
{
  OpenWithKnob(kParamTime);
  OpenEntry();
  Type("75");
  // Losing focus commits the typed 75, the same as Return would.
  dlg.GetUI()->OnFocusLost();
  EXPECT_DOUBLE_EQ(dlg.GetParam(kParamTime)->Value(), 75.0);
}

TEST(TextEntryEditing, KeysEditUtf8TextByCharacters)
{
  class Dummy : public IControl
  {
  public:
    Dummy() : IControl(IRECT()) {}
    void Draw(IGraphics&) override {}
  } control;
  // The entry starts with all four bytes of its three characters selected, which shows that the
  // selection end is a byte offset.
  ITextEntry entry(control, DEFAULT_TEXT, IRECT(0, 0, 100, 20), "a\xC3\xA9z", 0); // "aéz"
  EXPECT_EQ(entry.GetSelectionEnd(), 4);

  // End then Left puts the caret just before z, right after the two-byte character, so Backspace
  // removes both bytes and the caret lands at byte 1.
  entry.OnKey(IKeyPress(EKey::End));
  entry.OnKey(IKeyPress(EKey::Left));
  entry.OnKey(IKeyPress(EKey::Backspace)); // removes the two-byte é
  EXPECT_EQ(entry.GetText(), "az");
  EXPECT_EQ(entry.GetCaret(), 1);

  // The three-byte character is inserted at byte 1.
  entry.OnKey(IKeyPress::Text("\xE2\x80\x94")); // em dash
  EXPECT_EQ(entry.GetText(), "a\xE2\x80\x94z");
  entry.OnKey(IKeyPress(EKey::Left, true)); // Shift+Left selects the dash
  // The selection 1..4 spans all three bytes of the inserted character, so typing b replaces it.
  EXPECT_EQ(entry.GetSelectionStart(), 1);
  EXPECT_EQ(entry.GetSelectionEnd(), 4);
  entry.OnKey(IKeyPress::Text("b"));
  EXPECT_EQ(entry.GetText(), "abz");

  entry.OnKey(IKeyPress(EKey::Home));
  // Home then Delete removes the first character.
  entry.OnKey(IKeyPress(EKey::Delete));
  EXPECT_EQ(entry.GetText(), "bz");

  entry.OnKey(IKeyPress::Text("\t\n")); // control characters are not inserted
  EXPECT_EQ(entry.GetText(), "bz");
  IKeyPress ctrlA = IKeyPress::Text("a");
  // ctrlA.C marks a Control modifier on the same text press.
  ctrlA.C = true;
  entry.OnKey(ctrlA); // shortcuts type nothing
  EXPECT_EQ(entry.GetText(), "bz");

  // Return and Escape are not edits; OnKey reports them as Commit and Cancel for the owner to act
  // on.
  EXPECT_EQ(entry.OnKey(IKeyPress(EKey::Return)), ITextEntry::EResult::Commit);
  EXPECT_EQ(entry.OnKey(IKeyPress(EKey::Escape)), ITextEntry::EResult::Cancel);
}

TEST(TextEntryEditing, LengthIsLimitedWithoutSplittingACharacter)
{
  class Dummy : public IControl
  {
  public:
    Dummy() : IControl(IRECT()) {}
    void Draw(IGraphics&) override {}
  } control;
  // The entry starts one byte short of kMaxLength.
  ITextEntry entry(control, DEFAULT_TEXT, IRECT(0, 0, 100, 20), std::string(ITextEntry::kMaxLength - 1, 'x').c_str(), 0);
  entry.OnKey(IKeyPress(EKey::End));
  entry.OnKey(IKeyPress::Text("\xC3\xA9")); // two bytes do not fit into one
  EXPECT_EQ(entry.GetText().size(), static_cast<size_t>(ITextEntry::kMaxLength - 1));
  // A one-byte character still fits and fills the entry to exactly kMaxLength.
  entry.OnKey(IKeyPress::Text("y"));
  EXPECT_EQ(entry.GetText().size(), static_cast<size_t>(ITextEntry::kMaxLength));
}

} // namespace
} // namespace gfxtest
