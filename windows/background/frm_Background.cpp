/*
 * Keeps the main window's backdrop in an object that hangs on its QMdiArea, and lets a modal
 * dialog try out changes on it directly. The setters store a value there and repaint at once, so
 * the dialog needs only two things to go back: SavedBackColour, taken while it loads, and the
 * confirmed picture path in the program state. The label's caption carries a chosen path from
 * Command1_Click to cmd_OK_Click, which writes the program state and the INI values.
 */
#include "windows/background/frm_Background.h"

#include "windows/common/FileFilter.h"

#include "commands/WindowNames.h"
#include "commands/windows/WindowMakers.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/FileFilters.h"
#include "windows/common/TextTags.h"
#include "windows/common/TranslateForm.h"

#include "controls/label/KVLabel.h"
#include "controls/panels/KVBackPanel.h"
#include "platform/forms/CenterForm.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QMdiArea>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx::windows {
namespace {

// The system colour "application workspace" as a colour value.
constexpr qint32 kApplicationWorkspace = static_cast<qint32>(0x8000000C);

// Shared by all dialogs of the run. An empty function, the initial state, means that Qt's own
// dialog is used.
frm_Background::FileChooser& fileChooser() {
    static frm_Background::FileChooser chooser;
    return chooser;
}

frm_Background::ColourChooser& colourChooser() {
    static frm_Background::ColourChooser chooser;
    return chooser;
}

// Null while the main window is not found or has no MDI area. The getters then answer with no
// colour or an empty path, and the setters do nothing.
QMdiArea* mainArea() {
    QWidget* main = forms::findForm(commands::kMainWindow);
    return main != nullptr ? main->findChild<QMdiArea*>() : nullptr;
}

// The background the user chose for the main window's area, kept with the
// area (it goes with it).
class AreaBackground : public QObject {
  public:
    using QObject::QObject;
    std::optional<QColor> colour;
    QString picture;
};

// Made on first use, so even a getter can add the object to the area. The search needs
// dynamic_cast because AreaBackground has no Q_OBJECT, which qobject_cast requires.
AreaBackground* backgroundOf(QMdiArea& area) {
    for (QObject* child : area.children()) {
        if (auto* background = dynamic_cast<AreaBackground*>(child)) {
            return background;
        }
    }
    return new AreaBackground(&area); // owned by the area
}

// The area shows the picture when it has one that loads, else the colour.
void repaint(QMdiArea& area) {
    const AreaBackground& chosen = *backgroundOf(area);
    QPixmap pixmap;
    if (!chosen.picture.isEmpty()) {
        pixmap.load(chosen.picture);
    }
    // The picture wins over the colour. A colour stored under a picture stays in AreaBackground
    // and shows once the path is emptied or no longer loads.
    if (!pixmap.isNull()) {
        area.setBackground(QBrush(pixmap));
    } else if (chosen.colour) {
        area.setBackground(*chosen.colour);
    } else {
        area.setBackground(QApplication::palette().brush(QPalette::Dark));
    }
}

// The picture filters of the common dialog, and the other picture formats
// Qt reads.
QString qtFilter(const QString& pairs) {
    // With the formats png and jpg the result is the translated filters followed by ";;Images
    // (*.png *.jpg)"; Qt separates filters with the double semicolon.
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    }
    return qtFileFilter(pairs) + QStringLiteral(";;Images (") + patterns.join(u' ') + u')';
}

} // namespace

std::optional<QColor> MainWindow_BackColour() {
    QMdiArea* area = mainArea();
    return area != nullptr ? backgroundOf(*area)->colour : std::nullopt;
}

void MainWindow_SetBackColour(const std::optional<QColor>& colour) {
    if (QMdiArea* area = mainArea()) {
        backgroundOf(*area)->colour = colour;
        repaint(*area);
    }
}

QString MainWindow_Picture() {
    QMdiArea* area = mainArea();
    return area != nullptr ? backgroundOf(*area)->picture : QString();
}

void MainWindow_SetPicture(const QString& file) {
    if (QMdiArea* area = mainArea()) {
        backgroundOf(*area)->picture = file;
        repaint(*area);
    }
}

// Red 0x10, green 0x20 and blue 0xF0 give 0xF02010, or 15736848. No colour gives 0x8000000C, which
// reads as -2147483636 when signed. Alpha is dropped.
qint32 Colour_AsLong(const std::optional<QColor>& colour) {
    if (!colour) {
        return kApplicationWorkspace;
    }
    return static_cast<qint32>(colour->red() | (colour->green() << 8) | (colour->blue() << 16));
}

// The choosers outlive the dialog and whoever set them, so a function that captures an object must
// be replaced before that object goes. Passing empty functions brings Qt's dialogs back.
void frm_Background::setChoosers(FileChooser file, ColourChooser colour) {
    fileChooser() = std::move(file);
    colourChooser() = std::move(colour);
}

