/*
 * Holds an editable single-line UTF-8 string with a caret and a selection anchor, and turns keys
 * and mouse positions into edits. Positions are byte offsets, moved by character boundaries. The
 * selection is the span between mAnchor and mCaret, in either order. Insert and both delete keys
 * go through DeleteSelection, so typing replaces any selection. OnKey reports Commit or Cancel for
 * the owner to act on, and the layout helpers measure prefixes through IGraphics to place the
 * text, the selection and the caret.
 */
#include "framework/graphics/ITextEntry.h"

#include "framework/graphics/IGraphics.h"

#include <cmath>

namespace iplug::igraphics {

namespace {

// The gap between the text and the entry box edges.
constexpr float kPadding = 3.f;

bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

} // namespace

ITextEntry::ITextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str, int valIdx)
  : mControl(control), mText(text), mBounds(bounds), mValIdx(valIdx)
{
  // Insert leaves the caret after the initial text, so resetting the anchor to 0 selects all of
  // it.
  Insert(str ? str : "");
  mAnchor = 0; // everything selected: typing replaces the old value
}

int ITextEntry::PrevBoundary(int pos) const
{
  // Steps back one byte, then past any continuation bytes; e.g. with a 3-byte character at bytes
  // 4..6, position 7 returns 4.
  if (pos <= 0) return 0;
  --pos;
  while (pos > 0 && IsContinuationByte(static_cast<unsigned char>(mStr[static_cast<size_t>(pos)]))) --pos;
  return pos;
}

int ITextEntry::NextBoundary(int pos) const
{
  const int n = static_cast<int>(mStr.size());
  if (pos >= n) return n;
  ++pos;
  while (pos < n && IsContinuationByte(static_cast<unsigned char>(mStr[static_cast<size_t>(pos)]))) ++pos;
  return pos;
}

void ITextEntry::DeleteSelection()
{
  const int s = GetSelectionStart();
  const int e = GetSelectionEnd();
  // The bounds are ordered, so this works whichever way the selection was made; an empty selection
  // erases nothing.
  mStr.erase(static_cast<size_t>(s), static_cast<size_t>(e - s));
  mCaret = mAnchor = s;
}

void ITextEntry::Insert(const char* utf8)
{
  DeleteSelection();
  std::string add;
  for (const char* p = utf8; *p; ++p)
  {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c != 0x7F) add.push_back(*p); // no control characters (newlines, tabs)
  }
  // Keep within the length limit without splitting a character.
  const size_t room = mStr.size() < kMaxLength ? kMaxLength - mStr.size() : 0;
  // If the cut lands on a continuation byte it backs up to that character's lead byte, so only
  // whole characters are kept; e.g. room 2 before a single 3-byte character keeps none of it.
  if (add.size() > room)
  {
    size_t cut = room;
    while (cut > 0 && IsContinuationByte(static_cast<unsigned char>(add[cut]))) --cut;
    add.resize(cut);
  }
  // The caret is where DeleteSelection left it, at the former start of the selection.
  mStr.insert(static_cast<size_t>(mCaret), add);
  mCaret += static_cast<int>(add.size());
  mAnchor = mCaret;
}

ITextEntry::EResult ITextEntry::OnKey(const IKeyPress& key)
{
  const int n = static_cast<int>(mStr.size());
  switch (key.key)
  {
    case EKey::Return:
    case EKey::Tab: return EResult::Commit;
    case EKey::Escape: return EResult::Cancel;
    case EKey::Backspace:
      // With no selection, the anchor moves one character back so the shared delete removes that
      // character; at position 0 the span is empty and nothing changes.
      if (!HasSelection()) mAnchor = PrevBoundary(mCaret);
      DeleteSelection();
      return EResult::None;
    case EKey::Delete:
      if (!HasSelection()) mAnchor = NextBoundary(mCaret);
      DeleteSelection();
      return EResult::None;
    case EKey::Left:
      // Without Shift, an existing selection collapses to its left edge instead of moving; with
      // Shift only the caret moves, so the selection grows or shrinks.
      if (HasSelection() && !key.S) mCaret = GetSelectionStart();
      else mCaret = PrevBoundary(mCaret);
      if (!key.S) mAnchor = mCaret;
      return EResult::None;
    case EKey::Right:
      if (HasSelection() && !key.S) mCaret = GetSelectionEnd();
      else mCaret = NextBoundary(mCaret);
      if (!key.S) mAnchor = mCaret;
      return EResult::None;
    case EKey::Home:
    // On a single line, Up and Down act as Home and End.
    case EKey::Up:
      mCaret = 0;
      if (!key.S) mAnchor = mCaret;
      return EResult::None;
    case EKey::End:
    case EKey::Down:
      mCaret = n;
      if (!key.S) mAnchor = mCaret;
      return EResult::None;
    case EKey::SelectAll:
      mAnchor = 0;
      mCaret = n;
      return EResult::None;
    case EKey::None:
      // Only text typed without Ctrl or Alt is inserted, so shortcuts do not type characters.
      if (key.utf8[0] != '\0' && !key.C && !key.A) Insert(key.utf8);
      return EResult::None;
  }
  return EResult::None;
}

