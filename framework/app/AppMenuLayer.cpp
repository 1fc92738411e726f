/*
 * Draws and drives the application's overlay: a menu button, its drop-down list and the modal
 * Preferences panel. All of them are laid out from the window's width or bounds using the fixed
 * sizes below. While the panel is open it takes every mouse and key event; otherwise clicks on
 * items and shortcuts post WM_COMMAND to the main window. The panel edits a PreferencesForm built
 * from the host's settings and device probes, and OK hands the form's settings back to the host.
 * Each state change sets mDirty, and Draw clears it.
 */
#include "framework/app/AppMenuLayer.h"

#include "framework/app/IPlugAPPHost.h"

#include <cstring>

namespace iplug {
namespace {

using igraphics::IColor;
using igraphics::IRECT;
using igraphics::IText;
using igraphics::EAlign;
using igraphics::EVAlign;

constexpr float kButtonW = 26.f;
constexpr float kButtonH = 20.f;
constexpr float kButtonMargin = 6.f;
constexpr float kShowButtonDistance = 80.f; // the button shows while the pointer is this close
constexpr float kItemH = 26.f;
constexpr float kMenuW = 250.f;
constexpr float kPanelW = 500.f;
constexpr float kRowH = 34.f;
// Room above the first row for the panel's title.
constexpr float kPanelTop = 54.f;
constexpr float kPanelBottom = 88.f; // room for a note and the buttons
constexpr float kLabelW = 150.f;

// IColor takes alpha first: a translucent black laid over the whole window behind the panel.
const IColor kDim(150, 0, 0, 0);
const IColor kSurface(255, 36, 40, 48);
const IColor kFrame(255, 100, 108, 122);
const IColor kField(255, 52, 58, 70);
const IColor kFieldFocus(255, 74, 82, 98);
const IColor kHover(255, 70, 78, 94);
const IColor kAccent(255, 212, 175, 55);
const IColor kTextColor(255, 228, 230, 235);
const IColor kMutedText(255, 150, 156, 166);

const IText& LabelText()
{
  // Built once on first use and shared by every later draw.
  static const IText text(14.f, kTextColor, "Roboto-Regular", EAlign::Near, EVAlign::Middle);
  return text;
}
const IText& MutedText()
{
  static const IText text(13.f, kMutedText, "Roboto-Regular", EAlign::Far, EVAlign::Middle);
  return text;
}
const IText& CentredText()
{
  static const IText text(14.f, kTextColor, "Roboto-Regular", EAlign::Center, EVAlign::Middle);
  return text;
}
const IText& TitleText()
{
  static const IText text(17.f, kAccent, "Roboto-Bold", EAlign::Near, EVAlign::Middle);
  return text;
}

// The text, cut at a character boundary and ended with an ellipsis when it is wider than width.
std::string FitText(const igraphics::IGraphics& g, const IText& style, const std::string& text, float width)
{
  IRECT bounds;
  // Text that already fits is returned unchanged.
  if (g.MeasureText(style, text.c_str(), bounds) <= width)
    return text;
  std::string cut = text;
  while (!cut.empty())
  {
    do
      cut.pop_back();
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80);
    if (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0xC0)
      cut.pop_back(); // the lead byte of the character just cut
    // Each shorter cut is measured with the ellipsis appended, and the first that fits is
    // returned.
    const std::string candidate = cut + "\xE2\x80\xA6";
    if (g.MeasureText(style, candidate.c_str(), bounds) <= width)
      return candidate;
  }
  // Reached only when even the ellipsis alone is wider than width, so nothing is drawn.
  return {};
}

bool IsShortcut(const igraphics::IKeyPress& key, char character, bool shift)
{
  // Shift must match the item exactly, Alt must be up, and the typed text must be exactly that one
  // character.
  return key.C && key.S == shift && !key.A && key.utf8[0] == character && key.utf8[1] == '\0';
}

} // namespace

AppMenuLayer::AppMenuLayer(IPlugAPPHost& host, HWND window) : mHost(host), mWindow(window)
{
  AddItem("Preferences...", ID_PREFERENCES, ',');
  AddItem(("About " + host.GetAppName()).c_str(), ID_ABOUT);
  // Added last; AddItem keeps Quit at the end for items added later.
  AddItem("Quit", ID_QUIT, 'q');
}

void AppMenuLayer::AddItem(const char* label, int command, char key, bool shift)
{
  // Quit stays last.
  auto position = mItems.end();
  // Extra items go before Quit, giving Preferences, About, the extras, then Quit.
  if (!mItems.empty() && mItems.back().command == ID_QUIT)
    --position;
  mItems.insert(position, Item{label, command, key, shift});
  mDirty = true;
}

