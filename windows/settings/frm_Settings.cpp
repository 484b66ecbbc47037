/*
 * Builds the modal settings dialog and carries values between its controls and the shared
 * ProgramSettings. The kChecks table drives loading, level checks, storing and the choice of keys
 * to save, so one row ties a check box to its setting, INI key and lowest user level. The
 * constructor builds the controls, restricts them by level, loads the values and then switches off
 * the groups that are not offered. OK goes the other way: controls to settings, offered keys to
 * the file, apply() to the open windows, then unloading. Cancel only unloads.
 */
#include "windows/settings/frm_Settings.h"

#include "commands/WindowNames.h"
#include "commands/windows/ArchiveCommandTarget.h"
#include "commands/windows/BrightnessPanel.h"
#include "commands/windows/ButtonBar.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/WindowMakers.h"
#include "services/settings/ProgramSettings.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/TextTags.h"
#include "windows/common/TranslateForm.h"

#include "controls/panels/KVBackPanel.h"
#include "imaging/include/KVView.h"
#include "platform/forms/CenterForm.h"
#include "platform/forms/FormRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tvx::windows {
namespace {

using services::ProgramSettings;

constexpr int kNever = 1000; // a level no user has: the control is never offered

// The check boxes that show a setting, in the order the window loads them.
struct CheckSetting {
    // Object name of the box. check() finds the widget by this text, so it must match the name
    // used in build() exactly, including case.
    const char* name;
    std::int16_t text;
    // Pointer to the bool member, which lets one loop read or write whichever setting the row
    // stands for.
    bool ProgramSettings::*setting;
    const char* key; // the setting's key in section "Settings"
    int level;       // the lowest user level that may change it
};

// Each row needs a box of the same name made in build(). The loops over this table use the result
// of check() without a null test, so a row without a box would dereference null as soon as the
// dialog is constructed.
const CheckSetting kChecks[] = {
    {"chk_autoindex", 12449, &ProgramSettings::Autoindex, "Autoindex", 80},
    {"chk_inactive", 12260, &ProgramSettings::ShowInactiveButtons, "Show inactive Buttons", 0},
    {"chk_ShowBrightness", 13370, &ProgramSettings::ShowBrightness, "Show Brightness", 80},
    {"chk_autodelete", 12262, &ProgramSettings::AutomaticDeletion, "Automatic Deletion", 90},
    {"chk_showadditionaltoolbar", 12302, &ProgramSettings::AdditionalToolbar, "Additional Toolbar",
     80},
    {"chk_autodate", 12344, &ProgramSettings::AutoDate, "Auto Date", 80},
    {"chk_skipbackside", 12426, &ProgramSettings::SkipBackside, "Skip Backside", 0},
    {"chk_RotateBackside", 12468, &ProgramSettings::RotateBackside, "Rotate Backside", 0},
    {"chk_SaveImageArea", 12462, &ProgramSettings::SaveImagearea, "Save Imagearea", 80},
    {"chk_ExactPrint", 12599, &ProgramSettings::ExactPrint, "Exact Print", 0},
    {"chk_ignorefrontback", 12700, &ProgramSettings::IgnoreFrontBack, "Ignore Front-Back", 0},
    {"chk_HideCells", 12918, &ProgramSettings::HideCells, "Hide Cells", 80},
    {"chk_CellsTextMode", 12930, &ProgramSettings::Cells5x5, "Cells 5x5", 80},
    {"chk_HideTooltips", 12949, &ProgramSettings::HideTooltips, "Hide Tooltips", 0},
    {"chk_CheckNumOfBarcodes", 13039, &ProgramSettings::CheckNumberOfBarcodes,
     "Check Number of Barcodes", 80},
    {"chk_StampPages", 13082, &ProgramSettings::StampPages, "Stamp Pages", 0},
    {"chk_HideAnnotations", 12704, &ProgramSettings::HideAnnotations, "Hide Annotations", 80},
    {"chk_PrintIndexInfo", 13256, &ProgramSettings::PrintIndexinfo, "Print Indexinfo", 0},
    {"chk_PrintTextAnno", 13083, &ProgramSettings::PrintTextAnnotations, "Print Text-Annotations",
     0},
    {"chk_ClearKeywords", 13091, &ProgramSettings::ClearKeywords, "Clear Keywords", 0},
    {"chk_hitlist0", 12330, &ProgramSettings::ShowRownumbers, "Show Rownumbers", 0},
    {"chk_hitlist1", 12331, &ProgramSettings::ShowNotes, "Show Notes", 0},
    {"chk_hitlist2", 12332, &ProgramSettings::SaveColumnsettings, "Save Columnsettings", 0},
    {"chk_ShowFolderSize", 13419, &ProgramSettings::ShowFolderSize, "Show FolderSize", kNever},
};

QCheckBox* newCheck(QWidget* parent, const char* name, std::int16_t text) {
    auto* box = new QCheckBox(parent); // owned by its parent
    box->setObjectName(QString::fromLatin1(name));
    Tag_Caption(*box, text);
    return box;
}

QRadioButton* newOption(QWidget* parent, const QString& name, std::int16_t text) {
    auto* option = new QRadioButton(parent); // owned by its parent
    option->setObjectName(name);
    Tag_Caption(*option, text);
    return option;
}

QGroupBox* newFrame(QWidget* parent, const char* name, std::int16_t text) {
    auto* frame = new QGroupBox(parent); // owned by its parent
    frame->setObjectName(QString::fromLatin1(name));
    Tag_Caption(*frame, text);
    // Giving the frame as parent installs the layout on it, which is what lets addTo() reach it
    // through layout().
    new QVBoxLayout(frame); // owned by the frame
    return frame;
}

// Works only for frames from newFrame(), because a group box without a layout would return null
// here. Controls appear from top to bottom in the order of the calls.
void addTo(QGroupBox* frame, QWidget* control) {
    frame->layout()->addWidget(control);
}

} // namespace

