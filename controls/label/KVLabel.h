#pragma once
// KVLabel: a caption with a one-pixel 3D frame, raised or sunken, on a face
// of its own back colour; aligned left, right or centred, wrapped at words
// or clipped, centred vertically, embossed when disabled. Never takes the
// focus; raises Click and DblClick even while disabled.

#include "controls/core/KVControl.h"
#include "controls/drawing/Colors.h"

namespace kvcontrols {

class KVLabel : public KVControl {
    Q_OBJECT
    Q_PROPERTY(uint ForeColor READ foreColor WRITE setForeColor)
    Q_PROPERTY(uint BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(bool Enabled READ labelEnabled WRITE setLabelEnabled)
    Q_PROPERTY(int Alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(int BorderStyle READ borderStyle WRITE setBorderStyle)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(bool WordBreak READ wordBreak WRITE setWordBreak)

  public:
    explicit KVLabel(QWidget* parent = nullptr);

    ColorValue foreColor() const { return foreColor_; }
    void setForeColor(ColorValue v);
    ColorValue backColor() const { return backColor_; }
    void setBackColor(ColorValue v);
    bool labelEnabled() const { return enabled_; }
    void setLabelEnabled(bool v);
    int alignment() const { return alignment_; }
    void setAlignment(int v);
    int borderStyle() const { return borderStyle_; }
    // 0 and 1 only; anything else throws ControlError "Invalid property value"
    // (0x80040001) and changes nothing.
    void setBorderStyle(int v);
    QString caption() const { return caption_; }
    void setCaption(const QString& v);
    bool wordBreak() const { return wordBreak_; }
    void setWordBreak(bool v);

    Q_INVOKABLE void Refresh() { update(); }

    // The last pixel column and row of the label.
    int rightEdge() const;
    int bottomEdge() const;

    void initProperties() override;
    void readProperties(const tvx::PropertyBag& bag) override;
    void writeProperties(tvx::PropertyBag& bag) const override;

  signals:
    void Click();
    void DblClick();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void fontChanged() override { repaintInterior(); }

  private:
    void paintLabel(QPainter& painter, bool interiorOnly);
    void repaintInterior();
    void applyBackColor();
    int textFlags() const;

    ColorValue foreColor_ = 0x800000;
    ColorValue backColor_ = kSysButtonFace;
    bool enabled_ = true;
    int alignment_ = 0;
    int borderStyle_ = 0;
    QString caption_;
    bool wordBreak_ = true;
    int twipsPerPixelX_ = 15;
    int twipsPerPixelY_ = 15;
    bool interiorOnly_ = false;
    bool leftPressed_ = false;
};

} // namespace kvcontrols
