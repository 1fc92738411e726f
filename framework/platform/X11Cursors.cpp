/*
 * Creates X cursors lazily from the cursor font, keeps one per shape in a map, and builds the
 * invisible cursor once. The destructor frees every cursor made on mDisplay, so that display must
 * still be open when it runs.
 */
#include "framework/platform/X11Cursors.h"

#include <X11/cursorfont.h>

namespace iplug::igraphics {

X11Cursors::~X11Cursors()
{
  for (const auto& [shape, cursor] : mCursors)
    XFreeCursor(mDisplay, cursor);
  // The invisible cursor exists only if Invisible was called.
  if (mInvisible != None)
    XFreeCursor(mDisplay, mInvisible);
}

unsigned int X11Cursors::FontGlyph(ECursor shape)
{
  switch (shape)
  {
    case ECursor::ARROW: return XC_left_ptr;
    case ECursor::IBEAM: return XC_xterm;
    case ECursor::WAIT: return XC_watch;
    case ECursor::CROSS: return XC_crosshair;
    case ECursor::UPARROW: return XC_sb_up_arrow;
    case ECursor::SIZENWSE: return XC_bottom_right_corner;
    case ECursor::SIZENESW: return XC_bottom_left_corner;
    case ECursor::SIZEWE: return XC_sb_h_double_arrow;
    case ECursor::SIZENS: return XC_sb_v_double_arrow;
    case ECursor::SIZEALL: return XC_fleur;
    case ECursor::INO: return XC_X_cursor;
    case ECursor::HAND: return XC_hand2;
    case ECursor::APPSTARTING: return XC_watch;
    case ECursor::HELP: return XC_question_arrow;
  }
  // Any value outside the listed shapes falls back to the arrow.
  return XC_left_ptr;
}

Cursor X11Cursors::Get(ECursor shape)
{
  auto it = mCursors.find(shape);
  if (it != mCursors.end())
    return it->second;
  // Only a cache miss creates a cursor, so each shape is created at most once and later calls
  // return the same one.
  const Cursor cursor = XCreateFontCursor(mDisplay, FontGlyph(shape));
  mCursors.emplace(shape, cursor);
  return cursor;
}

Cursor X11Cursors::Invisible()
{
  if (mInvisible == None)
  {
    // A 1 x 1 cursor whose mask is empty shows nothing.
    static const char kEmptyBits[1] = {0};
    const Pixmap blank = XCreateBitmapFromData(mDisplay, DefaultRootWindow(mDisplay), kEmptyBits, 1, 1);
    XColor black{};
    mInvisible = XCreatePixmapCursor(mDisplay, blank, blank, &black, &black, 0, 0);
    // The cursor keeps what it needs from the bitmap, so the bitmap is freed at once.
    XFreePixmap(mDisplay, blank);
  }
  return mInvisible;
}

} // namespace iplug::igraphics
