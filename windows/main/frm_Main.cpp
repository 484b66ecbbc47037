/*
 * Builds the main window in code and ties its menus, two button strips, page box, brightness panel
 * and used-size bar to the program state and the archive store. The constructor works in a fixed
 * order: settings, then widgets, then handlers, then captions and the stored position, since each
 * stage uses what the one before created. Menu entries are found by upper-case name, and a side
 * table keeps the enabled and checked values the program last set. Used-size signals from the
 * store drive the bar in the status bar. On closing, the archive window goes first, then the
 * databases, then the other windows, and the event loop is told to quit.
 */
#include "windows/main/frm_Main.h"
#include "windows/common/TextTags.h"

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "controls/button/KVButton.h"
#include "controls/core/Enums.h"
#include "controls/floodbar/KVFloodBar.h"
#include "controls/label/KVLabel.h"
#include "controls/panels/KVContainer.h"
#include "pages/ImagingHandOver.h"
#include "services/settings/ProgramSettings.h"
#include "services/state/ProgramIdentity.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/CloseDatabases.h"
#include "windows/common/ProgramMessage.h"
#include "windows/common/TranslateForm.h"
#include "windows/common/WindowPositions.h"
#include "windows/main/ButtonPictures.h"
#include "windows/main/MenuTable.h"
#include "windows/popup/frm_PopUp.h"

#include "platform/forms/FormRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

#include <cmath>
#include <memory>

