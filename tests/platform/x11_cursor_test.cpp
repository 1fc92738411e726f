// Pointer shapes on the window, read back from the X server as the image the pointer shows.
#include <gtest/gtest.h>

#include "framework/platform/X11GLWindow.h"
#include "tests/platform/x_test_support.h"

#include <X11/extensions/Xfixes.h>
#include <dlfcn.h>

#include <vector>

namespace iplug::igraphics {
namespace {

// The pointer's current image, through libXfixes loaded at run time (the test program is not
// linked with it).
struct PointerImage
{
  // The server's serial for the image; the test compares serials to tell shapes apart.
  unsigned long serial = 0;
  int width = 0;
  int height = 0;
  // Set when any pixel has a nonzero alpha byte; a hidden pointer has none.
  bool anyVisiblePixel = false;
};

// All fields stay zero when the library, its symbol or the image is unavailable, so a width of 0
// tells the caller nothing was read.
PointerImage CurrentPointerImage(Display* display)
{
  using GetCursorImage = XFixesCursorImage* (*)(Display*);
  // Static, so the library is loaded once per process and shared by every later call.
  static void* library = dlopen("libXfixes.so.3", RTLD_NOW);
  static auto getCursorImage =
      library ? reinterpret_cast<GetCursorImage>(dlsym(library, "XFixesGetCursorImage")) : nullptr;
  PointerImage result;
  if (!getCursorImage)
    return result;
  XFixesCursorImage* image = getCursorImage(display);
  if (!image)
    return result;
  result.serial = image->cursor_serial;
  result.width = image->width;
  result.height = image->height;
  for (int i = 0; i < image->width * image->height; ++i)
    result.anyVisiblePixel = result.anyVisiblePixel || ((image->pixels[i] >> 24) & 0xff) != 0;
  // The image comes from Xlib and is released with XFree.
  XFree(image);
  return result;
}

TEST(X11Cursor, ShapesAndHidingReachTheServer)
{
  MOKAN_SKIP_WITHOUT_DISPLAY();
  // Held for the whole test because the test warps the one real pointer.
  const mokan::test::ExclusivePointer pointer;
  mokan::test::RecordingListener listener;
  std::string error;
  auto window = X11GLWindow::Create(mokan::test::QuietWindowOptions(4), listener, &error);
  ASSERT_NE(window, nullptr) << error;
  mokan::test::InputSender observer(window->GetWindow());
  Display* display = observer.GetDisplay();
  // A width of 0 means CurrentPointerImage read nothing, so the message names the library to
  // install.
  ASSERT_NE(CurrentPointerImage(display).width, 0) << "libXfixes (package libxfixes-dev) is missing";

  XWarpPointer(display, None, window->GetWindow(), 0, 0, 0, 0, 100, 100);
  // XSync makes the warp complete before the pointer is queried.
  XSync(display, False);
  // The pointer's image is that of the window under it: this one, on top of the others there.
  ::Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  XQueryPointer(display, window->GetWindow(), &root, &child, &rootX, &rootY, &x, &y, &mask);
  ASSERT_EQ(x, 100);
  ASSERT_EQ(y, 100);
  ::Window under = 0;
  // Translating the root point onto the root itself returns the top-level window under that point,
  // which must be the test window for its cursor to be shown.
  XTranslateCoordinates(display, root, root, rootX, rootY, &x, &y, &under);
  ASSERT_EQ(under, window->GetWindow()) << "another window covers the test window";
  // Each change goes out on the window's own connection and is synced there before the image is
  // read over the observer's connection.
  auto imageAfter = [&](auto change) {
    change();
    XSync(window->GetDisplay(), False);
    return CurrentPointerImage(display);
  };

  const PointerImage arrow = imageAfter([&] { window->SetCursor(ECursor::ARROW); });
  const PointerImage hand = imageAfter([&] { window->SetCursor(ECursor::HAND); });
  const PointerImage corner = imageAfter([&] { window->SetCursor(ECursor::SIZENWSE); });
  EXPECT_TRUE(arrow.anyVisiblePixel);
  EXPECT_TRUE(hand.anyVisiblePixel);
  // Distinct serials show that each SetCursor call reached the server as a different image.
  EXPECT_NE(hand.serial, arrow.serial);
  EXPECT_NE(corner.serial, hand.serial);
  EXPECT_NE(corner.serial, arrow.serial);

  const PointerImage hidden = imageAfter([&] {
    window->SetCursor(ECursor::HAND);
    window->HideCursor(true, false);
  });
  EXPECT_FALSE(hidden.anyVisiblePixel);
  const PointerImage shownAgain = imageAfter([&] { window->HideCursor(false, false); });
  // The serial read after showing again must equal the one captured for the hand, not a new image.
  EXPECT_EQ(shownAgain.serial, hand.serial) << "the shape from before hiding comes back";
}

} // namespace
} // namespace iplug::igraphics
