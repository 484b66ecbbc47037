#pragma once
// KVContainer: a plain container for grouping controls, optionally outlined
// by a thin raised frame that makes it look like a label. Never takes the
// focus; a host may dock it to an edge of its form.

#include "controls/core/KVControl.h"
#include "controls/drawing/Frames.h"

namespace kvcontrols {

class KVContainer : public KVControl {
    Q_OBJECT
    Q_PROPERTY(bool Border READ border WRITE setBorder)

  public:
    explicit KVContainer(QWidget* parent = nullptr);

    bool border() const { return border_; }
    void setBorder(bool v);

    Q_INVOKABLE void Refresh();

    FrameRect frameRect() const { return frameRect_; }

    void initProperties() override;
    void readProperties(const tvx::PropertyBag& bag) override;
    void writeProperties(tvx::PropertyBag& bag) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    bool border_ = false;
    FrameRect frameRect_;
};

} // namespace kvcontrols