namespace tvx::windows {
namespace {

// Shut-down goes on whatever a window's unload throws.
template <typename Step> void ignoringErrors(Step step) {
    // A step that throws is abandoned at that point, so the rest of its own work is skipped. Work
    // that must run independently therefore needs its own call, as in MDIForm_Unload. Exceptions
    // not derived from std::exception still pass through.
    try {
        step();
    } catch (const std::exception&) {
        // Ignored: the program ends all the same, and the other windows
        // still get to save what they keep.
    }
}

// The button bar is laid out in twips, as designed.
int px(int twips) {
    // Fifteen twips make a pixel at 96 dots per inch. The division drops the remainder: 555 gives
    // 37, and 5660 gives 377, not 377.33.
    return twips / 15;
}

} // namespace

// Both the store and the hit list are kept by reference, so they must outlive the window.
frm_Main::frm_Main(archive::ArchiveStore& store, search::HitList& hitList, QWidget* parent)
    : QMainWindow(parent), store_(store), hitList_(hitList) {
    forms::registerForm(*this, commands::kMainWindow);
    auto area = std::make_unique<QMdiArea>();
    mdiArea_ = area.get();
    // Windows that reach past the frame's edge (tiles of more windows than
    // it holds, a window the user moved) are reached by scrolling.
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(area.release());        // the window owns its central widget
    setContextMenuPolicy(Qt::NoContextMenu); // the bars cannot be switched off
    services::ProgramState& s = services::programState();

    setWindowTitle(services::kProductName);
    // Without a stored place the window takes the screen it starts on.
    if (QScreen* shown = screen()) {
        // This comes before Get_WindowPos further down, so that a stored position can still
        // replace it.
        placeOnScreen(shown->availableGeometry());
    }
    // Both prefixes end in a slash so that a key can be appended directly: computer PC1 and user
    // anna give "PC1/anna/" here and "anna/" below. They are filled before Init_Settings runs, so
    // they are in place from then on.
    s.ArchiveUserPrefix = s.ComputerName + u'/' + s.UserName + u'/';
    s.UserSectionPrefix = s.UserName + u'/';
    services::Init_Settings();
    buildMenus();
    buildButtonBar();
    buildIndicator();
    // The menus, buttons and indicator must exist by now, because the handlers are attached to
    // them.
    connectHandlers();
    const archive::ArchiveSize& size = store_.Size;
    // The window is the receiver of both connections, so Qt drops them when it is destroyed and
    // the store can go on signalling.
    connect(&size, &archive::ArchiveSize::indicatorChanged, this, &frm_Main::showUsedSize);
    connect(&size, &archive::ArchiveSize::thresholdPassed, this, &frm_Main::showUsedSizeWarning);
    Set_ToolbarButtons(0);
    Init_ToolbarButtons();
    Translate_Form(*this);
    // Needs the text numbers that buildMenus put into itemStates_; run earlier, it would find no
    // items and change nothing.
    Set_MenuCaptions();
    Set_MenuAccess();
    Get_WindowPos(QStringLiteral("Main Window"), *this, true);
    s.MainWindowLoaded = true;
    pages::Set_ImagingPrintTitle(services::kProgramTitle + u' ' + s.VersionText);
    forms::loadForm<windows::frm_PopUp>(store_);
}

frm_Main::~frm_Main() = default;

void frm_Main::placeOnScreen(const QRect& available) {
    // The whole room the desktop leaves: the page window's share grows
    // with it. Where the desktop draws a frame around the window, the
    // first activation maximises it (MDIForm_Activate).
    setGeometry(available);
}

// ---- Menus ------------------------------------------------------------------------

void frm_Main::buildMenus() {
    // One pass builds the whole tree, so the table must list a parent before its children: the
    // parent is looked up in menus_, which holds just the menus built so far. Names are stored in
    // upper case, which makes later lookups independent of case.
    for (const MenuEntry& entry : menuTable()) {
        const QString name = QString::fromLatin1(entry.name);
        const QString caption = QString::fromUtf8(entry.caption);
        QAction* action = nullptr;
        if (entry.parent[0] == '\0') {
            QMenu* menu = menuBar()->addMenu(caption);
            menu->setObjectName(name);
            menus_.insert(name.toUpper(), menu);
            // A menu is represented by its own action, so the same functions can caption, disable
            // or hide a whole menu as well as a single item.
            action = menu->menuAction();
        } else {
            QMenu* parentMenu = menus_.value(QString::fromLatin1(entry.parent).toUpper());
            if (entry.submenu) {
                QMenu* menu = parentMenu->addMenu(caption);
                menu->setObjectName(name);
                menus_.insert(name.toUpper(), menu);
                action = menu->menuAction();
            } else if (caption == u"-") {
                action = parentMenu->addSeparator();
            } else {
                action = parentMenu->addAction(caption);
            }
        }
        action->setObjectName(name);
        // Zero means the item has no text number; Set_MenuCaptions then leaves the caption from
        // the table in place.
        itemStates_[action].textNumber = static_cast<std::int16_t>(entry.text);
        if (entry.shortcut[0] != '\0') {
            const QKeySequence keys(QString::fromLatin1(entry.shortcut),
                                    QKeySequence::PortableText);
            action->setShortcut(keys);
            itemStates_[action].designShortcut = keys;
            // A hidden item's shortcut must not reach the command; shown
            // again, it gets the one it was designed with.
            connect(action, &QAction::visibleChanged, action, [this, action] {
                // The keys are read back from itemStates_ because by then the action's own
                // shortcut may already have been emptied by an earlier hiding.
                action->setShortcut(action->isVisible() ? itemStates_.value(action).designShortcut
                                                        : QKeySequence());
            });
        }
        menuItems_.insert(name.toUpper(), action);
        if (name == u"men_add_ins") {
            QMenu* plugIns = menus_.value(name.toUpper());
            // The plug-in entries all carry the same object name and are not entered in
            // menuItems_, so they are reached through plugIns_ by index. The index handed to the
            // click handler counts from 0, while the provisional caption counts from 1: index 0
            // reads "add_in_1". At first just that entry is visible.
            for (int i = 0; i < kPlugInItems; ++i) {
                QAction* item = plugIns->addAction(QStringLiteral("add_in_%1").arg(i + 1));
                item->setObjectName(QStringLiteral("men_add_ins_add_ins"));
                item->setVisible(i == 0);
                plugIns_[i] = item;
                connect(item, &QAction::triggered, this,
                        [this, i] { men_add_ins_add_ins_Click(static_cast<std::int16_t>(i)); });
            }
        }
        if (name == u"men_window_windowlist") {
            windowList_ = action;
        }
    }
    QMenu* windowMenu = menus_.value(QStringLiteral("MEN_WINDOW"));
    // The window list is rebuilt each time the menu opens, so no code has to update it when a
    // child window opens, closes or changes its title.
    connect(windowMenu, &QMenu::aboutToShow, this, &frm_Main::fillWindowList);
}

void frm_Main::fillWindowList() {
    QMenu* windowMenu = menus_.value(QStringLiteral("MEN_WINDOW"));
    for (QAction* old : windowListEntries_) {
        windowMenu->removeAction(old);
        // Deletion waits for the event loop, so an action whose signal is still being handled is
        // not destroyed underneath its handler.
        old->deleteLater();
    }
    windowListEntries_.clear();
    QMdiSubWindow* active = mdiArea_->activeSubWindow();
    int n = 0;
    for (QMdiSubWindow* frame : mdiArea_->subWindowList()) {
        // Hidden windows are skipped before the counter moves, so the numbers have no gaps: with
        // the second of three windows hidden, the other two become 1 and 2.
        if (!frame->isVisible()) {
            continue;
        }
        QAction* entry =
            windowMenu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(frame->windowTitle()));
        entry->setCheckable(true);
        entry->setChecked(frame == active);
        // The entry stays in the menu until the next opening, and its window may be destroyed
        // before then. The guarded pointer turns null in that case and the click does nothing.
        QPointer<QMdiSubWindow> target = frame;
        connect(entry, &QAction::triggered, this, [this, target] {
            if (target) {
                mdiArea_->setActiveSubWindow(target);
            }
        });
        windowListEntries_.append(entry);
    }
}