float ITextEntry::PrefixWidth(IGraphics& g, int bytes) const
{
  if (bytes <= 0) return 0.f;
  IRECT r;
  return g.MeasureText(mText, mStr.substr(0, static_cast<size_t>(bytes)).c_str(), r);
}

float ITextEntry::TextOriginX(IGraphics& g) const
{
  const float w = PrefixWidth(g, static_cast<int>(mStr.size()));
  const float inner = mBounds.W() - 2.f * kPadding;
  // Alignment only applies while the text fits; e.g. Far alignment in a 100-wide box with 60-wide
  // text puts the origin at R - 3 - 60.
  if (w >= inner) return mBounds.L + kPadding; // too long: keep the start visible
  switch (mText.mAlign)
  {
    case EAlign::Near: return mBounds.L + kPadding;
    case EAlign::Center: return mBounds.MW() - 0.5f * w;
    case EAlign::Far: return mBounds.R - kPadding - w;
  }
  return mBounds.L + kPadding;
}

int ITextEntry::CaretFromX(IGraphics& g, float x) const
{
  const float origin = TextOriginX(g);
  const int n = static_cast<int>(mStr.size());
  int best = 0;
  // Compares the x position with every character boundary, starting at the start of the text, and
  // keeps the nearest; a tie keeps the earlier boundary.
  float bestDist = std::fabs(x - origin);
  int pos = 0;
  while (pos < n)
  {
    pos = NextBoundary(pos);
    const float d = std::fabs(x - (origin + PrefixWidth(g, pos)));
    if (d < bestDist)
    {
      best = pos;
      bestDist = d;
    }
  }
  return best;
}

void ITextEntry::OnMouseDown(IGraphics& g, float x, bool extend)
{
  mCaret = CaretFromX(g, x);
  // With extend (a shift-click) the anchor stays, so the selection runs from it to the new caret.
  if (!extend) mAnchor = mCaret;
}

// Only the caret moves, so the selection grows from the anchor that the press set.
void ITextEntry::OnMouseDrag(IGraphics& g, float x) { mCaret = CaretFromX(g, x); }

void ITextEntry::Draw(IGraphics& g)
{
  g.FillRect(mText.mTextEntryBGColor, mBounds);
  g.DrawRect(mText.mTextEntryFGColor.WithAlpha(128), mBounds);

  const float origin = TextOriginX(g);
  const float top = mBounds.T + 2.f;
  const float bottom = mBounds.B - 2.f;
  // The highlight is drawn before the text, so the glyphs stay on top of it.
  if (HasSelection())
  {
    const float x1 = origin + PrefixWidth(g, GetSelectionStart());
    const float x2 = origin + PrefixWidth(g, GetSelectionEnd());
    g.FillRect(IColor(255, 173, 204, 255), IRECT(x1, top, x2, bottom));
  }

  IText style = mText;
  style.mFGColor = mText.mTextEntryFGColor;
  // The text is drawn left-aligned at the origin, because TextOriginX has already applied the
  // alignment.
  style.mAlign = EAlign::Near;
  const float w = PrefixWidth(g, static_cast<int>(mStr.size()));
  g.DrawText(style, mStr.c_str(), IRECT(origin, mBounds.T, origin + w + 1.f, mBounds.B));

  const float caretX = origin + PrefixWidth(g, mCaret);
  g.DrawLine(mText.mTextEntryFGColor, caretX, top, caretX, bottom, nullptr, 1.f);
}

} // namespace iplug::igraphics
