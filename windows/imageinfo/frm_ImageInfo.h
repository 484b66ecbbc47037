#pragma once
// The image-information dialog: file name, size, resolutions, format, file
// size, size in memory and compression of the page the image window shows,
// read afresh each time the dialog becomes active.

#include "pages/ImageInfo.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>

class QPushButton;

namespace kvcontrols {
class KVLabel;
}

namespace tvx::windows {

class frm_ImageInfo : public QDialog {
    Q_OBJECT
  public:
    explicit frm_ImageInfo(QWidget* parent = nullptr);

    // Shows the information of the page the image window shows; with no
    // image window or no page, every value is empty and the file name reads
    // "Not saved".
    void Form_Activate();
    // Shows the given information (nullopt: no page).
    void showInfo(const std::optional<pages::ImageInfo>& info);

    kvcontrols::KVLabel* lblFilename() const { return values_[0]; }
    kvcontrols::KVLabel* value(int row) const { return values_[row]; }
    QPushButton* Command1() const { return ok_; }

  protected:
    bool event(QEvent* e) override;

  private:
    kvcontrols::KVLabel* values_[9] = {};
    QPushButton* ok_ = nullptr;
};

// The format name of an ImageType; empty for one outside 0-12.
QString ImageType_Name(std::int16_t ImageType);
// Whole kilobytes with thousands grouped, then " KB " (no digit below 1 KB).
QString Format_Kilobytes(std::uint32_t bytes);
// File size against size in memory in percent with two decimals, then " % ";
// "???" when either is 0.
QString Format_Ratio(std::uint32_t fileBytes, std::uint32_t memoryBytes);

void registerImageInfoWindow();

} // namespace tvx::windows