// Gives null for an unknown name. The setters below test for that and then do nothing.
QAction* frm_Main::menuItem(QStringView name) {
    return menuItems_.value(name.toString().toUpper(), nullptr);
}

bool frm_Main::itemEnabled(QStringView name) {
    QAction* item = menuItem(name);
    // The value set through setItemEnabled comes before the action's own answer, because Qt can
    // report an action as disabled merely for being hidden. Without a set value the action is
    // asked.
    const std::optional<bool> set = itemStates_.value(item).enabled;
    return set ? *set : item->isEnabled();
}

bool frm_Main::itemChecked(QStringView name) {
    QAction* item = menuItem(name);
    // A click on a checkable action flips its mark before the handler runs. The stored value still
    // tells what the program last set, so a handler can decide from that.
    const std::optional<bool> set = itemStates_.value(item).checked;
    return set ? *set : item->isChecked();
}

void frm_Main::setItemEnabled(QStringView name, bool enabled) {
    if (QAction* item = menuItem(name)) {
        itemStates_[item].enabled = enabled;
        item->setEnabled(enabled);
    }
}

void frm_Main::setItemShown(QStringView name, bool shown) {
    if (QAction* item = menuItem(name)) {
        item->setVisible(shown);
    }
}

void frm_Main::setItemChecked(QStringView name, bool checked) {
    if (QAction* item = menuItem(name)) {
        itemStates_[item].checked = checked;
        // Items are built without a check mark; the action must be checkable before the mark can
        // show.
        item->setCheckable(true);
        item->setChecked(checked);
    }
}

void frm_Main::Set_MenuCaptions() {
    const services::ProgramState& s = services::programState();
    for (QAction* item : std::as_const(menuItems_)) {
        const std::int16_t number = itemStates_.value(item).textNumber;
        if (number != 0) {
            item->setText(services::Get_Text(number));
        }
    }
    // The Japanese and Chinese captions are drawn with the language's font.
    if (isAsianLanguage(s.CurrentLanguage)) {
        const QString family = languageFontFamily(s.CurrentLanguage, s.LanguageFontName1);
        if (!family.isEmpty()) {
            QFont font = menuBar()->font();
            font.setFamilies({family});
            menuBar()->setFont(font);
            // Each menu is a popup window of its own and does not inherit the bar's font, so the
            // font has to be set on every one.
            for (QMenu* menu : std::as_const(menus_)) {
                menu->setFont(font);
            }
        }
    }
}

// ---- The button bar ---------------------------------------------------------------