// Posted, not sent: the command runs from the main loop after this event handler has returned.
void AppMenuLayer::PostCommand(int command) { PostMessage(mWindow, WM_COMMAND, static_cast<WPARAM>(command), 0); }

// --- geometry --------------------------------------------------------------------------------

IRECT AppMenuLayer::MenuButtonRect(const igraphics::IGraphics& g) const
{
  // The button hugs the top-right corner: in an 800 px wide window it spans x 768..794, y 6..26.
  const float r = static_cast<float>(g.Width()) - kButtonMargin;
  return IRECT(r - kButtonW, kButtonMargin, r, kButtonMargin + kButtonH);
}

IRECT AppMenuLayer::MenuItemRect(const igraphics::IGraphics& g, int item) const
{
  const IRECT button = MenuButtonRect(g);
  // The list starts 8 px below the button; in that window item 1 spans y 60..86 and x 548..790.
  const float top = button.B + 4.f + 4.f + kItemH * static_cast<float>(item);
  return IRECT(button.R - kMenuW + 4.f, top, button.R - 4.f, top + kItemH);
}

IRECT AppMenuLayer::PanelRect(const igraphics::IGraphics& g) const
{
  // Height grows with the form's row count, and the panel is centred in the window.
  const float h = kPanelTop + kRowH * static_cast<float>(PreferencesForm::kNumRows) + kPanelBottom;
  return g.GetBounds().GetCentredInside(kPanelW, h);
}

IRECT AppMenuLayer::RowValueRect(const igraphics::IGraphics& g, int row) const
{
  const IRECT panel = PanelRect(g);
  const float top = panel.T + kPanelTop + kRowH * static_cast<float>(row);
  // The value field sits right of a 150 px label column, inset 4 px top and bottom within its 34
  // px row.
  return IRECT(panel.L + 20.f + kLabelW, top + 4.f, panel.R - 20.f, top + kRowH - 4.f);
}

IRECT AppMenuLayer::OkButtonRect(const igraphics::IGraphics& g) const
{
  const IRECT panel = PanelRect(g);
  return IRECT(panel.R - 20.f - 90.f, panel.B - 46.f, panel.R - 20.f, panel.B - 18.f);
}

IRECT AppMenuLayer::CancelButtonRect(const igraphics::IGraphics& g) const
{
  const IRECT ok = OkButtonRect(g);
  // Same height as OK, 10 px to its left.
  return IRECT(ok.L - 10.f - 90.f, ok.T, ok.L - 10.f, ok.B);
}

// --- drawing ---------------------------------------------------------------------------------

void AppMenuLayer::Draw(igraphics::IGraphics& g)
{
  // These names are the ones the text styles above refer to.
  g.LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
  g.LoadFont("Roboto-Bold", "Roboto-Bold.ttf");
  // The open panel hides the menu; the menu draws only while the button is shown or the list is
  // open.
  if (mForm)
    DrawPanel(g);
  else if (mButtonShown || mMenuOpen)
    DrawMenu(g);
  mDirty = false;
}

void AppMenuLayer::DrawMenu(igraphics::IGraphics& g)
{
  const IRECT button = MenuButtonRect(g);
  g.FillRoundRect(mMenuOpen ? kHover : IColor(200, 36, 40, 48), button, 4.f);
  for (int i = 0; i < 3; ++i)
  {
    const float y = button.T + 6.f + 4.f * static_cast<float>(i);
    g.DrawLine(kTextColor, button.L + 7.f, y, button.R - 7.f, y, nullptr, 1.5f);
  }
  if (!mMenuOpen)
    return;
  const IRECT first = MenuItemRect(g, 0);
  // The list background spans item 0 to the last item, 4 px beyond each edge.
  const IRECT menu(first.L - 4.f, first.T - 4.f, first.R + 4.f, MenuItemRect(g, NItems() - 1).B + 4.f);
  g.FillRoundRect(kSurface, menu, 5.f);
  g.DrawRoundRect(kFrame, menu, 5.f);
  for (int i = 0; i < NItems(); ++i)
  {
    const Item& item = mItems[static_cast<size_t>(i)];
    const IRECT r = MenuItemRect(g, i);
    if (i == mHoverItem)
      g.FillRoundRect(kHover, r, 3.f);
    g.DrawText(LabelText(), item.label.c_str(), r.GetPadded(10.f, 0.f, 0.f, 0.f));
    if (item.key)
    {
      std::string shortcut = item.shift ? "Ctrl+Shift+" : "Ctrl+";
      // The letter is shown upper-cased, so 'q' reads Ctrl+Q, while ',' stays Ctrl+,.
      shortcut += static_cast<char>(item.key >= 'a' && item.key <= 'z' ? item.key - 'a' + 'A' : item.key);
      g.DrawText(MutedText(), shortcut.c_str(), r.GetPadded(0.f, 0.f, -10.f, 0.f));
    }
  }
}

