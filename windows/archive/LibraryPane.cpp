// The library pane of the archive window (a library is open): the member
// folders, the from/to range fields of the five index fields, the search
// options and the window's four layouts for the folder list and the
// keyword cells shown or hidden.

#include "archive/config/LibraryConfig.h"
#include "archive/store/ArchiveStore.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/common/MdiChild.h"

#include "controls/button/KVButton.h"
#include "controls/label/KVLabel.h"
#include "controls/maskedtext/KVMaskedText.h"
#include "controls/panels/KVBackPanel.h"
#include "controls/panels/KVContainer.h"
#include "platform/forms/FormRegistry.h"

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>

namespace tvx::windows {

namespace {

// Text numbers that services::Get_Text turns into the pane's captions, so no wording stands in the
// code apart from the sign on the clear button.
constexpr std::int16_t kTextSearchFrom = 222;
constexpr std::int16_t kTextSearchTo = 223;
constexpr std::int16_t kTextAllFolders = 12698;
constexpr std::int16_t kTextOneFolder = 12699;
constexpr std::int16_t kTextViewFolderNames = 12710;
constexpr std::int16_t kTextViewMediaId = 12711;
constexpr std::int16_t kTextAnd = 12003;
constexpr std::int16_t kTextOr = 12004;
constexpr std::int16_t kTextSearch = 10;
constexpr std::int16_t kTextFolders = 12145;
constexpr std::int16_t kTextClose = 382;

constexpr std::int16_t kShortDate = 3; // a date field of a member

// Only the last part of the section name: cmd_ShowFolder_Click puts the user's prefix in front of
// it before writing.
const QString kSection = QStringLiteral("Library Window Settings");

} // namespace

// Must run before the other methods of the pane, since they use the pointers in library_ without
// testing them. Every control is a child of panLibrary_ or of a frame inside it, so Qt deletes
// them with the panel and the pointers own nothing. All positions are in twips and go through
// twips() on their way to Qt.
void frm_Archiv::buildLibraryPane() {
    panLibrary_ = new kvcontrols::KVBackPanel(this);
    panLibrary_->setObjectName(QStringLiteral("pan_Library"));
    panLibrary_->setAdjustToForm(true);
    LibraryControls& c = library_;
    // The QRect carries twips, not pixels, so it must not be handed to setGeometry as it is.
    auto label = [&](const QString& name, const QString& caption, QRect at) {
        auto* l = new kvcontrols::KVLabel(panLibrary_);
        l->setObjectName(name);
        l->setCaption(caption);
        l->setGeometry(twips(at.x()), twips(at.y()), twips(at.width()), twips(at.height()));
        return l;
    };
    c.lblFrom = label(QStringLiteral("lblFrom"), services::Get_Text(kTextSearchFrom),
                      QRect(1740, 180, 1395, 315));
    c.lblTo = label(QStringLiteral("KVLabel2"), services::Get_Text(kTextSearchTo),
                    QRect(3180, 180, 1395, 315));
    // Five rows, 360 twips apart: row 0 starts at 540 and row 4 at 540 + 360 * 4 = 1980. A box is
    // 300 high, which leaves 60 between rows.
    for (int i = 0; i < 5; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const int top = 540 + 360 * i;
        c.lblFieldname[k] =
            label(QStringLiteral("lblFieldname_%1").arg(i), QString(), QRect(180, top, 1515, 315));
        // One pass makes the left box and one the right box of the row, so row 2 gets txt_from_2
        // and txt_to_2 at the same height.
        for (auto [boxes, left, name] :
             {std::tuple{&c.from, 1740, "txt_from"}, std::tuple{&c.to, 3180, "txt_to"}}) {
            auto* box = new kvcontrols::KVMaskedText(panLibrary_);
            box->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
            box->setGeometry(twips(left), twips(top), twips(1395), twips(300));
            (*boxes)[k] = box;
        }
        // The row number is captured by value because the loop variable is gone when the key
        // arrives. KeyAscii stays a reference through to the handler.
        connect(c.from[k], &kvcontrols::KVMaskedText::KeyPress, this, [this, i](int& KeyAscii) {
            txt_from_KeyPress(static_cast<std::int16_t>(i), KeyAscii);
        });
    }
    // The three option frames, top to bottom after any layout: search mode,
    // extra columns, AND/OR.
    const std::array<int, 3> frameTops{4785, 5445, 4125};
    // These tops hold only until the first applyLibraryLayout, which moves frame f to row f. Here
    // frame 2 is still the top one, at 4125; after a layout with cells, frame 0 stands there.
    for (int f = 0; f < 3; ++f) {
        auto* frame = new kvcontrols::KVContainer(panLibrary_);
        frame->setObjectName(QStringLiteral("KVContainer1_%1").arg(f));
        frame->setGeometry(twips(180), twips(frameTops[static_cast<std::size_t>(f)]), twips(2715),
                           twips(615));
        c.frames[static_cast<std::size_t>(f)] = frame;
    }
    // The parent matters for more than position: Qt makes radio buttons with the same parent
    // exclude each other. With a frame for each pair, choosing AND or OR leaves the search mode
    // alone.
    auto option = [&](QWidget* in, QAbstractButton* b, const QString& name, int row) {
        b->setParent(in);
        b->setObjectName(name);
        b->setGeometry(twips(90), twips(45 + 270 * row), twips(2550), twips(255));
        return b;
    };
    // The helper returns the very pointer it was given, so casting back to the type created in the
    // same expression is valid. This holds for all six options.
    c.optSearchMode[0] = static_cast<QRadioButton*>(
        option(c.frames[0], new QRadioButton(services::Get_Text(kTextAllFolders)),
               QStringLiteral("opt_SearchMode_0"), 0));
    c.optSearchMode[1] = static_cast<QRadioButton*>(
        option(c.frames[0], new QRadioButton(services::Get_Text(kTextOneFolder)),
               QStringLiteral("opt_SearchMode_1"), 1));
    c.chkShowFoldername = static_cast<QCheckBox*>(
        option(c.frames[1], new QCheckBox(services::Get_Text(kTextViewFolderNames)),
               QStringLiteral("chk_ShowFoldername"), 0));
    c.chkShowMediaID = static_cast<QCheckBox*>(
        option(c.frames[1], new QCheckBox(services::Get_Text(kTextViewMediaId)),
               QStringLiteral("chk_ShowMediaID"), 1));
    c.optAndOr[0] = static_cast<QRadioButton*>(
        option(c.frames[2], new QRadioButton(services::Get_Text(kTextAnd)),
               QStringLiteral("opt_andor_0"), 0));
    c.optAndOr[1] = static_cast<QRadioButton*>(option(c.frames[2],
                                                      new QRadioButton(services::Get_Text(kTextOr)),
                                                      QStringLiteral("opt_andor_1"), 1));
    // clicked comes from the user's click and not from setChecked, so code that sets a search mode
    // must call opt_SearchMode_Click itself, as libraryFolderListRead does.
    for (int i = 0; i < 2; ++i) {
        connect(c.optSearchMode[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { opt_SearchMode_Click(static_cast<std::int16_t>(i)); });
    }
    // Unlike clicked, stateChanged also fires when code changes the box, but not when the new
    // state equals the old one.
    connect(c.chkShowFoldername, &QCheckBox::stateChanged, this,
            [this] { chk_ShowFoldername_Click(); });
    connect(c.chkShowMediaID, &QCheckBox::stateChanged, this, [this] { chk_ShowMediaID_Click(); });
    c.optAndOr[0]->setChecked(true);

    auto button = [&](const QString& name, const QString& caption, QRect at) {
        auto* b = new kvcontrols::KVButton(panLibrary_);
        b->setObjectName(name);
        b->setCaption(caption);
        b->setGeometry(twips(at.x()), twips(at.y()), twips(at.width()), twips(at.height()));
        return b;
    };
    cmdClearFields_ = button(QStringLiteral("cmd_ClearFields"), QStringLiteral("\u2715"),
                             QRect(3000, 4125, 495, 615));
    c.cmdSearch = button(QStringLiteral("cmd2_search"), services::Get_Text(kTextSearch),
                         QRect(3540, 4125, 1035, 615));
    c.cmdShowFolder = button(QStringLiteral("cmd_ShowFolder"), services::Get_Text(kTextFolders),
                             QRect(3000, 4785, 1575, 615));
    c.cmdClose = button(QStringLiteral("cmd_Close"), services::Get_Text(kTextClose),
                        QRect(3000, 5445, 1575, 615));
    connect(cmdClearFields_, &kvcontrols::KVButton::Click, this,
            [this] { cmd_ClearFields_Click(); });
    connect(c.cmdShowFolder, &kvcontrols::KVButton::Click, this,
            [this] { cmd_ShowFolder_Click(); });
    connect(c.cmdClose, &kvcontrols::KVButton::Click, this, [this] { cmd_Close_Click(); });

    c.lstFolders = new QListWidget(panLibrary_);
    c.lstFolders->setObjectName(QStringLiteral("lst_folders"));
    c.lstFolders->setGeometry(twips(4680), twips(180), twips(3195), twips(5880));
    // This also fires when code moves the current row, and with -1 when no row is left;
    // lst_folders_Click returns at once for that.
    connect(c.lstFolders, &QListWidget::currentRowChanged, this, [this] { lst_folders_Click(); });
    panLibrary_->hide();
}

// The store read the library's folder list and window options: the list
// is filled, the options set, the folder list shown or hidden as the user
// left it, and the folder chosen last made current.
void frm_Archiv::libraryFolderListRead() {
    const archive::LibraryWindowOptions& o = store_.config().library;
    LibraryControls& c = library_;
    {
        // Clearing and filling would otherwise run lst_folders_Click on a half-filled list. The
        // inner scope ends the silence before a folder is made current below.
        const QSignalBlocker quiet(c.lstFolders);
        c.lstFolders->clear();
        // With no row added this stays -1, and lastAddedFolder then gives a null pointer.
        lastFolderAdded_ = -1;
        const std::vector<archive::LibraryMemberConfig>& members = archive::LibraryMembers();
        // The smaller of the two counts wins: a FolderCount of 5 with 3 members read gives 3 rows.
        for (int f = 0; f < o.FolderCount && static_cast<std::size_t>(f) < members.size(); ++f) {
            auto* item =
                new QListWidgetItem(members[static_cast<std::size_t>(f)].displayName, c.lstFolders);
            // The row carries its member's index, and the other methods look the member up by this
            // value instead of by the row number.
            item->setData(Qt::UserRole, f);
            lastFolderAdded_ = static_cast<std::int16_t>(c.lstFolders->count() - 1);
        }
    }
    // This keeps the configured count, which can be larger than the number of rows just added.
    m_FolderCount = o.FolderCount;
    c.optSearchMode[o.SearchAllFolders ? 0 : 1]->setChecked(true);
    // setChecked raises no clicked signal, so m_SearchAllFolders would keep its old value without
    // this call.
    opt_SearchMode_Click(o.SearchAllFolders ? 0 : 1);
    c.optAndOr[o.CombineWithAnd ? 0 : 1]->setChecked(true);
    c.chkShowFoldername->setChecked(o.ShowFolderNames);
    c.chkShowMediaID->setChecked(o.ShowMediaIDs);
    // Both handlers are called outright because setChecked signals nothing when a box already had
    // the wanted state; the store must get the value in that case too. After a real change it just
    // gets the same value twice.
    chk_ShowFoldername_Click();
    chk_ShowMediaID_Click();
    // The flag holds the opposite of the state wanted; the toggle turns it.
    m_ShowFolderlist = o.FolderListShown;
    cmd_ShowFolder_Click();
    // The stored index may belong to a longer list, so it is used only if such a row exists now.
    if (o.LastFolderIndex >= 0 && o.LastFolderIndex < c.lstFolders->count()) {
        c.lstFolders->setCurrentRow(o.LastFolderIndex);
    }
    // Needed when setCurrentRow was skipped or found the row already current, as no signal comes
    // then. Without a current row it does nothing.
    lst_folders_Click();
}

// On entry m_ShowFolderlist tells whether the list counts as shown; the method turns that around.
// Caption, list, layout and ini entry all follow from this one flag, so change them together.
void frm_Archiv::cmd_ShowFolder_Click() {
    const services::ProgramState& s = services::programState();
    LibraryControls& c = library_;
    kvcontrols::KVButton& toggle = *c.cmdShowFolder;
    const QString suffix = m_ShowFolderlist ? QStringLiteral(" >>>") : QStringLiteral(" <<<");
    QString caption = toggle.caption();
    // An earlier suffix is a blank and three signs, hence four characters: "Folders >>>" is cut to
    // "Folders" and then gets " <<<". A caption without a suffix is left whole. The test relies on
    // the text itself not ending in either sign.
    if (caption.endsWith(u'<') || caption.endsWith(u'>')) {
        caption.chop(4);
    }
    toggle.setCaption(caption + suffix);
    // The keyword cells need both: a store that uses them and a user who has not hidden them.
    // Together with the flag this picks one of the four layouts.
    const bool cells = store_.cellsInUse() && !s.Settings.HideCells;
    if (m_ShowFolderlist) {
        c.lstFolders->hide();
        if (cells) {
            Show_Cells_No_Folders();
        } else {
            Show_No_Cells_No_Folder();
        }
        m_ShowFolderlist = false;
    } else {
        c.lstFolders->show();
        if (cells) {
            Show_Cells_And_Folder();
        } else {
            Show_No_Cells_But_Folder();
        }
        m_ShowFolderlist = true;
    }
    // The flag has been turned by now, so the file receives the new state and not the one found on
    // entry.
    services::iniAccess().WriteValue(
        s.UserSectionPrefix + kSection, QStringLiteral("Show Folderlist"),
        m_ShowFolderlist ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), store_.iniFile());
    Set_WindowDimensions();
}

// The single place where the four layouts take effect. The layout is remembered even while the
// window is not rolled out; in that case only the window's size is left alone, and the controls
// are still moved.
void frm_Archiv::applyLibraryLayout(const LibraryLayout& layout) {
    const services::ProgramState& s = services::programState();
    LibraryControls& c = library_;
    libraryLayout_ = layout;
    if (rolledOut_) {
        // The measures are the window's with its frame: the caption and
        // borders take 375 twips of its height and 90 of its width.
        setClientSize(*this, QSize(twips(layout.width - 90), twips(layout.height - 375)));
    }
    // A height of 0 means the list keeps the height it has. Only the layout with cells and no
    // folder list uses it, where the list is hidden anyway.
    if (layout.folderListHeight > 0) {
        c.lstFolders->resize(c.lstFolders->width(), twips(layout.folderListHeight));
    }
    // Any negative value hides the cells; 0 would be a valid position.
    if (layout.cellsLeft >= 0) {
        panShowCells_->setGeometry(twips(layout.cellsLeft), twips(180), twips(1755), twips(5880));
        // The list inside the cell panel depends on its own setting, so the panel can be shown
        // without it.
        lstCells_->setVisible(s.Settings.Cells5x5);
        panShowCells_->show();
        panShowCells_->raise();
    } else {
        panShowCells_->hide();
    }
    // Only the height changes; the left edge stays as buildLibraryPane set it. The row tops are
    // 660 apart and a frame is 615 high, so 45 stay free between them.
    for (int f = 0; f < 3; ++f) {
        kvcontrols::KVContainer& frame = *c.frames[static_cast<std::size_t>(f)];
        frame.move(frame.x(), twips(layout.rowTop[static_cast<std::size_t>(f)]));
    }
    // The buttons share the frames' rows: clear and search stand beside frame 0, the folder button
    // beside frame 1, close beside frame 2. A changed row top therefore moves both sides.
    cmdClearFields_->move(cmdClearFields_->x(), twips(layout.rowTop[0]));
    c.cmdSearch->move(c.cmdSearch->x(), twips(layout.rowTop[0]));
    c.cmdShowFolder->move(c.cmdShowFolder->x(), twips(layout.rowTop[1]));
    c.cmdClose->move(c.cmdClose->x(), twips(layout.rowTop[2]));
    panLibrary_->Refresh();
}

// The four layouts (twips): the window, the folder list's height, where the
// keyword cells stand (-1 hidden), and the rows of options and buttons. The
// option frames are placed so that frame 0 is the top row after any layout.
void frm_Archiv::Show_Cells_No_Folders() {
    // The cells take the place at 4680 where the folder list otherwise begins. The last row ends
    // at 5445 + 615 = 6060, level with the cell panel's lower edge at 180 + 5880.
    applyLibraryLayout({6735, 6610, 0, 4680, {4125, 4785, 5445}});
}
void frm_Archiv::Show_No_Cells_No_Folder() {
    // Without cells the rows move up to 2460, close below the last range field, which ends at 1980
    // + 300 = 2280.
    applyLibraryLayout({4845, 4965, 4155, -1, {2460, 3120, 3780}});
}
void frm_Archiv::Show_Cells_And_Folder() {
    // The folder list covers 4680 to 4680 + 3195 = 7875, so the cells start just right of it at
    // 7980.
    applyLibraryLayout({10020, 6610, 5880, 7980, {4125, 4785, 5445}});
}
void frm_Archiv::Show_No_Cells_But_Folder() {
    // The list is shortened to fit the raised rows: it ends at 180 + 4230 = 4410, and the last row
    // at 3780 + 615 = 4395.
    applyLibraryLayout({8145, 4965, 4230, -1, {2460, 3120, 3780}});
}

void frm_Archiv::chk_ShowFoldername_Click() {
    store_.showLibraryFolderNames(library_.chkShowFoldername->checkState() != Qt::Unchecked);
}

void frm_Archiv::chk_ShowMediaID_Click() {
    store_.showLibraryMediaIds(library_.chkShowMediaID->checkState() != Qt::Unchecked);
}

// Index 0 is the search through all folders; any other value means one folder.
void frm_Archiv::opt_SearchMode_Click(std::int16_t Index) {
    m_SearchAllFolders = Index == 0;
}

void frm_Archiv::cmd_Close_Click() {
    // Kept as the last statement, so nothing here uses the window once it has been unloaded.
    forms::unloadForm(this);
}

// Puts the chosen folder's field names over the range rows. The masks do not follow the choice;
// they come from lastAddedFolder.
void frm_Archiv::lst_folders_Click() {
    QListWidget& list = *library_.lstFolders;
    const int current = list.currentRow();
    if (current < 0) {
        return;
    }
    const std::vector<archive::LibraryMemberConfig>& members = archive::LibraryMembers();
    const int folder = list.item(current)->data(Qt::UserRole).toInt();
    // The index was stored when the list was filled, so it is checked against the members as they
    // are now.
    if (folder < 0 || static_cast<std::size_t>(folder) >= members.size()) {
        return;
    }
    for (int i = 0; i < 5; ++i) {
        library_.lblFieldname[static_cast<std::size_t>(i)]->setCaption(
            members[static_cast<std::size_t>(folder)].fields[static_cast<std::size_t>(i)].name);
    }
    // This is the row in the list, not the member index taken from the item.
    m_LastFolder = static_cast<std::int16_t>(current);
}

// The member folder added last to the list (not the one chosen): its date
// fields decide the masks and the Enter rule of the range fields.
const archive::LibraryMemberConfig* frm_Archiv::lastAddedFolder() const {
    // The remembered row is tested against the present count, because item() gives a null pointer
    // for a row that does not exist.
    if (lastFolderAdded_ < 0 || lastFolderAdded_ >= library_.lstFolders->count()) {
        return nullptr;
    }
    const int folder = library_.lstFolders->item(lastFolderAdded_)->data(Qt::UserRole).toInt();
    const std::vector<archive::LibraryMemberConfig>& members = archive::LibraryMembers();
    return folder >= 0 && static_cast<std::size_t>(folder) < members.size()
               ? &members[static_cast<std::size_t>(folder)]
               : nullptr;
}

// Does nothing outside library mode. Otherwise the from and to boxes of date fields get the
// library's date mask, while boxes of other fields keep the mask they have.
void frm_Archiv::Init_LibraryRangeFields() {
    const services::ProgramState& s = services::programState();
    if (!s.LibraryMode) {
        return;
    }
    if (const archive::LibraryMemberConfig* member = lastAddedFolder()) {
        for (int i = 0; i < 5; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (member->fields[k].attribute != kShortDate) {
                continue;
            }
            // The mask is also noted in the field rows' own table, so that table and the two boxes
            // agree for this field.
            rows_->m_FieldMask[k] = s.Settings.LibraryDateMask;
            for (kvcontrols::KVMaskedText* box : {library_.from[k], library_.to[k]}) {
                box->setEditMask(s.Settings.LibraryDateMask);
                box->setCharList(rows_->m_FieldMaskChars[k]);
            }
        }
    }
    // The fields are cleared in library mode even if no folder was added and no mask was set.
    cmd_ClearFields_Click();
}

void frm_Archiv::txt_from_KeyPress(std::int16_t Index, int& KeyAscii) {
    const archive::LibraryMemberConfig* member = lastAddedFolder();
    // The order of the tests matters: the null pointer and the range 0 to 4 are ruled out before
    // fields is indexed. Key 13 is Enter, which moves from a date's from box to the to box of the
    // same row; other fields and keys are left alone.
    if (member != nullptr && Index >= 0 && Index < 5 &&
        member->fields[static_cast<std::size_t>(Index)].attribute == kShortDate &&
        services::programState().LibraryMode && KeyAscii == 13) {
        library_.to[static_cast<std::size_t>(Index)]->setFocus();
    }
}

// Gives -1 when no row is current.
std::int16_t frm_Archiv::lst_folders_ListIndex() const {
    return static_cast<std::int16_t>(library_.lstFolders->currentRow());
}

std::int16_t frm_Archiv::lst_folders_NewIndex() const {
    return lastFolderAdded_;
}

// A row that does not exist gives 0, which is also the value of the first member, so a caller has
// to know that Index is valid.
std::int32_t frm_Archiv::lst_folders_ItemData(std::int16_t Index) const {
    QListWidgetItem* item = Index >= 0 && Index < library_.lstFolders->count()
                                ? library_.lstFolders->item(Index)
                                : nullptr;
    return item == nullptr ? 0 : item->data(Qt::UserRole).toInt();
}

// An index other than 0 or 1 gives false without touching the array.
bool frm_Archiv::opt_SearchMode_Value(std::int16_t Index) const {
    return Index >= 0 && Index < 2 &&
           library_.optSearchMode[static_cast<std::size_t>(Index)]->isChecked();
}

// at() throws for an index out of range; a negative one becomes a huge unsigned number in the cast
// and is caught the same way.
kvcontrols::KVLabel& frm_Archiv::lblFieldname(std::int16_t Index) {
    return *library_.lblFieldname.at(static_cast<std::size_t>(Index));
}

} // namespace tvx::windows