void frm_Main::buildButtonBar() {
    using kvcontrols::KVButton;
    // Returns the tool bar together with the strip inside it: the bar is what gets shown or
    // hidden, the strip is the parent for the buttons.
    auto makeBar = [this](const QString& name, Qt::ToolBarArea area) {
        // The bar carries the strip's name: hiding it hides the whole strip.
        auto* bar = new QToolBar(this); // owned by the window
        bar->setObjectName(name);
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setContentsMargins(0, 0, 0, 0);
        addToolBar(area, bar);
        auto* strip = new kvcontrols::KVContainer(bar);
        strip->setObjectName(name + QStringLiteral("Strip"));
        bar->addWidget(strip);
        return std::pair{bar, static_cast<QWidget*>(strip)};
    };
    std::tie(additionalBar_, PanAdditional_) =
        makeBar(QStringLiteral("PanAdditional"), Qt::TopToolBarArea);
    std::tie(leftBar_, KVContainer1_) =
        makeBar(QStringLiteral("KVContainer1"), Qt::LeftToolBarArea);
    // The buttons are placed by coordinates without a layout, so nothing would give the strip a
    // size by itself. The height is the top of the last button row plus one button: 6345 + 555 =
    // 6900 twips, or 460 pixels.
    KVContainer1_->setFixedSize(px(1245), px(6345 + 555));
    PanAdditional_->setFixedSize(px(8580 + 3135), px(615));

    auto button = [](QWidget* strip, const QString& name, int index, int x, int y, int w, int h,
                     const QString& picture, int tip) {
        auto* b = new KVButton(strip); // owned by its strip
        // An index of 0 or more is added to the name, so index 1 of cmd1 becomes "cmd1_1"; -1
        // marks a single button that keeps the plain name.
        b->setObjectName(index >= 0 ? QStringLiteral("%1_%2").arg(name).arg(index) : name);
        b->setCaption(QString()); // picture buttons
        b->setGeometry(px(x), px(y), px(w), px(h));
        b->setStyle(1);
        // Leaves 6 pixels for the border and caps the picture at 24. A 37 by 37 button has 31 to
        // spare and gets 24; the flat first-page and last-page buttons are 13 high and get 7.
        const int side = std::min(px(w), px(h)) - 6;
        b->setPictureUp(buttonPicture(picture, QSize(std::min(24, side), std::min(24, side))));
        if (tip != 0) {
            // At this stage the tool tip is only the text number in digits; zero leaves the button
            // without one.
            b->setToolTip(QString::number(tip));
        }
        return b;
    };
    QWidget* left = KVContainer1_;
    // Left edges of the two columns and the button size. In pixels they are 4, 41 and 37, so the
    // right column starts exactly where the left one ends.
    const int L = 60, R = 615, B = 555;
    // The left bar, two columns.
    cmd1_[1] = button(left, "cmd1", 1, L, 0, B, B, "reset", 12078);
    cmd1_[0] = button(left, "cmd1", 0, R, 0, B, B, "open", 12074);
    cmd1_[2] = button(left, "cmd1", 2, L, 555, B, B, "cd", 12079);
    cmd1_[3] = button(left, "cmd1", 3, R, 555, B, B, "print", 4);
    cmd3_[0] = button(left, "cmd3", 0, L, 1140, B, B, "copy", 12020);
    cmd1_[4] = button(left, "cmd1", 4, R, 1140, B, B, "hitlist", 12086);
    cmd2_[6] = button(left, "cmd2", 6, L, 1710, B, B, "thumbnails", 12088);
    cmd2_[9] = button(left, "cmd2", 9, R, 1710, B, B, "hitlist", 12189);
    cmd2_[4] = button(left, "cmd2", 4, L, 2310, B, B, "fitwidth", 12081);
    cmd2_[5] = button(left, "cmd2", 5, R, 2310, B, B, "fitimage", 12083);
    cmd2_[7] = button(left, "cmd2", 7, L, 2865, B, B, "rotateleft", 12163);
    cmd2_[8] = button(left, "cmd2", 8, R, 2865, B, B, "rotateright", 12164);
    cmd2_[3] = button(left, "cmd2", 3, L, 3420, B, B, "oneone", 12085);
    cmd2_[0] = button(left, "cmd2", 0, R, 3420, B, B, "zoomwindow", 12023);
    cmd2_[1] = button(left, "cmd2", 1, L, 3975, B, B, "zoomin", 12024);
    cmd2_[2] = button(left, "cmd2", 2, R, 3975, B, B, "zoomout", 12025);
    cmdImage_[2] = button(left, "cmdImage", 2, L, 4575, B, B, "preventry", 12139);
    cmdImage_[3] = button(left, "cmdImage", 3, R, 4575, B, B, "nextentry", 12138);
    cmdImage_[0] = button(left, "cmdImage", 0, L, 5130, B, B, "prevpage", 12098);
    cmdImage_[1] = button(left, "cmdImage", 1, R, 5130, B, B, "nextpage", 12132);
    txt_image_ = new QLineEdit(left);
    txt_image_->setObjectName(QStringLiteral("txt_image"));
    txt_image_->setGeometry(px(L), px(5660), px(B), px(315));
    txt_image_->setAlignment(Qt::AlignCenter);
    // Sends the field's events through eventFilter, which picks out the Enter key.
    txt_image_->installEventFilter(this);
    lblImage_ = new kvcontrols::KVLabel(left);
    lblImage_->setObjectName(QStringLiteral("lblImage"));
    lblImage_->setCaption(QString());
    lblImage_->setGeometry(px(R), px(5655), px(B), px(315));
    lblImage_->setAlignment(kvcontrols::AlignCentre);
    lblImage_->setBorderStyle(1);
    cmdImage_[4] = button(left, "cmdImage", 4, L, 5970, B, 195, "firstpage", 0);
    cmdImage_[5] = button(left, "cmdImage", 5, R, 5970, B, 195, "lastpage", 0);
    cmdOffice_[0] = button(left, "cmdOffice", 0, L, 6345, B, B, "", 0);
    cmdOffice_[1] = button(left, "cmdOffice", 1, R, 6345, B, B, "", 0);

    // The additional bar along the top.
    QWidget* top = PanAdditional_;
    const int H = 570;
    // The array a button belongs to does not tell its place: this one shares cmd1_ with buttons on
    // the left bar but sits on the top strip.
    cmd1_[5] = button(top, "cmd1", 5, 60, 0, B, H, "cd", 12190);
    cmd5_ = button(top, "cmd5", -1, 615, 0, B, H, "help", 12027);
    cmdMemo_[0] = button(top, "cmdMemo", 0, 1245, 0, B, H, "memo", 12333);
    cmdMemo_[1] = button(top, "cmdMemo", 1, 1800, 0, B, H, "visible", 12349);
    cmdMemo_[3] = button(top, "cmdMemo", 3, 2370, 0, B, H, "annoadd", 12419);
    cmdMemo_[2] = button(top, "cmdMemo", 2, 2925, 0, B, H, "annoedit", 12420);
    cmdMemo_[4] = button(top, "cmdMemo", 4, 3495, 0, B, H, "annodelete", 12421);
    cmd2_[10] = button(top, "cmd2", 10, 4110, 0, B, H, "bw", 12307);
    cmd2_[11] = button(top, "cmd2", 11, 4665, 0, B, H, "bitonal", 12306);
    cmd2_[12] = button(top, "cmd2", 12, 5220, 0, B, H, "grey", 12305);
    // Picture holders, never shown.
    Image8_[0] = button(top, "Image8", 0, 0, 0, B, H, "hidden", 0);
    Image8_[1] = button(top, "Image8", 1, 0, 0, B, H, "visible", 0);
    Image8_[2] = button(top, "Image8", 2, 0, 0, B, H, "search", 0);
    Image8_[3] = button(top, "Image8", 3, 0, 0, B, H, "reset", 0);
    for (KVButton* holder : Image8_) {
        holder->setVisible(false);
    }

    conBrightness_ = new kvcontrols::KVContainer(top);
    conBrightness_->setObjectName(QStringLiteral("conBrightness"));
    conBrightness_->setGeometry(px(5820), 0, px(2715), px(600));
    KVLabel1_ = new kvcontrols::KVLabel(conBrightness_);
    KVLabel1_->setObjectName(QStringLiteral("KVLabel1_1"));
    setTag(*KVLabel1_, QStringLiteral("12121"));
    KVLabel1_->setCaption(QStringLiteral("-  Text Helligkeit  +"));
    KVLabel1_->setAlignment(kvcontrols::AlignCentre);
    // The panel is 2715 twips, 181 pixels, wide. Label and scroll bar run from 2 to 123, while the
    // text field and check box start at 125 and end at 179, so the two halves do not overlap.
    // Changing the width moves both halves together.
    KVLabel1_->setGeometry(2, 2, px(2715) - 60, px(270));
    HScroll1_ = new QScrollBar(Qt::Horizontal, conBrightness_);
    HScroll1_->setObjectName(QStringLiteral("HScroll1_1"));
    HScroll1_->setRange(0, 255);
    HScroll1_->setGeometry(2, px(300), px(2715) - 60, px(255));
    Text1_ = new QLineEdit(conBrightness_);
    Text1_->setObjectName(QStringLiteral("Text1_1"));
    Text1_->setGeometry(px(2715) - 56, px(300), 54, px(255));
    Check2_ = new QCheckBox(QStringLiteral("Auto"), conBrightness_);
    Check2_->setObjectName(QStringLiteral("Check2_1"));
    setTag(*Check2_, QStringLiteral("12587"));
    Check2_->setGeometry(px(2715) - 56, 0, 54, px(270));

    // Design state: page, view, print, memo and copy buttons disabled; five
    // toggle buttons in one group.
    for (KVButton* b : cmdImage_) {
        b->setButtonEnabled(false);
    }
    // Stops at 9 on purpose of the range: cmd2_[10] to cmd2_[12] on the top strip stay enabled.
    for (int i = 0; i <= 9; ++i) {
        cmd2_[i]->setButtonEnabled(false);
    }
    cmd1_[3]->setButtonEnabled(false);
    cmd1_[4]->setButtonEnabled(false);
    cmd3_[0]->setButtonEnabled(false);
    // The program sets a pressed toggle back up, so the group allows all up.
    for (KVButton* toggle : {cmd2_[0], cmd3_[0], cmdMemo_[2], cmdMemo_[3], cmdMemo_[4]}) {
        toggle->setMechanicalAction(1);
        toggle->setGroupNumber(1);
        toggle->setAllowAllUp(true);
    }
}

