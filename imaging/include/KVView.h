#pragma once
// KVView: kvscan's page viewer control. It shows one image slot at a time
// (a page loaded through Filename, or a slot handed over through hBmp or
// hBitmapImport), fitted, zoomed, scrolled and turned, with the page's
// annotations drawn over it; the mouse zooms, marks areas, annotates and
// edits the page by MouseMode; the print properties print through the
// viewer's print job.
//
// It is driven as the host drives an ActiveX control: properties (Q_PROPERTY)
// that act when they are set, command properties that only take a value
// (Q_INVOKABLE setters), and events (signals) that the host answers through
// their reference arguments (connect them directly). Hosts that bind by
// dispatch number use propertyByDispid / setPropertyByDispid /
// invokeByDispid / eventByDispid; one table maps the numbers to members.
// Wrong access (reading a command property, setting a read-only one) and
// unknown numbers throw tvx::errors::NumberedError.
//
// The viewer owns the slot it shows and unloads it when another takes its
// place or the viewer goes. Command properties leave their result in
// InternalErrorNr, one word shared by every viewer of the process.
//
// Bitmaps and device contexts pass as integer handles (hBitmapImport,
// hBitmapPaste, hDC): see createBitmapHandle and painterForHandle.

#include "imaging/include/kvscan_api.h"

#include <QImage>
#include <QMetaMethod>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <memory>

class QPainter;
class QScrollBar;

namespace tvx::kvscan::view {
struct ViewerState;
class ViewerInternals;
} // namespace tvx::kvscan::view

