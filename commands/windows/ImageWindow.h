#pragma once
// What the other windows and the DDE server call of the image window
// (frm_Image, found as kImageWindow). Working copies share the name: the
// first loaded one is the main image window, findWindows gives them all.

#include "commands/windows/FormInterface.h"

#include <cstdint>

class KVView;

namespace tvx::commands {

class ImageWindow : public virtual FormInterface {
  public:
    // The page viewer (hBmp, Filename, FitImage, Greyscale, MouseMode,
    // StartDoc/PrintImage/EndDoc ...).
    virtual KVView& KVView1() = 0;
    // True for a working copy: it ignores page navigation and stays open
    // when another archive is opened.
    virtual bool CopyMode() const = 0;
    virtual void SetCopyMode(bool copyMode) = 0;
    // True while the window shows an embedded document.
    virtual bool EDOCMode() const = 0;
    // Unloads the window; its viewer frees the slot it shows.
    virtual void DoUnload() = 0;
    // Shows the current layered page again with the layer chosen in the
    // decompression settings.
    virtual void ReLoadPVF() = 0;
    // The revision buttons of the page shown: shown or hidden together, the
    // back button enabled while an earlier revision exists, the forward
    // button while a later one does.
    virtual void showRevisionButtons(bool shown, bool backEnabled, bool forwardEnabled) = 0;
};

// The image window the view commands act on: the main window's active
// child when it is an image window, else the first loaded one; null when
// none is loaded.
ImageWindow* Get_ImageForm();

} // namespace tvx::commands