void frm_Main::buildIndicator() {
    // Hidden until an archive reports its used size.
    conIndicator_ = new kvcontrols::KVContainer(statusBar()); // owned by the status bar
    conIndicator_->setObjectName(QStringLiteral("conIndicator"));
    auto* row = new QHBoxLayout(conIndicator_);
    row->setContentsMargins(2, 2, 2, 2);
    panIndicator_ = new kvcontrols::KVFloodBar(conIndicator_);
    panIndicator_->setObjectName(QStringLiteral("panIndicator"));
    panIndicator_->setShowPercentage(true);
    // Tall enough for the percentage text inside its bevel.
    panIndicator_->setMinimumSize(160, panIndicator_->fontMetrics().height() + 8);
    lblCapacity_ = new QLabel(conIndicator_);
    lblCapacity_->setObjectName(QStringLiteral("lblCapacity"));
    // The label appears with the first report of a used size, see showUsedSize.
    lblCapacity_->setVisible(false);
    row->addWidget(panIndicator_);
    row->addWidget(lblCapacity_);
    statusBar()->addPermanentWidget(conIndicator_);
    conIndicator_->setVisible(false);
}

QWidget* frm_Main::brightnessControl(QStringView name, std::int16_t Index) {
    const QString n = name.toString().toUpper();
    if (n == u"CONBRIGHTNESS") {
        return conBrightness_;
    }
    if (n == u"PANADDITIONAL") {
        return additionalBar_; // the strip with its bar: shown and hidden as one
    }
    // The two containers above are found whatever the index. The controls inside the panel exist
    // only with index 1, matching the "_1" in their object names; any other index or name gives
    // null.
    if (Index != 1) {
        return nullptr;
    }
    if (n == u"HSCROLL1") {
        return HScroll1_;
    }
    if (n == u"KVLABEL1") {
        return KVLabel1_;
    }
    if (n == u"TEXT1") {
        return Text1_;
    }
    if (n == u"CHECK2") {
        return Check2_;
    }
    return nullptr;
}

