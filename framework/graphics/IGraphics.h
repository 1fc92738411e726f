#pragma once

// One open editor's drawing context: the control list, layout on resize, the frame loop,
// event dispatch, drawing primitives and the in-window overlays (text entry, tooltip, message
// boxes). It draws through an IGraphicsBackend and reaches the window system only through an
// IPlatformWindow and the process-wide IGraphicsServices.

#include "framework/graphics/IGraphicsBackend.h"
#include "framework/graphics/IGraphicsPlatform.h"
#include "framework/graphics/IGraphicsStructs.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace iplug::igraphics {

class IControl;
class IGEditorDelegate;
class ICornerResizerControl;
class ITextEntry;
class IMessageBoxOverlay;

// A layer that whoever owns the editor's window draws above the editor's controls and below
// message boxes (the standalone application's menu and Preferences panel). It sees input before
// the controls: an event it takes goes no further.
class IGraphicsHostLayer
{
public:
  virtual ~IGraphicsHostLayer() = default;
  virtual void Draw(IGraphics& g) = 0;
  virtual bool IsDirty() const = 0;
  // True while the layer covers the editor (a panel is open): the editor then gets no input.
  virtual bool IsModal() const = 0;
  // Each returns true when the layer took the event.
  virtual bool OnMouseDown(IGraphics& g, float x, float y, const IMouseMod& mod) = 0;
  virtual void OnMouseUp(IGraphics& g, float x, float y, const IMouseMod& mod) = 0;
  virtual bool OnMouseMove(IGraphics& g, float x, float y, const IMouseMod& mod) = 0;
  virtual bool OnKeyDown(IGraphics& g, const IKeyPress& key) = 0;
};

class IGraphics
{
public:
  IGraphics(IGEditorDelegate& dlg, int width, int height, int fps = 60, float scale = 1.f);
  virtual ~IGraphics();

  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // --- platform ------------------------------------------------------------------------------
  // Gives the graphics its native window; its back end becomes the drawing back end. Must come
  // before the layout loads fonts and bitmaps.
  void AttachPlatformWindow(std::unique_ptr<IPlatformWindow> window);
  IPlatformWindow* GetPlatformWindow() const { return mWindow.get(); }
  void* GetWindowHandle() const;
  // A back end owned by the graphics, for use without a window (tests, off-screen drawing).
  void SetBackend(std::unique_ptr<IGraphicsBackend> backend);
  IGraphicsBackend& GetBackend() const { return *mBackend; }

  IGEditorDelegate* GetDelegate() const { return &mDelegate; }

