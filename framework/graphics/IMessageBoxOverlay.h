#pragma once

// A message box drawn inside the editor window: the window is dimmed, a box in the middle shows
// the title, the text (wrapped at spaces) and one button per answer. It never blocks: the box
// stays until a button is clicked (or Return / Escape is pressed) and then runs its completion.

#include "framework/graphics/IGraphicsStructs.h"

#include <string>
#include <vector>

namespace iplug::igraphics {

class IMessageBoxOverlay
{
public:
  IMessageBoxOverlay(const char* text, const char* title, EMsgBoxType type, IMsgBoxCompletionHandlerFunc completion);

  const std::string& GetText() const { return mText; }
  const std::string& GetTitle() const { return mTitle; }
  EMsgBoxType GetType() const { return mType; }

  int NButtons() const { return static_cast<int>(mButtons.size()); }
  const char* GetButtonLabel(int i) const { return mButtons[static_cast<size_t>(i)].label; }
  EMsgBoxResult GetButtonResult(int i) const { return mButtons[static_cast<size_t>(i)].result; }
  // Places box, lines and buttons for the window of graphics; call before hit tests and drawing.
  void Layout(const IGraphics& g);
  const IRECT& GetBoxRECT() const { return mBox; }
  IRECT GetButtonRECT(int i) const { return mButtons[static_cast<size_t>(i)].rect; }
  const std::vector<std::string>& GetLines() const { return mLines; }
  // Index of the button at (x, y), or -1.
  int ButtonAt(float x, float y) const;

  void SetHoverButton(int i) { mHover = i; }
  void SetPressedButton(int i) { mPressed = i; }
  int GetPressedButton() const { return mPressed; }

  // Answer for Return (the first button) and for Escape (Cancel/No when offered, else the first).
  EMsgBoxResult GetReturnResult() const;
  EMsgBoxResult GetEscapeResult() const;

  void RunCompletion(EMsgBoxResult result);

  void Draw(IGraphics& g);

  static const IText& TitleText();
  static const IText& BodyText();

private:
  struct Button
  {
    const char* label;
    EMsgBoxResult result;
    IRECT rect;
  };

  std::string mText;
  std::string mTitle;
  EMsgBoxType mType;
  IMsgBoxCompletionHandlerFunc mCompletion;
  std::vector<Button> mButtons;
  std::vector<std::string> mLines;
  IRECT mBox;
  IRECT mTitleRect;
  int mHover = -1;
  int mPressed = -1;
};

} // namespace iplug::igraphics
