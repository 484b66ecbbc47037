/*
 * Builds a modal dialog with nine rows of caption and value, and fills the values from the record
 * of the page the image window shows. A show or activation event runs Form_Activate, which reads
 * that record and passes it, or nothing, to showInfo. There the record becomes nine texts, some
 * through the format functions at the top of the file. The row number alone ties captions, object
 * names, value labels and texts together, so these lists must keep the same order and length.
 */
#include "windows/imageinfo/frm_ImageInfo.h"

#include "commands/WindowNames.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/WindowMakers.h"
#include "services/text/TextLookup.h"
#include "windows/common/TextTags.h"
#include "windows/common/TranslateForm.h"

#include "controls/label/KVLabel.h"
#include "controls/panels/KVBackPanel.h"
#include "imaging/include/KVView.h"
#include "platform/forms/CenterForm.h"
#include "platform/forms/FormRegistry.h"
#include "platform/vbrt/NumberFormat.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

namespace tvx::windows {

QString ImageType_Name(std::int16_t ImageType) {
    static const char* const names[] = {"DIB",      "Uncomp. TIFF", "CCITT G3-1D", "CCITT G3-2D ",
                                        "CCITT G4", "ZSoft-PCX",    "KVP-Image",   "Fax-PCX",
                                        "BMP",      "JPEG",         "JTIF",        "Packbits",
                                        "Palvera"};
    // Index 12 is the last of the thirteen names; the check comes before the table is read, so a
    // negative or larger number never indexes it.
    if (ImageType < 0 || ImageType > 12) {
        return {};
    }
    return QString::fromLatin1(names[ImageType]);
}

QString Format_Kilobytes(std::uint32_t bytes) {
    // Dividing by 1024.0 keeps the fraction and leaves rounding to the format: 1500000 bytes are
    // 1464.84 and show as 1,465. A value that rounds to zero, such as 300 bytes (0.29), prints no
    // digit because "#" drops zeros.
    return vbrt::FormatNumber(bytes / 1024.0, "###,###") + QStringLiteral(" KB ");
}

QString Format_Ratio(std::uint32_t fileBytes, std::uint32_t memoryBytes) {
    // This also keeps a zero size in memory from becoming the divisor below.
    if (fileBytes == 0 || memoryBytes == 0) {
        return QStringLiteral("???");
    }
    // 50000 of 1000000 bytes gives 5.00. Below one percent there is no leading zero: 1 of 400
    // gives .25.
    return vbrt::FormatNumber(double(fileBytes) / double(memoryBytes) * 100.0, "###.00") +
           QStringLiteral(" % ");
}

frm_ImageInfo::frm_ImageInfo(QWidget* parent) : QDialog(parent) {
    forms::registerForm(*this, commands::kImageInfoWindow);
    setModal(true);
    auto* outer = new QVBoxLayout(this); // every widget below is owned by the dialog
    outer->setContentsMargins(0, 0, 0, 0);
    auto* back = new kvcontrols::KVBackPanel(this);
    outer->addWidget(back);
    auto* layout = new QVBoxLayout(back);
    layout->setContentsMargins(14, 14, 14, 14);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(16);
    const std::int16_t captions[] = {12166, 12167, 12168, 12169, 12170, 12171, 12172, 12173, 12174};
    const char* names[] = {"lblFilename", "lblBreite",  "lblHoehe",      "lblHdpi", "lblVdpi",
                           "lblFormat",   "lblGroesse", "lblUnkompsize", "lblRatio"};
    for (int row = 0; row < 9; ++row) {
        auto* caption = new kvcontrols::KVLabel(back);
        Tag_Caption(*caption, captions[row]);
        caption->setMinimumSize(190, 20);
        auto* shown = new kvcontrols::KVLabel(back);
        shown->setObjectName(QString::fromLatin1(names[row]));
        shown->setMinimumSize(row == 0 ? 320 : 160, 20);
        values_[row] = shown;
        grid->addWidget(caption, row, 0);
        grid->addWidget(shown, row, 1);
    }
    layout->addLayout(grid);
    ok_ = new QPushButton(QStringLiteral("&OK"), back);
    ok_->setObjectName(QStringLiteral("Command1"));
    ok_->setDefault(true);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    // OK unloads the form instead of only hiding it, so the next opening builds a new dialog.
    connect(ok_, &QPushButton::clicked, this, [this] { forms::unloadForm(this); });

    setWindowTitle(services::Get_Text(12165));
    // The order matters: the tagged captions need their texts before adjustSize can measure them,
    // and centring needs the final size.
    Translate_Form(*this);
    adjustSize();
    forms::Center_Form(*this);
}

bool frm_ImageInfo::event(QEvent* e) {
    // Read afresh whenever the dialog comes up or becomes active again.
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) {
        // The values are filled before the base class handles the event. Opening can bring both
        // events, in which case the page is read twice and the second reading replaces the first.
        Form_Activate();
    }
    return QDialog::event(e);
}

void frm_ImageInfo::Form_Activate() {
    std::optional<pages::ImageInfo> info;
    // Without an image window info stays nullopt, which showInfo treats like a window that has no
    // page.
    if (commands::ImageWindow* image = commands::Get_ImageForm()) {
        info = pages::Read_ImageInfo(image->KVView1().hBmp());
    }
    showInfo(info);
}

void frm_ImageInfo::showInfo(const std::optional<pages::ImageInfo>& info) {
    // Without a page nothing is shown that an earlier page left behind.
    const pages::ImageInfo i = info.value_or(pages::ImageInfo{});
    const QString texts[] = {
        i.fileName.isEmpty() ? services::Get_Text(12175) : i.fileName,
        info ? QString::number(i.width) + QStringLiteral(" Pixel ") : QString(),
        info ? QString::number(i.height) + QStringLiteral(" Pixel ") : QString(),
        info ? QString::number(i.dpiHorizontal) + QStringLiteral(" DPI ") : QString(),
        info ? QString::number(i.dpiVertical) + QStringLiteral(" DPI ") : QString(),
        info ? ImageType_Name(i.imageType) : QString(),
        info ? Format_Kilobytes(i.fileBytes) : QString(),
        info ? Format_Kilobytes(i.memoryBytes) : QString(),
        Format_Ratio(i.fileBytes, i.memoryBytes),
    };
    for (int row = 0; row < 9; ++row) {
        values_[row]->setCaption(texts[row]);
    }
    // The whole file name is shown: the dialog widens for it, as far as the
    // screen allows.
    const int wanted = values_[0]->fontMetrics().horizontalAdvance(texts[0]) + 8;
    // The 280 pixels held back cover the caption column (at least 190), the spacing (16) and the
    // margins (28). A screen 1920 wide leaves 1640 for the name.
    const int room = screen() != nullptr ? screen()->availableGeometry().width() - 280 : 900;
    // std::clamp needs its lower bound not above its upper one. A screen narrower than 600 gives a
    // room below 320, so the inner max lifts it to 320.
    values_[0]->setMinimumWidth(std::clamp(wanted, 320, std::max(320, room)));
    adjustSize();
}

void registerImageInfoWindow() {
    // The maker builds nothing at registration; the dialog is loaded when the maker is called.
    commands::registerWindowMaker(commands::kImageInfoWindow,
                                  [] { return &forms::loadForm<frm_ImageInfo>(); });
}

} // namespace tvx::windows