  // --- size ----------------------------------------------------------------------------------
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  IRECT GetBounds() const { return IRECT(0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight)); }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  void SetScreenScale(float scale) { mScreenScale = scale > 0.f ? scale : 1.f; }
  int FPS() const { return mFPS; }

  void SetSizeConstraints(int minW, int maxW, int minH, int maxH);
  int GetMinWidth() const { return mMinWidth; }
  int GetMaxWidth() const { return mMaxWidth; }
  int GetMinHeight() const { return mMinHeight; }
  int GetMaxHeight() const { return mMaxHeight; }

  // The size changed (host, window manager): clamps to the constraints, updates Width/Height,
  // moves the corner handle, runs the layout when layout on resize is on, tells the delegate and
  // redraws everything. Returns false when the clamped size equals the current one.
  bool Resize(int width, int height);
  // The user resized from inside (corner handle): Resize, then ask the window to follow.
  void ResizeFromUI(int width, int height);

  void SetLayoutOnResize(bool layoutOnResize) { mLayoutOnResize = layoutOnResize; }
  bool GetLayoutOnResize() const { return mLayoutOnResize; }
  // Runs the delegate's layout function once.
  void RunLayout();

  // --- controls ------------------------------------------------------------------------------
  // Takes ownership and appends: creation order is drawing order, the reverse of hit order.
  IControl* AttachControl(IControl* control, int ctrlTag = kNoTag, const char* group = "");
  // A solid panel over the whole window inserted below every other control (index 0).
  void AttachPanelBackground(const IPattern& pattern);
  void AttachCornerResizer(EUIResizerMode mode = EUIResizerMode::Size, bool layoutOnResize = false,
                           const IColor& color = COLOR_TRANSLUCENT, const IColor& mouseOverColor = COLOR_BLACK,
                           const IColor& dragColor = COLOR_BLACK, float size = 20.f);
  ICornerResizerControl* GetCornerResizer() const { return mCornerResizer.get(); }

  // The controls of the list (not the corner handle or the overlays).
  int NControls() const { return static_cast<int>(mControls.size()); }
  IControl* GetControl(int idx) const;
  IControl* GetControlWithTag(int tag) const;
  void RemoveAllControls();

  void ForAllControls(const std::function<void(IControl&)>& func);
  // Every control bound to the parameter.
  void ForControlWithParam(int paramIdx, const std::function<void(IControl&)>& func);
  void SetAllControlsDirty();

  // --- frame loop ----------------------------------------------------------------------------
  // Called by the platform's frame timer (FPS() per second) with the GL context current: runs
  // animations and the tooltip timer and, when anything needs drawing, draws a frame. When only
  // parts of the window changed (controls marked dirty, or only areas of them) and the back end
  // keeps the last frame, only those parts are drawn again; otherwise the whole window is.
  // Returns true when a frame was drawn (the caller then presents it).
  bool ProcessFrame();
  // Draws a whole frame now, dirty or not.
  void Draw();
  bool IsDirty() const;
  // The part of the window being drawn right now: the whole window in a whole frame, one dirty
  // area in a frame that redraws parts. Drawing outside it is clipped away, so a control whose
  // drawing is costly may skip what lies outside it.
  IRECT GetDrawArea() const { return mDrawingArea ? mDrawArea : GetBounds(); }
  // The parts of the window the last frame drew again; empty when it drew the whole window.
  const std::vector<IRECT>& GetLastFrameAreas() const { return mDirtyAreas; }

  // Current time in ms from the graphics clock (steady clock; replaceable for tests).
  double NowMs() const;
  void SetClock(std::function<double()> clock) { mClock = std::move(clock); }

  // --- input from the platform (window coordinates, logical pixels) ----------------------------
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  // Pointer motion: a drag while a button is held, otherwise mouse-over.
  void OnMouseMove(float x, float y, const IMouseMod& mod);
  // The pointer left the window.
  void OnMouseOut();
  // d: +1 per notch up/away, -1 per notch down/towards.
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  // Whether a file dropped at (x, y) would be taken: the control under the point accepts drops
  // and no modal layer covers the editor.
  bool CanDrop(float x, float y) const;
  // A file dropped at (x, y): handed to the control under the point when it accepts drops.
  // True when it was.
  bool OnDrop(const char* path, float x, float y);
  // A key press; true when the graphics used it (text entry, message box).
  bool OnKeyDown(const IKeyPress& key);
  // The window lost the keyboard focus: an open text entry commits.
  void OnFocusLost();

  // Double-click rule: a second press of the same button on the same control within this time
  // and distance of the first.
  static constexpr double kDoubleClickMs = 400.0;
  static constexpr float kDoubleClickDistance = 4.f;

  // The topmost control at (x, y) that is not hidden, not disabled and does not ignore the mouse.
  IControl* GetMouseControl(float x, float y) const;
  // The control that holds the mouse between a press and its release, or null.
  IControl* GetCapturedControl() const { return mCapturedControl; }
  IControl* GetMouseOverControl() const { return mMouseOverControl; }

  // --- resources -----------------------------------------------------------------------------
  // Files are found by name through the delegate's resource lookup, else the graphics services'.
  // Registers a face found by file name. A face already registered under the id is kept.
  bool LoadFont(const char* fontID, const char* fileName);
  // Loads a picture found by file name; an empty bitmap (which draws nothing) on failure.
  IBitmap LoadBitmap(const char* name, int nStates = 1, bool framesAreHorizontal = false, int targetScale = 0);

  // --- drawing primitives (call from Draw) ---------------------------------------------------
  void FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr);
  void DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr, float thickness = 1.f);
  void FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius = 5.f, const IBlend* blend = nullptr);
  void DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius = 5.f, const IBlend* blend = nullptr,
                     float thickness = 1.f);
  // Rounded rectangles with a radius per corner: top-left, top-right, bottom-right, bottom-left.
  void FillRoundRect(const IColor& color, const IRECT& bounds, float rTL, float rTR, float rBR, float rBL,
                     const IBlend* blend = nullptr);
  void DrawRoundRect(const IColor& color, const IRECT& bounds, float rTL, float rTR, float rBR, float rBL,
                     const IBlend* blend, float thickness);
  void FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend = nullptr);
  void DrawCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend = nullptr, float thickness = 1.f);
  void FillEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr);
  void DrawEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr, float thickness = 1.f);
  void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend = nullptr,
                float thickness = 1.f, ELineCap cap = ELineCap::Butt);
  void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                    const IBlend* blend = nullptr);
  void DrawTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                    const IBlend* blend = nullptr, float thickness = 1.f);
  // Angles in degrees, 0 = 12 o'clock, clockwise.
  void DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2, const IBlend* blend = nullptr,
               float thickness = 1.f);
  void DrawRadialLine(const IColor& color, float cx, float cy, float angle, float rMin, float rMax,
                      const IBlend* blend = nullptr, float thickness = 1.f);
  // One line of UTF-8 text anchored in bounds by the text's alignment; no wrapping.
  void DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend = nullptr);
  // Width of the text; bounds receives its extent as DrawText would place it in bounds.
  float MeasureText(const IText& text, const char* str, IRECT& bounds) const;
  // Draws frame (0-based) of the bitmap at natural size at the top-left of bounds, moved to the
  // nearest whole pixel, clipped to the size of bounds.
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame = 0, const IBlend* blend = nullptr);

  // --- platform services ---------------------------------------------------------------------
  virtual void SetMouseCursor(ECursor cursor = ECursor::ARROW);
  ECursor GetMouseCursor() const { return mCursor; }
  virtual void HideMouseCursor(bool hide = true, bool lock = true);
  bool IsCursorHidden() const { return mCursorHidden; }

  // Opens the URL through the platform service. With confirmMsg the user is asked first (in a
  // message box); with errMsgOnFailure a failure is reported in a message box.
  virtual bool OpenURL(const char* url, const char* msgWindowTitle = nullptr, const char* confirmMsg = nullptr,
                       const char* errMsgOnFailure = nullptr);

  // The file dialog of the platform service. Without one, the completion runs at once as
  // cancelled (empty file name).
  virtual void PromptForFile(WDL_String& fileName, WDL_String& path, EFileAction action = EFileAction::Open,
                             const char* ext = "", IFileDialogCompletionHandlerFunc completion = nullptr);

  // Shows a box with the title, the text and its buttons inside the window and returns at once
  // (kNoResult); the completion runs with the button that closes it. Boxes queue: one shows at
  // a time, in order.
  virtual EMsgBoxResult ShowMessageBox(const char* text, const char* title, EMsgBoxType type = kMB_OK,
                                       IMsgBoxCompletionHandlerFunc completion = nullptr);
  int NMessageBoxes() const;
  // The box in front, or null.
  const IMessageBoxOverlay* GetMessageBox() const;

  // --- host layer ----------------------------------------------------------------------------
  // Not owned; null removes it. The owner removes it before it goes.
  void SetHostLayer(IGraphicsHostLayer* layer);
  IGraphicsHostLayer* GetHostLayer() const { return mHostLayer; }

  // --- tooltips ------------------------------------------------------------------------------
  void EnableTooltips(bool enable);
  bool TooltipsEnabled() const { return mTooltipsEnabled; }
  // Rest time before a tooltip appears.
  static constexpr double kTooltipDelayMs = 700.0;
  bool IsTooltipShown() const { return mTooltipShown; }
  const char* GetShownTooltip() const { return mTooltipText.c_str(); }

  // --- text entry ----------------------------------------------------------------------------
  // Opens a single-line editor over bounds for the control, filled with str (all selected).
  // A text entry already open commits first.
  void CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str, int valIdx = 0);
  bool IsTextEntryOpen() const;
  ITextEntry* GetTextEntry() const { return mTextEntry.get(); }
  // Hands the text to its control (OnTextEntryCompletion) and closes the entry.
  void CommitTextEntry();
  // Closes the entry without changing anything.
  void CancelTextEntry();
  // Called by controls that are destroyed or detached while they own overlays or capture.
  void ForgetControl(const IControl* control);