void AppMenuLayer::DrawPanel(igraphics::IGraphics& g)
{
  g.FillRect(kDim, g.GetBounds());
  const IRECT panel = PanelRect(g);
  g.FillRoundRect(kSurface, panel, 8.f);
  g.DrawRoundRect(kFrame, panel, 8.f);
  g.DrawText(TitleText(), "Preferences", IRECT(panel.L + 20.f, panel.T + 12.f, panel.R - 20.f, panel.T + 40.f));
  for (int row = 0; row < PreferencesForm::kNumRows; ++row)
  {
    const IRECT value = RowValueRect(g, row);
    const IRECT label(panel.L + 20.f, value.T, value.L - 8.f, value.B);
    g.DrawText(LabelText(), PreferencesForm::RowLabel(row), label);
    // The focused row, moved by arrow keys or clicks, gets the lighter fill and an accent frame.
    g.FillRoundRect(row == mFocusRow ? kFieldFocus : kField, value, 4.f);
    if (row == mFocusRow)
      g.DrawRoundRect(kAccent, value, 4.f);
    // The 24 px ends of each field are step arrows; clicks on them are hit-tested in
    // OnPanelMouseDown.
    g.DrawText(CentredText(), "<", value.GetFromLeft(24.f));
    g.DrawText(CentredText(), ">", value.GetFromRight(24.f));
    const IRECT text = value.GetPadded(24.f, 0.f, -24.f, 0.f);
    // Long labels are cut to fit between the arrows.
    g.DrawText(CentredText(), FitText(g, CentredText(), mForm->SelectedLabel(row), text.W()).c_str(), text);
  }
  const IRECT ok = OkButtonRect(g);
  const IRECT cancel = CancelButtonRect(g);
  g.FillRoundRect(kAccent, ok, 4.f);
  g.DrawText(IText(14.f, IColor(255, 20, 20, 24), "Roboto-Bold", EAlign::Center, EVAlign::Middle), "OK", ok);
  g.FillRoundRect(kField, cancel, 4.f);
  g.DrawText(CentredText(), "Cancel", cancel);
  // Only in the no-device mode, placed above the buttons by NoteRect.
  if (mHost.IsNoDeviceMode())
    g.DrawText(NoteText(), kNoDeviceNote, NoteRect(g));
}

IText AppMenuLayer::NoteText() { return IText(12.f, kMutedText, "Roboto-Regular", EAlign::Near, EVAlign::Middle); }

IRECT AppMenuLayer::NoteRect(const igraphics::IGraphics& g) const
{
  const IRECT panel = PanelRect(g);
  const IRECT ok = OkButtonRect(g);
  return IRECT(panel.L + 20.f, ok.T - 30.f, panel.R - 20.f, ok.T - 8.f);
}

// --- panel -----------------------------------------------------------------------------------

void AppMenuLayer::OpenPreferences()
{
  mMenuOpen = false;
  DeviceProbes probes;
  IPlugAPPHost& host = mHost;
  // The probes capture the host by reference and call back into it to list drivers, devices and
  // rates; the form lives in mForm, so it goes before the host as long as this layer does.
  probes.audioDrivers = [&host] { return host.AudioDriverNames(); };
  probes.outputDevices = [&host](const std::string& driver) { return host.OutputDeviceNames(driver); };
  probes.sampleRates = [&host](const std::string& driver, const std::string& device) {
    return host.SampleRatesOf(driver, device);
  };
  probes.midiDrivers = [&host] { return host.MidiDriverNames(); };
  probes.midiInputs = [&host](const std::string& driver) { return host.MidiInputNames(driver); };
  probes.defaultAudioDriver = [&host] { return host.EffectiveAudioDriver(); };
  probes.virtualMidiInputName = host.GetMidiClientName();
  // With the jack audio driver the default MIDI driver is jack too; otherwise it is the host's
  // effective one.
  probes.defaultMidiDriver = [&host](const std::string& audioDriver) {
    if (audioDriver == "jack")
      return std::string("jack");
    return host.EffectiveMidiDriver();
  };
  mForm = std::make_unique<PreferencesForm>(mHost.GetSettings(), std::move(probes));
  mFocusRow = 0;
  mDirty = true;
}

void AppMenuLayer::ClosePreferences(bool apply)
{
  if (!mForm)
    return;
  // The settings are read before the form is freed, and the host is called only afterwards, so
  // ApplyPreferences runs with the panel already closed.
  const AppSettings settings = mForm->ToSettings();
  mForm.reset();
  mDirty = true;
  if (apply)
    mHost.ApplyPreferences(settings);
}

