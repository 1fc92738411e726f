#pragma once
// Mouse pointer shapes for an X window, from the X cursor font, plus an invisible pointer for
// drags that hide the cursor.

#include "framework/graphics/IGraphicsStructs.h"

#include <X11/Xlib.h>

#include <map>

namespace iplug::igraphics {

class X11Cursors
{
public:
  explicit X11Cursors(Display* display) : mDisplay(display) {}
  ~X11Cursors();
  X11Cursors(const X11Cursors&) = delete;
  X11Cursors& operator=(const X11Cursors&) = delete;

  // The X cursor for a shape; created on first use and kept.
  Cursor Get(ECursor shape);
  Cursor Invisible();

  // The cursor font glyph that shows a shape.
  static unsigned int FontGlyph(ECursor shape);

private:
  Display* mDisplay;
  std::map<ECursor, Cursor> mCursors;
  Cursor mInvisible = None;
};

} // namespace iplug::igraphics