void frm_Main::closeBrightnessPanel() {
    // The four controls have different classes; the casts give the list one common element type.
    // They are disabled in any case, and the setting only decides whether the disabled panel stays
    // in view.
    for (QWidget* control : {static_cast<QWidget*>(HScroll1_), static_cast<QWidget*>(KVLabel1_),
                             static_cast<QWidget*>(Text1_), static_cast<QWidget*>(Check2_)}) {
        control->setEnabled(false);
    }
    conBrightness_->setVisible(services::programState().Settings.ShowInactiveButtons);
}

void frm_Main::Show_BrightnessPanel(bool Force) {
    const bool show = services::programState().Settings.ShowBrightness;
    // The tests ask about the controls' own hidden state, not whether they are on screen, so the
    // result is the same while the main window is minimised or not yet shown. With Force the
    // visibility is set without looking at the present state.
    if (!show && (Force || KVLabel1_->isVisibleTo(conBrightness_))) {
        conBrightness_->setVisible(false);
    } else if (show && (Force || conBrightness_->isHidden())) {
        conBrightness_->setVisible(true);
    }
}

// ---- The page box -----------------------------------------------------------------

void frm_Main::showPagePosition(std::int16_t page, std::int16_t pages) {
    txt_image_->setText(QString::number(page));
    lblImage_->setCaption(QString::number(pages));
}

