#pragma once
// The state block of one page viewer: everything the viewer knows about the
// page it shows, its geometry on the window, the mouse operation under way
// and the print settings. One block per viewer; nothing here is shared
// between viewers (the last-result word and the shared cursors are).

#include <QString>

#include <cstdint>
#include <vector>

namespace tvx::kvscan::view {

struct ViewerState {
    // Full window size as the last resize saw it (at least 1).
    uint16_t ClientWidth = 1;
    uint16_t ClientHeight = 1;
    QString FileName; // loaded through Filename; empty when none
    bool HasFileName = false;
    int16_t ShownSlot = 0;
    uint16_t BmpValue = 0; // slot, or 32000 for a file without a displayable image
    int16_t BitmapWidth = 0;
    int16_t BitmapHeight = 0;
    uint16_t DpiX = 0;
    uint16_t DpiY = 0;
    int16_t FitMode = -2;
    int16_t ImageLeft = 0;
    int16_t ImageTop = 0;
    int16_t ImageWidth = 0;
    int16_t ImageHeight = 0;
    int16_t Orientation = 0;
    uint32_t CompressedSize = 0;
    uint32_t UncompressedSize = 0;
    uint16_t ImageFormat = 0;
    uint16_t BitsPerPixel = 0;
    uint16_t MouseMode = 0;
    uint16_t CursorState = 0;
    uint32_t ScaleWidth = 0;
    uint32_t ScaleHeight = 0;
    uint16_t Greyscale = 0;
    uint16_t AnnotationsChanged = 0;
    int16_t AutoPaint = -1;
    int32_t MemoryDC = 0;
    int16_t BorderSize = 0;
    int32_t PasteBitmap = 0;
    uint16_t FrameShown = 0;
    uint16_t PrintMode = 0;
    uint16_t PrintWidth = 0;
    uint16_t PrintHeight = 0;
    uint16_t PrintPaperSize = 0;
    uint16_t PrintBin = 0;
    uint16_t PrintOrientation = 0;
    uint16_t PrintQuality = 0;
    uint32_t DpiScaleFactor = 0;
    uint16_t DpiXOverride = 0;
    uint16_t DpiYOverride = 0;
    QString PrintDevice;
    uint16_t PrintCopies = 0;
    int16_t HideAnnotations = 0;
    uint16_t SaveFormat = 0;
    QString PrintDriver;
    QString PrintPort;
    uint32_t ZoomX = 0xFFFF;
    uint32_t ZoomY = 0xFFFF;
    uint16_t DragState = 0; // 0 none, 1 left-button operation, 2 right-button pan
    uint16_t DragStep = 0;  // band shape of the running drag
    int16_t FrameLeft = 0;
    int16_t FrameTop = 0;
    int16_t FrameRight = 0;
    int16_t FrameBottom = 0;
    int16_t MouseX = 0;
    int16_t MouseY = 0;
    uint16_t PolylineFlag = 0;
    int16_t HitPart = 0;
    int16_t PasteSlot = 0;
    uint32_t SelectedAnnotation = 0;
    int16_t AppliedFit = -100;
    uint16_t ViewAreaWidth = 0;
    uint16_t ViewAreaHeight = 0;
    int16_t RevisionsCache = -1;
    std::vector<int32_t> ValueList; // capability values of the scanner source
    uint16_t PrinterDuplex = 0;
    // Scroll bars as the last update left them (the window style's
    // WS_HSCROLL / WS_VSCROLL).
    bool HorizontalBar = false;
    bool VerticalBar = false;
    int HorizontalRange = 0;
    int VerticalRange = 0;
};

// Thickness of a scroll bar in pixels (the system metric both bars share).
int scrollBarExtent();

} // namespace tvx::kvscan::view
