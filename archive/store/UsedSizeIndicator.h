#pragma once
// The used-size display of the main window: the bar, its caption and the
// container around them. The main window implements it; the store finds it
// through the window registry.

#include <QString>

#include <cstdint>

namespace tvx::archive {

class UsedSizeIndicator {
  public:
    virtual ~UsedSizeIndicator() = default;
    virtual bool captionVisible() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void showCaption() = 0;
    virtual void setBarMin(float value) = 0;
    virtual void setBarMax(float value) = 0;
    virtual void setBarValue(float value) = 0;
    virtual float barPercentage() const = 0;
    // Colours as the controls take them: RGB with red in the low byte.
    virtual void setBarColours(std::uint32_t fill, std::uint32_t text) = 0;
    virtual void showContainer() = 0;
};

} // namespace tvx::archive