void frm_Main::clearPagePosition() {
    txt_image_->setText(QString());
    lblImage_->setCaption(QString());
}

void frm_Main::enablePageBox(bool enabled) {
    txt_image_->setEnabled(enabled);
    showOrHide(*txt_image_, enabled);
    lblImage_->setEnabled(enabled);
    showOrHide(*lblImage_, enabled);
}

QString frm_Main::typedPage() const {
    return txt_image_->text();
}

int frm_Main::shownPageCount() const {
    // Empty or non-numeric text converts to 0, so the count is 0 after clearPagePosition. After
    // showPagePosition(3, 12) it is 12.
    return lblImage_->caption().trimmed().toInt();
}

// ---- Used size --------------------------------------------------------------------

void frm_Main::showUsedSize(const archive::UsedSizeDisplay& display) {
    if (!captionShown_) {
        panIndicator_->setValue(0);
        // The range is set before the value, here and in the other branch, so that the new value
        // is measured against its own maximum and not the previous one.
        panIndicator_->setMinimum(0);
        panIndicator_->setMaximum(display.maximum);
        panIndicator_->setValue(display.value);
        lblCapacity_->setText(display.caption);
        captionShown_ = true;
        lblCapacity_->setVisible(true);
    } else {
        lblCapacity_->setText(display.caption);
        panIndicator_->setMaximum(display.maximum);
        panIndicator_->setValue(display.value);
    }
    // Colours as the controls take them: RGB with red in the low byte. The
    // bar's percentage is rounded half to even.
    const long p = std::lrint(static_cast<double>(panIndicator_->percentage()));
    if (p >= 0 && p <= 69) {
        panIndicator_->setFillColor(0x00FF00u);
        panIndicator_->setTextColor(0u);
    } else if (p >= 70 && p <= 89) {
        // Red and green together, which is yellow in this byte order.
        panIndicator_->setFillColor(0x00FFFFu);
        panIndicator_->setTextColor(0u);
    } else if (p >= 90 && p <= 100) {
        panIndicator_->setFillColor(0x0000FFu);
        panIndicator_->setTextColor(0xFFFFFFu);
    }
    conIndicator_->setVisible(true);
    statusBar()->setVisible(true);
}

void frm_Main::showUsedSizeWarning(const services::Notice& warning) {
    showNotices({warning});
}

// ---- Life cycle ---------------------------------------------------------------------

