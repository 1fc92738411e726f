#pragma once

// The in-window single-line text editor that a control opens for typing a value. It keeps the
// text as UTF-8 with a caret and a selection; IGraphics routes keys and clicks to it and hands
// the result to the control when it commits.

#include "framework/graphics/IGraphicsStructs.h"

#include <string>

namespace iplug::igraphics {

class ITextEntry
{
public:
  enum class EResult { None, Commit, Cancel };

  static constexpr int kMaxLength = 256; // bytes

  ITextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str, int valIdx);

  IControl& GetControl() const { return mControl; }
  int GetValIdx() const { return mValIdx; }
  const IRECT& GetBounds() const { return mBounds; }
  const IText& GetTextStyle() const { return mText; }

  const std::string& GetText() const { return mStr; }
  int GetCaret() const { return mCaret; }
  int GetSelectionStart() const { return mCaret < mAnchor ? mCaret : mAnchor; }
  int GetSelectionEnd() const { return mCaret < mAnchor ? mAnchor : mCaret; }
  bool HasSelection() const { return mCaret != mAnchor; }

  // Applies one key: typing replaces the selection, Backspace/Delete remove the selection or
  // one character, arrows/Home/End move (Shift extends the selection), Ctrl+A selects all,
  // Return and Tab commit, Escape cancels.
  EResult OnKey(const IKeyPress& key);

  // Click and drag inside the editor place the caret and extend the selection.
  void OnMouseDown(IGraphics& g, float x, bool extend);
  void OnMouseDrag(IGraphics& g, float x);

  void Draw(IGraphics& g);

private:
  void Insert(const char* utf8);
  void DeleteSelection();
  int PrevBoundary(int pos) const;
  int NextBoundary(int pos) const;
  // Left edge of the text as drawn, for caret placement.
  float TextOriginX(IGraphics& g) const;
  float PrefixWidth(IGraphics& g, int bytes) const;
  int CaretFromX(IGraphics& g, float x) const;

  IControl& mControl;
  IText mText;
  IRECT mBounds;
  int mValIdx;
  std::string mStr;
  int mCaret = 0;
  int mAnchor = 0;
};

} // namespace iplug::igraphics