frm_Background::frm_Background(QWidget* parent) : QDialog(parent) {
    forms::registerForm(*this, commands::kBackgroundWindow);
    setModal(true);
    auto* outer = new QVBoxLayout(this); // every widget below is owned by the dialog
    outer->setContentsMargins(0, 0, 0, 0);
    auto* back = new kvcontrols::KVBackPanel(this);
    back->setObjectName(QStringLiteral("KVBackPanel1"));
    outer->addWidget(back);
    auto* grid = new QGridLayout(back);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setVerticalSpacing(14);
    auto button = [&](const char* name, std::int16_t text) {
        auto* b = new QPushButton(back);
        b->setObjectName(QString::fromLatin1(name));
        Tag_Caption(*b, text);
        return b;
    };
    image_ = button("Command1", 13100);
    colour_ = button("Command2", 13099);
    ok_ = button("cmd_OK", 6);
    cancel_ = button("cmd_Cancel", 31);
    ok_->setDefault(true);
    label_ = new kvcontrols::KVLabel(back);
    label_->setObjectName(QStringLiteral("lblImage"));
    label_->setMinimumSize(290, 22);
    grid->addWidget(image_, 0, 0);
    grid->addWidget(colour_, 0, 1);
    grid->addWidget(label_, 1, 0, 1, 2);
    grid->addWidget(ok_, 2, 0);
    grid->addWidget(cancel_, 2, 1);
    connect(image_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(colour_, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(ok_, &QPushButton::clicked, this, [this] { cmd_OK_Click(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { cmd_Cancel_Click(); });

    // Form_Load.
    adjustSize();
    forms::Center_Form(*this);
    Translate_Form(*this);
    setWindowTitle(services::Get_Text(13098));
    // Must be read before any choice can repaint the area, since Cancel has nothing else to
    // restore the colour from. The label starts with the last confirmed path, so OK without a new
    // choice records that path again.
    SavedBackColour = MainWindow_BackColour();
    label_->setCaption(services::programState().BackgroundImagePath);
    // Takes one busy cursor off the stack; with none set, Qt does nothing.
    QApplication::restoreOverrideCursor();
}

void frm_Background::Command1_Click() {
    const QString title = services::Get_Text(13101);
    const QString folder = services::programState().ProgramDir;
    const QString filter = qtFilter(services::Get_Text(246));
    std::optional<QString> chosen;
    if (fileChooser()) {
        chosen = fileChooser()(this, title, folder, filter);
    } else {
        const QString file = QFileDialog::getOpenFileName(this, title, folder, filter);
        // Qt reports a cancelled file dialog as an empty name, which becomes nullopt here so that
        // both sources of an answer are treated alike.
        if (!file.isEmpty()) {
            chosen = file;
        }
    }
    // A cancelled dialog removes the picture.
    label_->setCaption(chosen.value_or(QString()));
    MainWindow_SetPicture(label_->caption());
}

void frm_Background::Command2_Click() {
    const QString title = services::Get_Text(13102);
    // Without a chosen colour the dialog still needs a valid one to start from; dark gray is only
    // a suggestion and is not stored.
    const QColor start = MainWindow_BackColour().value_or(QColor(Qt::darkGray));
    std::optional<QColor> chosen;
    if (colourChooser()) {
        chosen = colourChooser()(this, title, start);
    } else {
        const QColor colour = QColorDialog::getColor(start, this, title);
        if (colour.isValid()) {
            chosen = colour;
        }
    }
    // Unlike the picture, the colour stays as it was when the dialog is cancelled, which Qt
    // reports as an invalid colour.
    if (chosen) {
        MainWindow_SetBackColour(chosen);
    }
}

// Takes the path from the label but the colour from the area, where Command2_Click has already put
// it. Unloading comes last because the label is a child of this dialog.
void frm_Background::cmd_OK_Click() {
    services::ProgramState& s = services::programState();
    s.BackgroundImagePath = label_->caption();
    const QString section = s.UserSectionPrefix + QStringLiteral("Settings");
    services::iniAccess().WriteValue(section, QStringLiteral("Background Image"),
                                     s.BackgroundImagePath, s.ProgramIniPath);
    services::iniAccess().WriteValue(section, QStringLiteral("Background Colour"),
                                     QString::number(Colour_AsLong(MainWindow_BackColour())),
                                     s.ProgramIniPath);
    forms::unloadForm(this);
}

void frm_Background::cmd_Cancel_Click() {
    MainWindow_SetBackColour(SavedBackColour);
    // Nothing changes BackgroundImagePath before OK, so it still holds the confirmed picture. Both
    // setters repaint, and the second leaves the final state.
    MainWindow_SetPicture(services::programState().BackgroundImagePath);
    forms::unloadForm(this);
}

// QDialog calls this for Escape and for the window's close button. Its own version would just hide
// the dialog and leave the tried colour and picture in the area.
void frm_Background::reject() {
    cmd_Cancel_Click();
}

void registerBackgroundWindow() {
    commands::registerWindowMaker(commands::kBackgroundWindow,
                                  [] { return &forms::loadForm<frm_Background>(); });
}

} // namespace tvx::windows