bool AppMenuLayer::OnPanelMouseDown(igraphics::IGraphics& g, float x, float y)
{
  if (OkButtonRect(g).Contains(x, y))
  {
    ClosePreferences(true);
    return true;
  }
  if (CancelButtonRect(g).Contains(x, y))
  {
    ClosePreferences(false);
    return true;
  }
  for (int row = 0; row < PreferencesForm::kNumRows; ++row)
  {
    const IRECT value = RowValueRect(g, row);
    if (!value.Contains(x, y))
      continue;
    mFocusRow = row;
    // A click in the left arrow steps back; anywhere else in the field steps forward.
    mForm->Step(row, value.GetFromLeft(24.f).Contains(x, y) ? -1 : 1);
    mDirty = true;
  }
  return true; // the panel is modal: clicks elsewhere go nowhere
}

bool AppMenuLayer::OnPanelKey(const igraphics::IKeyPress& key)
{
  using igraphics::EKey;
  switch (key.key)
  {
    case EKey::Return: ClosePreferences(true); return true;
    case EKey::Escape: ClosePreferences(false); return true;
    // Wraps from the first row to the last; adding kNumRows - 1 keeps the value non-negative
    // before the modulo.
    case EKey::Up: mFocusRow = (mFocusRow + PreferencesForm::kNumRows - 1) % PreferencesForm::kNumRows; break;
    case EKey::Down:
    // Tab moves like Down, wrapping from the last row to the first.
    case EKey::Tab: mFocusRow = (mFocusRow + 1) % PreferencesForm::kNumRows; break;
    case EKey::Left: mForm->Step(mFocusRow, -1); break;
    case EKey::Right: mForm->Step(mFocusRow, 1); break;
    default: break;
  }
  // Every key is taken while the panel is open, even the ones it ignores.
  mDirty = true;
  return true;
}

// --- input -----------------------------------------------------------------------------------

bool AppMenuLayer::OnMouseDown(igraphics::IGraphics& g, float x, float y, const igraphics::IMouseMod&)
{
  if (mForm)
    return OnPanelMouseDown(g, x, y);
  if (MenuButtonRect(g).Contains(x, y))
  {
    // The button toggles the list and clears any hover left from before.
    mMenuOpen = !mMenuOpen;
    mHoverItem = -1;
    mDirty = true;
    return true;
  }
  if (!mMenuOpen)
    return false;
  mMenuOpen = false;
  mDirty = true;
  // A click on an item posts its command; the list has already closed either way.
  for (int i = 0; i < NItems(); ++i)
    if (MenuItemRect(g, i).Contains(x, y))
      PostCommand(mItems[static_cast<size_t>(i)].command);
  return true; // a click outside the open menu only closes it
}

void AppMenuLayer::OnMouseUp(igraphics::IGraphics&, float, float, const igraphics::IMouseMod&) {}

bool AppMenuLayer::OnMouseMove(igraphics::IGraphics& g, float x, float y, const igraphics::IMouseMod&)
{
  if (mForm)
    return true;
  const IRECT button = MenuButtonRect(g);
  // Near means within 80 px left of and below the button; as the button sits in the corner, no
  // right or top bound is needed.
  const bool near = x >= button.L - kShowButtonDistance && y <= button.B + kShowButtonDistance;
  if (near != mButtonShown)
  {
    mButtonShown = near;
    mDirty = true;
  }
  if (!mMenuOpen)
    return button.Contains(x, y);
  int hover = -1;
  for (int i = 0; i < NItems(); ++i)
    if (MenuItemRect(g, i).Contains(x, y))
      hover = i;
  if (hover != mHoverItem)
  {
    mHoverItem = hover;
    mDirty = true;
  }
  return true;
}

bool AppMenuLayer::OnKeyDown(igraphics::IGraphics&, const igraphics::IKeyPress& key)
{
  // Shortcuts are checked before the panel, so Ctrl+Q posts Quit even while Preferences is open,
  // and the panel stays up.
  for (const Item& item : mItems)
  {
    if (item.key && IsShortcut(key, item.key, item.shift))
    {
      mMenuOpen = false;
      mDirty = true;
      PostCommand(item.command);
      return true;
    }
  }
  if (mForm)
    return OnPanelKey(key);
  // Escape closes an open list; otherwise the key is left alone.
  if (mMenuOpen && key.key == igraphics::EKey::Escape)
  {
    mMenuOpen = false;
    mDirty = true;
    return true;
  }
  // False: this layer did not use the key.
  return false;
}

} // namespace iplug
