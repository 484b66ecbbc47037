/*
 * Declares the control's host interface and the state behind it. Writable properties go through
 * setters that store, report and schedule a repaint where the look changes, while the scale
 * properties can only be read. Painting works from fraction_ and the style, colour and flag
 * fields, and leaves its rectangles behind for the next partial update.
 */
#pragma once
// KVFloodBar: a progress indicator: a bar that fills in one of four
// directions, or a circle that grows or shrinks, in proportion to Value
// between Min and Max, with an optional centred percentage and an optional
// 3D frame. Never takes the focus.

#include "controls/core/KVControl.h"
#include "controls/drawing/Colors.h"
#include "controls/drawing/Frames.h"
#include "controls/floodbar/ScaleState.h"

#include <QImage>

namespace kvcontrols {

class KVFloodBar : public KVControl {
    Q_OBJECT
    Q_PROPERTY(uint FillColor READ fillColor WRITE setFillColor)
    Q_PROPERTY(int hdc READ hdc)
    Q_PROPERTY(int hwnd READ hwnd)
    Q_PROPERTY(float ScaleWidth READ scaleWidth)
    Q_PROPERTY(float ScaleTop READ scaleTop)
    Q_PROPERTY(int ScaleMode READ scaleMode)
    Q_PROPERTY(float ScaleLeft READ scaleLeft)
    Q_PROPERTY(float ScaleHeight READ scaleHeight)
    Q_PROPERTY(int PaintStyle READ paintStyle WRITE setPaintStyle)
    Q_PROPERTY(float Value READ value WRITE setValue)
    Q_PROPERTY(float Min READ minimum WRITE setMinimum)
    Q_PROPERTY(float Max READ maximum WRITE setMaximum)
    Q_PROPERTY(float Percentage READ percentage WRITE setPercentage)
    Q_PROPERTY(uint TextColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QString ToolTipText READ toolTipText WRITE setToolTipText)
    Q_PROPERTY(bool ShowPercentage READ showPercentage WRITE setShowPercentage)
    Q_PROPERTY(bool Border READ border WRITE setBorder)

  public:
    explicit KVFloodBar(QWidget* parent = nullptr);

    ColorValue fillColor() const { return fillColor_; }
    void setFillColor(ColorValue v);
    int hdc() const { return 0; } // no device contexts here; kept for hosts that read it
    // Yields the identifier of the nearest native ancestor when the control has no native window
    // of its own, and does not force one to be created.
    int hwnd() const { return int(effectiveWinId()); }
    float scaleWidth() const { return float(scale_.width()); }
    float scaleTop() const { return float(scale_.top()); }
    int scaleMode() const { return scale_.mode(); }
    float scaleLeft() const { return float(scale_.left()); }
    float scaleHeight() const { return float(scale_.height()); }
    int paintStyle() const { return paintStyle_; }
    void setPaintStyle(int v);
    float value() const { return value_; }
    void setValue(float v);
    float minimum() const { return min_; }
    void setMinimum(float m);
    float maximum() const { return max_; }
    void setMaximum(float m);
    float percentage() const { return percentage_; }
    void setPercentage(float p);
    ColorValue textColor() const { return textColor_; }
    void setTextColor(ColorValue v);
    QString toolTipText() const { return toolTipText_; }
    void setToolTipText(const QString& v);
    bool showPercentage() const { return showPercentage_; }
    void setShowPercentage(bool v);
    bool border() const { return border_; }
    void setBorder(bool v);

    // Schedules a repaint through the event loop; nothing is drawn before the call returns.
    Q_INVOKABLE void Refresh() { update(); }

    // Between 0 and 1 after setValue or setPercentage with finite input; loading takes it from the
    // stored percentage unclamped.
    float fraction() const { return fraction_; }
    // The rectangles of the last full repaint.
    FrameRect outerRect() const { return outerRect_; }
    FrameRect barRect() const { return barRect_; }

    void initProperties() override;
    void readProperties(const tvx::PropertyBag& bag) override;
    void writeProperties(tvx::PropertyBag& bag) const override;

  signals:
    void DblClick();
    // Arguments are passed by non-const reference, so a directly connected handler may write to
    // them, but the control does not read them back.
    void KeyDown(int& KeyCode, int& Shift);
    void KeyPress(int& KeyAscii);
    void KeyUp(int& KeyCode, int& Shift);
    void MouseDown(int& Button, int& Shift, float& X, float& Y);
    void MouseUp(int& Button, int& Shift, float& X, float& Y);

  protected:
    void paintEvent(QPaintEvent* event) override;
    // The rectangles depend on the size, so a partial update with the old barRect_ would not be
    // enough.
    void resizeEvent(QResizeEvent* event) override { Refresh(); }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Only the percentage text uses the font, and it lies within the bar area.
    void fontChanged() override { paintBar(); }

  private:
    void createBarBitmap();
    void paintBar(); // the bar only: value, colour and font changes
    void drawBar(QPainter& painter);
    // Private because the scale is switched by painting; hosts see ScaleMode as read-only.
    void setScaleMode(int mode);

    // As last given, so it may lie outside min_ to max_.
    float value_ = 0;
    float min_ = 0;
    float max_ = 100;
    float percentage_ = 0;
    // The one value that drawing uses for both the fill and the text; a change to value_ or
    // percentage_ alone would not show.
    float fraction_ = 0;
    // 0 to 3 are the bar directions, 4 the growing and 5 the shrinking circle.
    int paintStyle_ = 0;
    ColorValue fillColor_ = kSysHighlight;
    ColorValue textColor_ = 0xFFFFFF;
    bool showPercentage_ = true;
    bool border_ = true;
    QString toolTipText_;
    // Starts at 5100 by 645 twips and holds the pixel size once the control has been painted.
    ScaleState scale_;

    // Nested from outside to inside and empty until the first paint. borderRect_ equals outerRect_
    // without a border; barRect_ lies one pixel inside borderRect_.
    FrameRect outerRect_, borderRect_, barRect_;
    // Allocated anew in each paint to match barRect_.
    QImage barBitmap_;
};

} // namespace kvcontrols
