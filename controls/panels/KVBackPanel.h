#pragma once
// KVBackPanel: the background of a dialog, a grey face with 3D bevels,
// textured or plain; it can size itself to its parent's client area. It
// contains the dialog's other controls and never takes the focus.

#include "controls/core/KVControl.h"
#include "controls/drawing/Frames.h"

namespace kvcontrols {

class KVBackPanel : public KVControl {
    Q_OBJECT
    Q_PROPERTY(int Style READ style WRITE setStyle)
    Q_PROPERTY(bool AdjustToForm READ adjustToForm WRITE setAdjustToForm)

  public:
    explicit KVBackPanel(QWidget* parent = nullptr);

    int style() const { return style_; }
    void setStyle(int v);
    bool adjustToForm() const { return adjustToForm_; }
    void setAdjustToForm(bool v);

    Q_INVOKABLE void Refresh();

    FrameRect outerRect() const { return outerRect_; }
    FrameRect innerRect() const { return innerRect_; }
    FrameRect faceRect() const { return faceRect_; }

    void initProperties() override;
    void readProperties(const tvx::PropertyBag& bag) override;
    void writeProperties(tvx::PropertyBag& bag) const override;

    // The 8 by 8 face texture: rows 0, 2, 4, 6 are 0xAA and the others 0xFF,
    // leftmost pixel in the high bit; a 0 bit shows white, a 1 bit the face.
    static bool textureBitSet(int x, int y);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void adjustPanelToForm();

    int style_ = 0;
    bool adjustToForm_ = false;
    bool adjusting_ = false;
    FrameRect outerRect_, innerRect_, faceRect_;
};

} // namespace kvcontrols
