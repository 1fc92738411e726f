/*
 * Lays out and draws a message box inside the editor: a dimmed window and a centred box holding a
 * title, word-wrapped body lines and a row of buttons chosen by the box type. Layout measures text
 * through IGraphics, so it needs the current graphics. Draw calls Layout on every pass, and
 * ButtonAt tests against the rectangles from the most recent layout. Hover and pressed indices are
 * set from outside and only change button colours. The completion handler is moved out before it
 * runs, so it fires at most once.
 */
#include "framework/graphics/IMessageBoxOverlay.h"

#include "framework/graphics/IGraphics.h"

#include <algorithm>

namespace iplug::igraphics {

namespace {

// Box geometry in drawing units: padding, title and body line heights, button size and gap, the
// minimum box width and the widest wrap width.
constexpr float kPad = 20.f;
constexpr float kTitleHeight = 22.f;
constexpr float kLineHeight = 18.f;
constexpr float kButtonW = 84.f;
constexpr float kButtonH = 28.f;
constexpr float kButtonGap = 10.f;
constexpr float kMinBoxW = 260.f;
constexpr float kMaxTextW = 480.f;

const IColor kDimColor(140, 0, 0, 0);
const IColor kBoxColor(255, 38, 42, 50);
const IColor kBoxFrameColor(255, 110, 118, 130);
const IColor kButtonColor(255, 62, 68, 80);
const IColor kButtonHoverColor(255, 82, 90, 104);
const IColor kButtonPressedColor(255, 110, 120, 138);

// True for UTF-8 continuation bytes (10xxxxxx); word cuts back away from these so a cut never
// falls inside a multi-byte character.
bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

float Width(const IGraphics& g, const IText& t, const std::string& s)
{
  // The rectangle that MeasureText fills is discarded; only the returned width is used.
  IRECT r;
  return g.MeasureText(t, s.c_str(), r);
}

// Greedy word wrap at spaces; a word wider than the line is cut at character boundaries.
std::vector<std::string> Wrap(const IGraphics& g, const IText& t, const std::string& text, float maxW)
{
  std::vector<std::string> lines;
  size_t start = 0;
  // The <= lets text that ends in a newline produce a final empty line. Each pass handles one
  // newline-separated paragraph, and every paragraph pushes at least one line.
  while (start <= text.size())
  {
    const size_t nl = text.find('\n', start);
    const std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    std::string line;
    size_t i = 0;
    while (i <= para.size())
    {
      const size_t sp = para.find(' ', i);
      std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
      const std::string candidate = line.empty() ? word : line + " " + word;
      if (Width(g, t, candidate) <= maxW)
        line = candidate;
      else
      {
        if (!line.empty()) lines.push_back(line);
        line.clear();
        // A word that is too wide by itself is split. cut starts one byte short and backs off
        // while it lands on a continuation byte or the head is still too wide, keeping at least
        // one byte. Each head becomes its own line, and the remainder starts the next line.
        while (Width(g, t, word) > maxW && word.size() > 1)
        {
          size_t cut = word.size() - 1;
          while (cut > 1 && (IsContinuationByte(static_cast<unsigned char>(word[cut])) || Width(g, t, word.substr(0, cut)) > maxW))
            --cut;
          lines.push_back(word.substr(0, cut));
          word = word.substr(cut);
        }
        line = word;
      }
      if (sp == std::string::npos) break;
      i = sp + 1;
    }
    // The final partial line of each paragraph is always kept, even when it is empty.
    lines.push_back(line);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

} // namespace

// Function-local statics build each style once, on first use, and every box shares it.
const IText& IMessageBoxOverlay::TitleText()
{
  static const IText text(15.f, COLOR_WHITE, "Roboto-Bold", EAlign::Near, EVAlign::Middle);
  return text;
}

const IText& IMessageBoxOverlay::BodyText()
{
  static const IText text(14.f, IColor(255, 225, 228, 232), "Roboto-Regular", EAlign::Near, EVAlign::Middle);
  return text;
}

IMessageBoxOverlay::IMessageBoxOverlay(const char* text, const char* title, EMsgBoxType type,
                                       IMsgBoxCompletionHandlerFunc completion)
  : mText(text ? text : ""), mTitle(title ? title : ""), mType(type), mCompletion(std::move(completion))
{
  // Each type maps to a fixed button list in display order, and any other type falls back to a
  // single OK. This guarantees that mButtons is never empty, which front() relies on.
  switch (type)
  {
    case kMB_OKCANCEL: mButtons = {{"OK", kOK, {}}, {"Cancel", kCANCEL, {}}}; break;
    case kMB_YESNOCANCEL: mButtons = {{"Yes", kYES, {}}, {"No", kNO, {}}, {"Cancel", kCANCEL, {}}}; break;
    case kMB_YESNO: mButtons = {{"Yes", kYES, {}}, {"No", kNO, {}}}; break;
    case kMB_RETRYCANCEL: mButtons = {{"Retry", kRETRY, {}}, {"Cancel", kCANCEL, {}}}; break;
    case kMB_OK:
    default: mButtons = {{"OK", kOK, {}}}; break;
  }
}

EMsgBoxResult IMessageBoxOverlay::GetReturnResult() const { return mButtons.front().result; }

EMsgBoxResult IMessageBoxOverlay::GetEscapeResult() const
{
  // Cancel takes priority over No, so Yes/No/Cancel escapes to Cancel and Yes/No escapes to No.
  for (const Button& b : mButtons)
    if (b.result == kCANCEL) return kCANCEL;
  for (const Button& b : mButtons)
    if (b.result == kNO) return kNO;
  return mButtons.front().result;
}

void IMessageBoxOverlay::RunCompletion(EMsgBoxResult result)
{
  if (mCompletion)
  {
    // The handler is moved out and the member nulled before the call, so a completion that
    // re-enters RunCompletion finds nothing to run.
    IMsgBoxCompletionHandlerFunc completion = std::move(mCompletion);
    mCompletion = nullptr;
    completion(result);
  }
}

void IMessageBoxOverlay::Layout(const IGraphics& g)
{
  const float winW = static_cast<float>(g.Width());
  const float winH = static_cast<float>(g.Height());
  // The wrap width is at most kMaxTextW and shrinks with the window, but never below 40; e.g. a
  // 400-wide window gives min(480, 400 - 40 - 40) = 320.
  const float maxTextW = std::max(40.f, std::min(kMaxTextW, winW - 2.f * kPad - 40.f));
  mLines = Wrap(g, BodyText(), mText, maxTextW);

  // Lines are capped by the window height less a fixed 160, with at least one line kept; e.g. a
  // height of 340 allows (340 - 160) / 18 = 10 lines.
  const int maxLines = std::max(1, static_cast<int>((winH - 160.f) / kLineHeight));
  if (static_cast<int>(mLines.size()) > maxLines)
  {
    mLines.resize(static_cast<size_t>(maxLines));
    mLines.back() += "\xE2\x80\xA6"; // ellipsis: the rest does not fit
  }

  // The content width is the widest of the title, any body line and the button row; e.g. three
  // buttons need 3 * 84 + 2 * 10 = 272.
  float contentW = Width(g, TitleText(), mTitle);
  for (const std::string& line : mLines) contentW = std::max(contentW, Width(g, BodyText(), line));
  const float buttonsW = NButtons() * kButtonW + (NButtons() - 1) * kButtonGap;
  contentW = std::max(contentW, buttonsW);

  // The width is the content plus padding, at least kMinBoxW and at most the window less 40
  // (unless that is under kMinBoxW). The height stacks the parts; e.g. two lines give 20 + 22 + 8
  // + 36 + 16 + 28 + 20 = 150.
  const float boxW = std::min(std::max(contentW + 2.f * kPad, kMinBoxW), std::max(kMinBoxW, winW - 40.f));
  const float boxH = kPad + kTitleHeight + 8.f + kLineHeight * mLines.size() + 16.f + kButtonH + kPad;
  mBox = IRECT(0.f, 0.f, boxW, boxH).GetTranslated(0.5f * (winW - boxW), 0.5f * (winH - boxH));
  mTitleRect = IRECT(mBox.L + kPad, mBox.T + kPad, mBox.R - kPad, mBox.T + kPad + kTitleHeight);

  // Buttons are right-aligned on the bottom row in mButtons order, so the first one, the Return
  // answer, is the leftmost.
  float x = mBox.R - kPad - buttonsW;
  const float y = mBox.B - kPad - kButtonH;
  for (Button& b : mButtons)
  {
    b.rect = IRECT(x, y, x + kButtonW, y + kButtonH);
    x += kButtonW + kButtonGap;
  }
}

int IMessageBoxOverlay::ButtonAt(float x, float y) const
{
  // The first button whose rectangle from the last Layout contains the point wins.
  for (int i = 0; i < NButtons(); ++i)
    if (mButtons[static_cast<size_t>(i)].rect.Contains(x, y)) return i;
  return -1;
}

void IMessageBoxOverlay::Draw(IGraphics& g)
{
  // Layout runs on every draw, so the box follows changes in window size.
  Layout(g);
  g.FillRect(kDimColor, g.GetBounds());
  g.FillRoundRect(kBoxColor, mBox, 6.f);
  g.DrawRoundRect(kBoxFrameColor, mBox, 6.f, nullptr, 1.f);
  g.DrawText(TitleText(), mTitle.c_str(), mTitleRect);

  float y = mTitleRect.B + 8.f;
  for (const std::string& line : mLines)
  {
    g.DrawText(BodyText(), line.c_str(), IRECT(mBox.L + kPad, y, mBox.R - kPad, y + kLineHeight));
    y += kLineHeight;
  }

  const IText buttonText(14.f, COLOR_WHITE, "Roboto-Regular", EAlign::Center, EVAlign::Middle);
  for (int i = 0; i < NButtons(); ++i)
  {
    const Button& b = mButtons[static_cast<size_t>(i)];
    // When both indices name the same button, the pressed colour wins over the hover colour.
    const IColor& fill = i == mPressed ? kButtonPressedColor : (i == mHover ? kButtonHoverColor : kButtonColor);
    g.FillRoundRect(fill, b.rect, 4.f);
    g.DrawRoundRect(kBoxFrameColor, b.rect, 4.f, nullptr, 1.f);
    g.DrawText(buttonText, b.label, b.rect);
  }
}

} // namespace iplug::igraphics