frm_Settings::frm_Settings(QWidget* parent) : QDialog(parent) {
    forms::registerForm(*this, commands::kSettingsWindow);
    setModal(true);
    // The controls must exist before the steps below, since the level loop, loadValues() and
    // makeUnavailable() all look them up or use the stored pointers.
    build();
    setWindowTitle(services::Get_Text(12301));
    Translate_Form(*this);
    // What the user level allows, set before the values are loaded.
    const std::int16_t level = services::programState().UserLevel;
    // Compares the level with each row's minimum. At level 80, for example, "Autoindex" (80) can
    // be changed, while "Automatic Deletion" (90) is shown greyed.
    for (const CheckSetting& c : kChecks) {
        check(QString::fromLatin1(c.name))->setEnabled(level >= c.level);
    }
    // The label and the frame are hidden below level 80 rather than greyed. shownKeys() later
    // reads the frame's visibility to decide whether "Cells Search" is saved.
    label4_->setVisible(level >= 80);
    frame3_->setVisible(level >= 80);
    loadValues();
    // Runs after the level loop so that its disabling has the last word over what the level would
    // allow.
    makeUnavailable();
    adjustSize();
    forms::Center_Form(*this);
}

frm_Settings::~frm_Settings() = default;

void frm_Settings::build() {
    auto* outer = new QVBoxLayout(this); // every widget below is owned by the dialog
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new kvcontrols::KVBackPanel(this);
    panel->setObjectName(QStringLiteral("KVBackPanel1"));
    outer->addWidget(panel);
    auto* columns = new QHBoxLayout(panel);
    columns->setContentsMargins(12, 12, 12, 12);
    columns->setSpacing(16);
    auto* left = new QVBoxLayout();
    auto* middle = new QVBoxLayout();
    auto* right = new QVBoxLayout();
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);

    // Takes the caption from the kChecks row of that name, so build() decides only where a box
    // goes. A name without a row still gets a box, with text number 0, but the table loops would
    // neither load nor store it.
    auto checkFor = [&](QWidget* parent, const char* name) {
        for (const CheckSetting& c : kChecks) {
            if (qstrcmp(c.name, name) == 0) {
                return newCheck(parent, name, c.text);
            }
        }
        return newCheck(parent, name, 0);
    };

    // Left column: display mode and the general switches.
    QGroupBox* frame1 = newFrame(panel, "Frame1", 12256);
    // The position in this array is the DisplayMode value itself: the third button stands for mode
    // 2.
    const std::int16_t modeTexts[] = {12257, 12258, 12259};
    for (int i = 0; i < 3; ++i) {
        displayMode_[i] =
            newOption(frame1, QStringLiteral("opt_DisplayMode%1").arg(i), modeTexts[i]);
        addTo(frame1, displayMode_[i]);
        // Changing the choice emits toggled from both the button switched on and the one switched
        // off, so only the "on" signal counts. Going from 0 to 2 records 2 and ignores the signal
        // from button 0. The setting itself stays untouched until OK.
        connect(displayMode_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                ChosenDisplayMode = static_cast<std::int16_t>(i); // opt_DisplayMode_Click
            }
        });
    }
    for (const char* name : {"chk_skipbackside", "chk_RotateBackside", "chk_HideAnnotations"}) {
        addTo(frame1, checkFor(frame1, name));
    }
    left->addWidget(frame1);
    for (const char* name : {"chk_inactive", "chk_showadditionaltoolbar", "chk_HideTooltips",
                             "chk_autodate", "chk_autodelete", "chk_SaveImageArea",
                             "chk_CheckNumOfBarcodes", "chk_ClearKeywords", "chk_autoindex"}) {
        left->addWidget(checkFor(panel, name));
    }
    label4_ = new QLabel(panel);
    label4_->setObjectName(QStringLiteral("Label4"));
    Tag_Caption(*label4_, 12450);
    label4_->setContentsMargins(20, 0, 0, 0);
    left->addWidget(label4_);
    for (const char* name : {"chk_ShowBrightness", "chk_ShowFolderSize"}) {
        left->addWidget(checkFor(panel, name));
    }
    left->addStretch();

    // Middle column: hit list, print, keyword search, e-mail.
    QGroupBox* frame2 = newFrame(panel, "Frame2", 204);
    for (int i = 0; i < 3; ++i) {
        // These boxes are kept in an array as well as being found by name, so that
        // chk_hitlist(Index) can return them by number.
        hitlist_[i] = checkFor(frame2, i == 0   ? "chk_hitlist0"
                                       : i == 1 ? "chk_hitlist1"
                                                : "chk_hitlist2");
        addTo(frame2, hitlist_[i]);
    }
    middle->addWidget(frame2);
    QGroupBox* frame4 = newFrame(panel, "Frame4", 4);
    for (const char* name : {"chk_ExactPrint", "chk_ignorefrontback", "chk_StampPages",
                             "chk_PrintTextAnno", "chk_PrintIndexInfo"}) {
        addTo(frame4, checkFor(frame4, name));
    }
    // Neither loaded nor stored: printing takes every TIFF through the viewer.
    addTo(frame4, newCheck(frame4, "chk_TiffDirect", 13018));
    middle->addWidget(frame4);
    frame3_ = newFrame(panel, "Frame3", 12933);
    addTo(frame3_, checkFor(frame3_, "chk_HideCells"));
    addTo(frame3_, checkFor(frame3_, "chk_CellsTextMode"));
    // Radio buttons with the same parent exclude each other, so making both children of frame3_
    // keeps this pair independent of the display mode buttons in Frame1.
    cellSearch_[0] = newOption(frame3_, QStringLiteral("opt_cellsearch0"), 12931);
    cellSearch_[1] = newOption(frame3_, QStringLiteral("opt_cellsearch1"), 12932);
    addTo(frame3_, cellSearch_[0]);
    addTo(frame3_, cellSearch_[1]);
    middle->addWidget(frame3_);
    frame5_ = newFrame(panel, "Frame5", 13297);
    addTo(frame5_, newOption(frame5_, QStringLiteral("optSendNormal"), 13298));
    addTo(frame5_, newOption(frame5_, QStringLiteral("optSendMulti"), 12580));
    middle->addWidget(frame5_);
    middle->addStretch();

    // Right column: personal hit list, library dates, post index, buttons.
    personal_ = newFrame(panel, "fraPersonal", 13040);
    noMessage_ = newCheck(personal_, "chkNoMessage", 13302);
    login_ = newCheck(personal_, "chkLogin", 13301);
    timer_ = newCheck(personal_, "chkTimer", 13306);
    txtTimer_ = new QLineEdit(personal_);
    txtTimer_->setObjectName(QStringLiteral("txtTimer"));
    auto* label3 = new QLabel(personal_);
    label3->setObjectName(QStringLiteral("Label3"));
    Tag_Caption(*label3, 13236);
    for (QWidget* w :
         std::initializer_list<QWidget*>{noMessage_, login_, timer_, txtTimer_, label3}) {
        addTo(personal_, w);
    }
    addTo(personal_, newOption(personal_, QStringLiteral("optBeep"), 13299));
    addTo(personal_, newOption(personal_, QStringLiteral("optMessage"), 13300));
    // Uses clicked rather than toggled, so it answers a user's click and not a setChecked() call
    // from code. Choosing no message clears the other two boxes and sets the timer text to 0;
    // unchecking it restores nothing.
    connect(noMessage_, &QCheckBox::clicked, this, [this] {
        if (noMessage_->isChecked()) {
            login_->setChecked(false);
            timer_->setChecked(false);
            txtTimer_->setText(QStringLiteral("0"));
        }
    });
    right->addWidget(personal_);
    libDate_ = newFrame(panel, "fraLibDate", 13309);
    for (auto [label, text, combo] :
         {std::tuple{"Label1", std::int16_t{13303}, "cboDateFormat"},
          std::tuple{"Label2", std::int16_t{13305}, "cboDateSeparator"}}) {
        auto* l = new QLabel(libDate_);
        l->setObjectName(QString::fromLatin1(label));
        Tag_Caption(*l, text);
        auto* c = new QComboBox(libDate_);
        c->setObjectName(QString::fromLatin1(combo));
        addTo(libDate_, l);
        addTo(libDate_, c);
    }
    right->addWidget(libDate_);
    postIndex_ = newFrame(panel, "fraPostindex", 13092);
    optNormal_ = newOption(postIndex_, QStringLiteral("optNormal"), 13298);
    optCustomize_ = newOption(postIndex_, QStringLiteral("optCustomize"), 13304);
    cmdPostPath_ = new QPushButton(QStringLiteral("..."), postIndex_);
    cmdPostPath_->setObjectName(QStringLiteral("cmdPostPath"));
    addTo(postIndex_, optNormal_);
    addTo(postIndex_, optCustomize_);
    addTo(postIndex_, cmdPostPath_);
    // The signal comes only when the state changes, so this connection sets no initial state for
    // the button.
    connect(optCustomize_, &QRadioButton::toggled, cmdPostPath_, &QWidget::setEnabled);
    right->addWidget(postIndex_);
    right->addStretch();

    background_ = new QPushButton(panel);
    background_->setObjectName(QStringLiteral("cmd_Background"));
    Tag_Caption(*background_, 13097);
    ok_ = new QPushButton(panel);
    ok_->setObjectName(QStringLiteral("Command1"));
    Tag_Caption(*ok_, 6);
    // The default button is pressed by Enter in the dialog, so Enter takes the same path as a
    // click on OK.
    ok_->setDefault(true);
    cancel_ = new QPushButton(panel);
    cancel_->setObjectName(QStringLiteral("Command2"));
    Tag_Caption(*cancel_, 31);
    right->addWidget(background_);
    right->addSpacing(24);
    right->addWidget(ok_);
    right->addWidget(cancel_);
    connect(background_, &QPushButton::clicked, this, [this] { cmd_Background_Click(); });
    connect(ok_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

// Searches all descendants, so the box may sit in any frame. Returns null when no check box has
// that name. Boxes outside kChecks, such as chk_TiffDirect, are found too.
QCheckBox* frm_Settings::check(const QString& name) const {
    return findChild<QCheckBox*>(name);
}

void frm_Settings::loadValues() {
    const ProgramSettings& p = services::programState().Settings;
    for (const CheckSetting& c : kChecks) {
        // The member pointer is applied to p after c.setting is read, so this means
        // p.*(c.setting). Disabled boxes are filled as well, because OK copies every row back and
        // must find the loaded value there.
        check(QString::fromLatin1(c.name))->setChecked(p.*c.setting);
    }
    (p.CellsSearch == 1 ? cellSearch_[1] : cellSearch_[0])->setChecked(true);
    // A mode the INI may hold beyond the three selects none; OK keeps it.
    ChosenDisplayMode = p.DisplayMode;
    // The test also guards the array index. Mode 2 checks the third button, whose toggled signal
    // records 2 again; mode 5 checks nothing and leaves ChosenDisplayMode at 5.
    if (p.DisplayMode >= 0 && p.DisplayMode <= 2) {
        displayMode_[static_cast<std::size_t>(p.DisplayMode)]->setChecked(true);
    }
}

void frm_Settings::makeUnavailable() {
    // The groups no user is offered: the frames are hidden.
    for (QGroupBox* frame : {personal_, frame5_, libDate_, postIndex_}) {
        // Hiding the frame takes its contents off the screen, and the loop below also sets the
        // state of every descendant, with labels hidden and other widgets disabled.
        frame->setVisible(false);
        for (QWidget* child : frame->findChildren<QWidget*>()) {
            if (qobject_cast<QLabel*>(child) != nullptr) {
                child->setVisible(false);
            } else {
                child->setEnabled(false);
            }
        }
    }
    // The level kNever already disables this box for levels below 1000; this line makes it hold
    // whatever the level is.
    check(QStringLiteral("chk_ShowFolderSize"))->setEnabled(false);
}

// Decides by the state of the controls, not by comparing values, so an offered setting is listed
// even if the user left it unchanged. It has to run while the dialog is still shown, before it is
// unloaded.
QStringList frm_Settings::shownKeys() const {
    QStringList keys;
    for (const CheckSetting& c : kChecks) {
        const QCheckBox* box = check(QString::fromLatin1(c.name));
        // A box counts only if it is enabled, not hidden itself, and its parent is not hidden
        // within the dialog. At level 60 "Autoindex" drops out because its box is disabled.
        if (box->isEnabled() && !box->isHidden() && box->parentWidget()->isVisibleTo(this)) {
            keys << QString::fromLatin1(c.key);
        }
    }
    // The display mode buttons have no level restriction, so this key is listed unconditionally.
    keys << QStringLiteral("Displaymode");
    if (frame3_->isVisibleTo(this)) {
        keys << QStringLiteral("Cells Search");
    }
    return keys;
}

void frm_Settings::Command1_Click() {
    // A second OK while this one runs does nothing.
    if (OkBusy) {
        return;
    }
    // Set before any work starts, so a click that arrives while saving or applying is stopped by
    // the test above. closeEvent() clears it.
    OkBusy = true;
    ProgramSettings& p = services::programState().Settings;
    // Unavailable boxes still hold the values they were loaded with.
    p.DisplayMode = ChosenDisplayMode;
    for (const CheckSetting& c : kChecks) {
        // Writes into the shared settings at once, so both the save and apply() below already work
        // with the new values.
        p.*c.setting = check(QString::fromLatin1(c.name))->isChecked();
    }
    // The numbers run against the button order: button 1 stands for value 1 and button 0 for value
    // 2. Loading selects button 0 for anything other than 1, so a loaded 0 becomes 2 in memory on
    // OK.
    p.CellsSearch = cellSearch_[0]->isChecked() ? 2 : 1;
    // The never-shown groups keep their values; the library date mask is
    // made again from the date format and separator.
    p.LibraryDateMask = services::Get_DateMask();
    // Only what the user could change here goes to the file.
    services::Save_Settings(shownKeys());
    // The open windows follow the new settings.
    apply();
    forms::unloadForm(this);
}

// Reads the shared settings, not the controls, so Command1_Click must have copied the values
// first.
void frm_Settings::apply() {
    const services::ProgramState& s = services::programState();
    const ProgramSettings& p = s.Settings;
    commands::ArchiveCommandTarget* archive = nullptr;
    for (QWidget* form : forms::loadedForms()) {
        // Both sides are put in upper case, so window names match regardless of case.
        const QString name = forms::formName(form).toUpper();
        if (name == commands::kArchiveWindow.toUpper()) {
            if (auto* window = dynamic_cast<commands::ArchiveCommandTarget*>(form)) {
                archive = window;
                // The archive window gets its settings reload before its buttons are refreshed.
                // The pointer is kept for the steps after the loop, where it also tells whether an
                // archive window was found.
                window->Action(commands::ArchiveCommand::ReloadArchiveSettings);
                window->Action(commands::ArchiveCommand::RefreshButtons);
            }
        } else if (name == commands::kImageWindow.toUpper()) {
            if (auto* image = dynamic_cast<commands::ImageWindow*>(form)) {
                image->KVView1().setGreyscale(p.DisplayMode);
                image->KVView1().setHideAnnotations(p.HideAnnotations);
            }
        }
    }
    Show_AdditionalToolbar();
    if (archive == nullptr) {
        if (auto* brightness =
                commands::findWindow<commands::BrightnessPanel>(commands::kMainWindow)) {
            brightness->Show_BrightnessPanel(false);
        }
    }
    // This depends on the archive path, not on a loaded archive window. With an empty path neither
    // the hit-list columns nor the final archive command are touched.
    if (!s.ArchivePath.isEmpty()) {
        // Setting the columns loads the hit-list window when it is not loaded.
        if (auto* hitlist =
                commands::loadWindowAs<commands::HitlistWindow>(commands::kHitlistWindow)) {
            // Both grids get the same columns: column 0 follows ShowRownumbers and column 7
            // follows ShowNotes.
            for (std::int16_t grid : {0, 1}) {
                hitlist->tgrdHitlist(grid).SetColumnVisible(0, p.ShowRownumbers);
            }
            for (std::int16_t grid : {0, 1}) {
                hitlist->tgrdHitlist(grid).SetColumnVisible(7, p.ShowNotes);
            }
        }
        if (archive != nullptr) {
            // Sent last, after the columns are set, and even when no hit-list window could be
            // loaded.
            archive->Action(commands::ArchiveCommand::SettingsChanged);
        }
    }
}

void frm_Settings::Command2_Click() {
    forms::unloadForm(this);
}

void frm_Settings::cmd_Background_Click() {
    // The cast gives null both when no window comes back and when it is not a QDialog, and the
    // click then does nothing. exec() blocks here until the background dialog closes.
    if (auto* dialog = qobject_cast<QDialog*>(commands::loadWindow(commands::kBackgroundWindow))) {
        dialog->exec();
    }
}

void frm_Settings::closeEvent(QCloseEvent* event) {
    // Lets a later OK on the same dialog object run again.
    OkBusy = false; // Form_Unload
    QDialog::closeEvent(event);
}

void Show_AdditionalToolbar() {
    // Without a main window that offers a ButtonBar there is nothing to switch, and the call
    // returns quietly.
    if (auto* buttons = commands::findWindow<commands::ButtonBar>(commands::kMainWindow)) {
        buttons->showAdditionalToolbar(services::programState().Settings.AdditionalToolbar);
    }
}

void registerSettingsWindow() {
    // Registers only the maker; the dialog is constructed when the maker is called, so it picks up
    // the user level and settings of that moment.
    commands::registerWindowMaker(commands::kSettingsWindow,
                                  [] { return &forms::loadForm<frm_Settings>(); });
}

} // namespace tvx::windows