QWidget* frm_Main::ActiveForm() {
    // A hidden child is not the active one.
    QMdiSubWindow* frame = mdiArea_->activeSubWindow();
    // Returns the form inside the MDI frame, not the frame itself, and null when no child is
    // active.
    return frame != nullptr && !frame->isHidden() ? frame->widget() : nullptr;
}

void frm_Main::MDIForm_Activate() {
    if (activated_) {
        return;
    }
    // Set before the checks below, so only the first activation counts. A window that was already
    // maximised or minimised then is not maximised by a later activation either.
    activated_ = true;
    if (windowState() != Qt::WindowNoState || screen() == nullptr) {
        return;
    }
    QSize available = screen()->availableGeometry().size();
    // Compares the size with the frame included. If the room is 1920 by 1040 and the window fills
    // it without its frame, a title bar of 30 makes it 1070 high, too tall, and it is maximised.
    if (frameGeometry().width() > available.width() ||
        frameGeometry().height() > available.height()) {
        setWindowState(Qt::WindowMaximized);
    }
}

void frm_Main::MDIForm_Resize() {
    // Acts on minimising alone; restoring the main window does not show the archive window again
    // from here.
    if ((windowState() & Qt::WindowMinimized) &&
        !services::programState().OpenArchiveText.isEmpty()) {
        if (QWidget* archive = forms::findForm(commands::kArchiveWindow)) {
            archive->hide();
        }
    }
}

void frm_Main::MDIForm_Unload() {
    if (unloaded_) {
        return;
    }
    // Set before any window is unloaded, so a second call, even one made from within an unload,
    // returns at once and does not start the sequence over.
    unloaded_ = true;
    // The archive window first: its unload closes the open archive.
    ignoringErrors([] {
        if (QWidget* archive = forms::findForm(commands::kArchiveWindow)) {
            // The path is cleared only if the window really went; when it refuses or throws, the
            // path stays.
            if (forms::unloadForm(archive)) {
                services::programState().ArchivePath.clear();
            }
        }
    });
    ignoringErrors([] { Close_Databases(); });
    // Then every other window, one at a time in load order; a window that
    // refuses to go is passed over, and the loop ends with a pass that
    // unloads nothing.
    for (bool unloadedOne = true; unloadedOne;) {
        unloadedOne = false;
        // The list is fetched afresh after every success, because unloading one window may change
        // which others are loaded. With A, B and C, where B refuses: the first pass unloads A, the
        // second passes over B and unloads C, the third gets nowhere with B and ends the loop.
        for (QWidget* form : forms::loadedForms()) {
            if (form == this ||
                forms::formName(form).compare(commands::kMainWindow, Qt::CaseInsensitive) == 0) {
                continue;
            }
            bool gone = false;
            // If the unload throws, gone stays false and the window counts as one that refused, so
            // the search moves on to the next.
            ignoringErrors([&] { gone = forms::unloadForm(form); });
            if (gone) {
                unloadedOne = true;
                break;
            }
        }
    }
}

void frm_Main::Bring_ToFront() {
    if (windowState() & Qt::WindowMinimized) {
        // Clears the minimised flag alone, so a window that was maximised before comes back
        // maximised.
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    show();
    raise();
    activateWindow();
}

bool frm_Main::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        MDIForm_Activate();
    }
    return QMainWindow::event(e);
}

void frm_Main::changeEvent(QEvent* e) {
    if (e->type() == QEvent::WindowStateChange) {
        // Qt sends this event after the state has changed, so MDIForm_Resize already reads the new
        // state.
        MDIForm_Resize();
    }
    QMainWindow::changeEvent(e);
}

void frm_Main::closeEvent(QCloseEvent* e) {
    // Runs before the event is accepted, while this window and its children still exist.
    MDIForm_Unload();
    e->accept();
    // Nothing is left to run: the program ends with its main window, also
    // when a window refused to unload.
    QCoreApplication::quit();
}

bool frm_Main::eventFilter(QObject* watched, QEvent* e) {
    if (watched == txt_image_ && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Return is the main key and Enter the one on the number pad; both confirm the page. Every
        // other key goes on to the field as usual.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            txt_image_Enter();
            return true; // Enter never reaches the field
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

} // namespace tvx::windows