class KVSCAN_API KVView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(short hBmp READ hBmp WRITE sethBmp)
    Q_PROPERTY(QString Filename READ Filename WRITE setFilename)
    Q_PROPERTY(short InternalErrorNr READ InternalErrorNr WRITE setInternalErrorNr)
    Q_PROPERTY(short BitmapWidth READ BitmapWidth)
    Q_PROPERTY(short BitmapHeight READ BitmapHeight)
    Q_PROPERTY(short DPIHorizontal READ DPIHorizontal)
    Q_PROPERTY(short DPIVertical READ DPIVertical)
    Q_PROPERTY(short FitImage READ FitImage WRITE setFitImage)
    Q_PROPERTY(short ImageLeft READ ImageLeft WRITE setImageLeft)
    Q_PROPERTY(short ImageTop READ ImageTop WRITE setImageTop)
    Q_PROPERTY(short ImageWidth READ ImageWidth WRITE setImageWidth)
    Q_PROPERTY(short ImageHeight READ ImageHeight WRITE setImageHeight)
    Q_PROPERTY(short Orientation READ Orientation WRITE setOrientation)
    Q_PROPERTY(int CompressedSize READ CompressedSize)
    Q_PROPERTY(int UncompressedSize READ UncompressedSize)
    Q_PROPERTY(short ImageFormat READ ImageFormat WRITE setImageFormat)
    Q_PROPERTY(short BitsPerPixel READ BitsPerPixel)
    Q_PROPERTY(short MouseMode READ MouseMode WRITE setMouseMode)
    Q_PROPERTY(int ScaleWidth READ ScaleWidth)
    Q_PROPERTY(int ScaleHeight READ ScaleHeight)
    Q_PROPERTY(short Greyscale READ Greyscale WRITE setGreyscale)
    Q_PROPERTY(int hDC READ hDC WRITE sethDC)
    Q_PROPERTY(short AnnotationsChanged READ AnnotationsChangedFlag WRITE setAnnotationsChanged)
    Q_PROPERTY(short AutoPaint READ AutoPaint WRITE setAutoPaint)
    Q_PROPERTY(int hBitmapPaste READ hBitmapPaste WRITE sethBitmapPaste)
    Q_PROPERTY(short BorderSize READ BorderSize WRITE setBorderSize)
    Q_PROPERTY(short PrintMode READ PrintMode WRITE setPrintMode)
    Q_PROPERTY(short PrintWidth READ PrintWidth WRITE setPrintWidth)
    Q_PROPERTY(short PrintHeight READ PrintHeight WRITE setPrintHeight)
    Q_PROPERTY(short PrintPaperSize READ PrintPaperSize WRITE setPrintPaperSize)
    Q_PROPERTY(short PrintOrientation READ PrintOrientation WRITE setPrintOrientation)
    Q_PROPERTY(short PrintQuality READ PrintQuality WRITE setPrintQuality)
    Q_PROPERTY(int DPIScaleFaktor READ DPIScaleFaktor WRITE setDPIScaleFaktor)
    Q_PROPERTY(int DPIHorizontalOverride READ DPIHorizontalOverride WRITE setDPIHorizontalOverride)
    Q_PROPERTY(int DPIVerticalOverride READ DPIVerticalOverride WRITE setDPIVerticalOverride)
    Q_PROPERTY(short PrintBin READ PrintBin WRITE setPrintBin)
    Q_PROPERTY(QString PrintDevice READ PrintDevice WRITE setPrintDevice)
    Q_PROPERTY(short PrintCopies READ PrintCopies WRITE setPrintCopies)
    Q_PROPERTY(bool HideAnnotations READ HideAnnotations WRITE setHideAnnotations)
    Q_PROPERTY(short ListCount READ ListCount)
    Q_PROPERTY(short Revisions READ Revisions)
    Q_PROPERTY(short PrinterDuplex READ PrinterDuplex)
    Q_PROPERTY(int Parent READ Parent)
    Q_PROPERTY(int hWnd READ hWnd)

  public:
    explicit KVView(QWidget* parent = nullptr);
    ~KVView() override;
    KVView(const KVView&) = delete;
    KVView& operator=(const KVView&) = delete;

    // ---- Properties ----
    short hBmp() const;
    void sethBmp(short value);
    QString Filename() const;
    void setFilename(const QString& name);
    short InternalErrorNr() const;
    void setInternalErrorNr(short value);
    short BitmapWidth() const;
    short BitmapHeight() const;
    short DPIHorizontal() const;
    short DPIVertical() const;
    short FitImage() const;
    void setFitImage(short value);
    short ImageLeft() const;
    void setImageLeft(short value);
    short ImageTop() const;
    void setImageTop(short value);
    short ImageWidth() const;
    void setImageWidth(short value);
    short ImageHeight() const;
    void setImageHeight(short value);
    short Orientation() const;
    void setOrientation(short value);
    int CompressedSize() const;
    int UncompressedSize() const;
    short ImageFormat() const;
    void setImageFormat(short value);
    short BitsPerPixel() const;
    short MouseMode() const;
    void setMouseMode(short value);
    int ScaleWidth() const;
    int ScaleHeight() const;
    short Greyscale() const;
    void setGreyscale(short value);
    int hDC() const;
    void sethDC(int value);
    short AnnotationsChangedFlag() const;
    void setAnnotationsChanged(short value);
    short AutoPaint() const;
    void setAutoPaint(short value);
    int hBitmapPaste() const;
    void sethBitmapPaste(int handle);
    short BorderSize() const;
    void setBorderSize(short value);
    short PrintMode() const;
    void setPrintMode(short value);
    short PrintWidth() const;
    void setPrintWidth(short value);
    short PrintHeight() const;
    void setPrintHeight(short value);
    short PrintPaperSize() const;
    void setPrintPaperSize(short value);
    short PrintOrientation() const;
    void setPrintOrientation(short value);
    short PrintQuality() const;
    void setPrintQuality(short value);
    int DPIScaleFaktor() const;
    void setDPIScaleFaktor(int value);
    int DPIHorizontalOverride() const;
    void setDPIHorizontalOverride(int value);
    int DPIVerticalOverride() const;
    void setDPIVerticalOverride(int value);
    short PrintBin() const;
    void setPrintBin(short value);
    QString PrintDevice() const;
    void setPrintDevice(const QString& name);
    short PrintCopies() const;
    void setPrintCopies(short value);
    bool HideAnnotations() const;
    void setHideAnnotations(bool value);
    short ListCount() const;
    short Revisions();
    short PrinterDuplex() const;
    int Parent() const;
    int hWnd() const;
    Q_INVOKABLE int ValueList(short index) const;

    // ---- Command properties (set only) ----
    Q_INVOKABLE void setStartDoc(short value);
    Q_INVOKABLE void setPrintImage(short slot);
    Q_INVOKABLE void setEndDoc(short value);
    Q_INVOKABLE void setPrintEmptyPage(short value);
    Q_INVOKABLE void setSaveFilename(const QString& name);
    Q_INVOKABLE void sethBitmapImport(int handle);
    Q_INVOKABLE void setPrintMessMatrix(short value);
    Q_INVOKABLE void setFireChangeEvent(short action);
    Q_INVOKABLE void setGetCapabilityValueList(short capability);
    Q_INVOKABLE void setCommonDialogAction(short action);
    Q_INVOKABLE void setMousePointer(int cursorCode);
    Q_INVOKABLE void setTestDump(int value);

    // ---- Methods ----
    Q_INVOKABLE void Refresh();
    Q_INVOKABLE void AboutBox();

    // ---- Late binding by dispatch number ----
    QVariant propertyByDispid(int32_t dispid, const QVariant& index = {});
    void setPropertyByDispid(int32_t dispid, const QVariant& value);
    void invokeByDispid(int32_t dispid);
    QMetaMethod eventByDispid(int32_t dispid) const;

    // ---- Handles of bitmaps and drawing contexts ----
    // A new bitmap handle holding a copy of `image` (never 0 for a valid
    // image); the caller deletes it with deleteBitmapHandle unless it hands
    // it to the viewer for good.
    static int createBitmapHandle(const QImage& image);
    // The bitmap of a handle; a null image for a handle that names none.
    static QImage bitmapForHandle(int handle);
    static bool deleteBitmapHandle(int handle);
    // The painter of a drawing context opened through hDC; null when the
    // handle names no open context.
    static QPainter* painterForHandle(int handle);

    // The cursor shown for the current CursorState (a CursorCode).
    Qt::CursorShape cursorShapeForState() const;

  signals:
    void ResizeHorizontal();
    void ResizeVertical();
    void EditAnnotation(QString& Text);
    void AnnotationsChanged();
    void EditDistance(int& Distance);
    void PrintNotify(short& Action);
    void Changed(short Action);
    void ZoneChanged(short Action, short ZoneNr, short Left, short Top, short Width, short Height);
    void Drop(short StartIndex, short EndIndex);
    void MouseDown(short Button, short Shift, int X, int Y);
    void MouseMove(short Button, short Shift, int X, int Y);
    void MouseUp(short Button, short Shift, int X, int Y);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    friend class tvx::kvscan::view::ViewerInternals;
    std::unique_ptr<tvx::kvscan::view::ViewerState> state_;
    std::unique_ptr<tvx::kvscan::view::ViewerInternals> in_;
};