private:
  IResourceData LocateResource(const char* fileName) const;
  void ApplyBlend(const IBlend* blend);
  void PathRoundRectVarying(const IRECT& r, float rTL, float rTR, float rBR, float rBL);
  // False when the next frame must be drawn whole; otherwise mDirtyAreas holds the parts to draw.
  bool CollectDirtyAreas();
  // A whole frame with null areas.
  void DrawFrame(const std::vector<IRECT>* areas);
  void DrawArea(const IRECT& area);
  // Limits what follows to the area being drawn; nothing in a whole frame.
  void ClipToArea(const IRECT& area);
  void DrawControl(IControl& control, const IRECT& area);
  void DrawTooltip(const IRECT& area);
  void UpdateMouseOver(float x, float y, const IMouseMod& mod);
  void SetMouseOverControl(IControl* control);
  void HideTooltip();
  void UpdateTooltip(double nowMs);
  void PositionCornerResizer();
  void CloseTextEntry();
  IMessageBoxOverlay* FrontMessageBox() const;
  void DismissFrontMessageBox(EMsgBoxResult result);

  IGEditorDelegate& mDelegate;
  int mWidth;
  int mHeight;
  int mDefaultWidth;
  int mDefaultHeight;
  int mFPS;
  float mDrawScale;
  float mScreenScale = 1.f;
  int mMinWidth = kMinEditorWidth;
  int mMaxWidth = kMaxEditorWidth;
  int mMinHeight = kMinEditorHeight;
  int mMaxHeight = kMaxEditorHeight;
  bool mLayoutOnResize = false;
  bool mInLayout = false;

  std::unique_ptr<IPlatformWindow> mWindow;
  std::unique_ptr<IGraphicsBackend> mOwnedBackend;
  IGraphicsBackend* mBackend = nullptr;

  std::vector<std::unique_ptr<IControl>> mControls;
  std::unordered_map<int, IControl*> mTagMap;
  std::unique_ptr<ICornerResizerControl> mCornerResizer;
  std::unique_ptr<ITextEntry> mTextEntry;
  std::deque<std::unique_ptr<IMessageBoxOverlay>> mMessageBoxes;
  std::map<std::string, IBitmap> mBitmapCache;
  IGraphicsHostLayer* mHostLayer = nullptr;
  bool mOverlayDirty = true;
  bool mFullFrameNeeded = true;
  // More separate dirty areas than this are drawn as a whole frame.
  static constexpr size_t kMaxDirtyAreas = 8;
  std::vector<IRECT> mDirtyAreas; // keeps its capacity from frame to frame
  IRECT mDrawArea;
  bool mDrawingArea = false;

  // mouse state
  IControl* mCapturedControl = nullptr;
  IControl* mMouseOverControl = nullptr;
  bool mResizing = false;
  bool mMessageBoxHasMouse = false;
  bool mHostLayerHasMouse = false;
  bool mTextEntryHasMouse = false;
  int mGestureParamIdx = kNoParameter;
  float mLastX = 0.f;
  float mLastY = 0.f;
  float mResizeGrabDX = 0.f;
  float mResizeGrabDY = 0.f;
  double mLastDownMs = -1.0e9;
  float mLastDownX = 0.f;
  float mLastDownY = 0.f;
  bool mLastDownRight = false;
  IControl* mLastDownControl = nullptr;

  // cursor
  ECursor mCursor = ECursor::ARROW;
  bool mCursorHidden = false;

  // tooltip
  bool mTooltipsEnabled = false;
  bool mTooltipShown = false;
  bool mTooltipSuppressed = false;
  double mTooltipRestStartMs = 0.0;
  float mTooltipX = 0.f;
  float mTooltipY = 0.f;
  std::string mTooltipText;

  std::function<double()> mClock;
};

// The graphics factory the plug-in's factory function calls.
IGraphics* MakeGraphics(IGEditorDelegate& dlg, int width, int height, int fps = 60, float scale = 1.f);

} // namespace iplug::igraphics
