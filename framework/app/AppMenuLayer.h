// The standalone application's own layer over the editor: a small menu button in the window's
// top-right corner (shown while the pointer is near it) with Preferences, About, Quit and the
// application's extra items; the keyboard shortcuts (Ctrl+, Ctrl+Q and extras); and the
// Preferences panel, drawn in the window with its own controls. Commands are posted to the main
// window, so they run from the main loop, never inside the window's event handling.
#pragma once

#include "framework/app/PreferencesForm.h"
#include "framework/app/Win32.h"
#include "framework/graphics/IGraphics.h"

#include <memory>
#include <string>
#include <vector>

namespace iplug {

class IPlugAPPHost;

class AppMenuLayer final : public igraphics::IGraphicsHostLayer
{
public:
  AppMenuLayer(IPlugAPPHost& host, HWND window);

  // An item of the menu; with key, also the shortcut Ctrl(+Shift)+key.
  void AddItem(const char* label, int command, char key = 0, bool shift = false);

  // The Preferences panel, filled from the host's settings and device probes.
  void OpenPreferences();
  bool IsPreferencesOpen() const { return mForm != nullptr; }
  PreferencesForm* GetPreferencesForm() { return mForm.get(); }
  // OK applies the form's settings through the host; Cancel changes nothing.
  void ClosePreferences(bool apply);
  bool IsMenuOpen() const { return mMenuOpen; }

  // Where things are, for drawing and tests (window coordinates).
  igraphics::IRECT MenuButtonRect(const igraphics::IGraphics& g) const;
  igraphics::IRECT MenuItemRect(const igraphics::IGraphics& g, int item) const;
  igraphics::IRECT PanelRect(const igraphics::IGraphics& g) const;
  igraphics::IRECT RowValueRect(const igraphics::IGraphics& g, int row) const;
  igraphics::IRECT OkButtonRect(const igraphics::IGraphics& g) const;
  igraphics::IRECT CancelButtonRect(const igraphics::IGraphics& g) const;
  // The note above the buttons in the no-device mode, where it is drawn and in which text. OK
  // restarts the silent driver at once, so the rate and buffer size chosen apply at once; the
  // devices chosen are only written to the settings file.
  static constexpr const char* kNoDeviceNote =
      "Started without devices: rate and buffer size apply now; devices are only saved.";
  igraphics::IRECT NoteRect(const igraphics::IGraphics& g) const;
  static igraphics::IText NoteText();
  int NItems() const { return static_cast<int>(mItems.size()); }

  // IGraphicsHostLayer
  void Draw(igraphics::IGraphics& g) override;
  bool IsDirty() const override { return mDirty; }
  bool IsModal() const override { return mForm != nullptr; }
  bool OnMouseDown(igraphics::IGraphics& g, float x, float y, const igraphics::IMouseMod& mod) override;
  void OnMouseUp(igraphics::IGraphics& g, float x, float y, const igraphics::IMouseMod& mod) override;
  bool OnMouseMove(igraphics::IGraphics& g, float x, float y, const igraphics::IMouseMod& mod) override;
  bool OnKeyDown(igraphics::IGraphics& g, const igraphics::IKeyPress& key) override;

private:
  struct Item
  {
    std::string label;
    int command;
    char key;
    bool shift;
  };
  void PostCommand(int command);
  void DrawMenu(igraphics::IGraphics& g);
  void DrawPanel(igraphics::IGraphics& g);
  bool OnPanelMouseDown(igraphics::IGraphics& g, float x, float y);
  bool OnPanelKey(const igraphics::IKeyPress& key);

  IPlugAPPHost& mHost;
  HWND mWindow;
  std::vector<Item> mItems;
  std::unique_ptr<PreferencesForm> mForm;
  int mFocusRow = 0;
  bool mMenuOpen = false;
  bool mButtonShown = false;
  int mHoverItem = -1;
  bool mDirty = true;
};

} // namespace iplug
