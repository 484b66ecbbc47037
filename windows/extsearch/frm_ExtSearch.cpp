/*
 * Collects ranges and limits for an extended search, turns them into a query and has the archive
 * window run it. The widgets are made once; on each showing or activation Form_Activate takes the
 * field captions from the archive window and the options from the store. Clicks on the options go
 * straight into the store's Config. A search must pass FieldsValid first, because the later steps
 * use the parsed dates without checking them again. Closing normally just hides the window, so the
 * boxes keep their values until DoUnload or the end of the archive removes it.
 */
#include "windows/extsearch/frm_ExtSearch.h"

#include "archive/config/LibraryConfig.h"
#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitLists.h"
#include "commands/windows/KeywordCellPane.h"
#include "commands/windows/KeywordCells.h"
#include "commands/windows/SearchFields.h"
#include "commands/windows/SearchRunner.h"
#include "commands/windows/WindowMakers.h"
#include "controls/label/KVLabel.h"
#include "search/ExtendedSearchQuery.h"
#include "search/HitList.h"
#include "search/SearchDates.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/ProgramMessage.h"
#include "windows/common/TextTags.h"
#include "windows/common/TranslateForm.h"
#include "windows/common/WindowServices.h"

#include "platform/forms/CenterForm.h"
#include "platform/forms/FormRegistry.h"
#include "platform/vbrt/Conversion.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace tvx::windows {

namespace {

constexpr std::int16_t kTextCaption = 12775;
constexpr std::int16_t kTextInputInvalid = 13003;
// First and last of a run of columns that the search shows or hides together: everything from 12
// to 15 follows the tick box, so both ends must fit the order of the hit list.
constexpr std::int16_t kColumnScannedBy = 12;
constexpr std::int16_t kColumnChangedOn = 15;

// The archive window in the role the window needs of it.
template <class Role> Role* archiveAs() {
    // The result can be null, so callers test it before use.
    return commands::findWindow<Role>(commands::kArchiveWindow);
}

// A label as wide as its caption needs (the label sizes nothing itself).
void fitCaption(kvcontrols::KVLabel& label) {
    // Has to run again whenever the caption changes, as Form_Activate does; otherwise a longer
    // caption would be cut off.
    label.setMinimumWidth(label.fontMetrics().horizontalAdvance(label.caption()) + 8);
}

// A text number of 0 leaves the label without caption and Tag. The five index field names are made
// that way, since their captions arrive in Form_Activate.
kvcontrols::KVLabel* label(QWidget* parent, const QString& name, std::int16_t text) {
    auto* l = new kvcontrols::KVLabel(parent);
    l->setObjectName(name);
    if (text != 0) {
        l->setCaption(services::Get_Text(text));
        setTag(*l, QString::number(text));
    }
    l->setMinimumHeight(22);
    fitCaption(*l);
    return l;
}

// The number a box starts with (0 when it does not start with one).
double leadingNumber(const QLineEdit& box) {
    // "12a" gives 12, and both "" and "0" give 0. Where an empty box must differ from a zero, the
    // caller has to look at the text itself.
    return vbrt::Val(box.text());
}

} // namespace

// What choosing the "none" entry of the keyword list does: every tag goes,
// on the panes of the archive window and of the index search window.
void frm_ExtSearch::clearKeywordTags() {
    services::ProgramState& s = services::programState();
    // The count and the flags in the table must go together: the search looks at the count first
    // and reads the flags only if it is at least 1.
    s.TaggedCount = 0;
    for (services::KeywordEntry& cell : s.KeywordTable) {
        cell.Tagged = 0;
    }
    auto* cells = archiveAs<commands::KeywordCells>();
    auto* own = archiveAs<commands::KeywordCellPane>();
    // The tags are already cleared at this point; without the archive window there is just nothing
    // to redraw.
    if (cells == nullptr || own == nullptr) {
        return;
    }
    // The archive window has two roles here: it draws the cells of every pane and is a pane
    // itself. The index search window joins in only if it is found.
    std::vector<commands::KeywordCellPane*> panes{own};
    if (auto* search = commands::findWindow<commands::KeywordCellPane>(commands::kSearchWindow)) {
        panes.push_back(search);
    }
    for (commands::KeywordCellPane* pane : panes) {
        // The selection goes first, so that the status and the colours of the five slots are drawn
        // from the cleared state.
        pane->clearKeywordSelection();
        cells->Show_CellStat(*pane);
        for (std::int16_t slot = 0; slot < 5; ++slot) {
            cells->Color_Cells(*pane, slot);
        }
    }
}

QLineEdit* frm_ExtSearch::box(const QString& name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    // Sends the box's events through eventFilter, which empties it on leaving if it holds nothing
    // but blanks.
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::returnPressed, this, [this] { cmd_Search_Click(); });
    return edit;
}

frm_ExtSearch::frm_ExtSearch(archive::ArchiveStore& store, QWidget* parent)
    : QDialog(parent), store_(store) {
    forms::registerForm(*this, commands::kExtSearchWindow);
    // Not modal, so the user can change things in the archive window meanwhile; Form_Activate
    // picks them up on the way back.
    setModal(false);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    lblFrom_ = label(this, QStringLiteral("lblFrom"), 222);
    lblTo_ = label(this, QStringLiteral("lblTo"), 223);
    grid->addWidget(lblFrom_, 0, 1);
    grid->addWidget(lblTo_, 0, 2);
    // Index field i sits in grid row i + 1 and uses slot i of names_. Slots 5 to 9 belong to the
    // fixed fields in rows 7 to 11, and row 6 stays empty as a gap.
    for (int i = 0; i < 5; ++i) {
        names_[static_cast<std::size_t>(i)] =
            label(this, QStringLiteral("lblFieldname%1").arg(i), 0);
        from_[static_cast<std::size_t>(i)] = box(QStringLiteral("txt_from%1").arg(i));
        to_[static_cast<std::size_t>(i)] = box(QStringLiteral("txt_to%1").arg(i));
        grid->addWidget(names_[static_cast<std::size_t>(i)], i + 1, 0);
        grid->addWidget(from_[static_cast<std::size_t>(i)], i + 1, 1);
        grid->addWidget(to_[static_cast<std::size_t>(i)], i + 1, 2);
    }
    // The order must match the rows of the boxes below: scan date, scan user, change date, change
    // user, pages. Entry k labels row 7 + k.
    const std::int16_t otherTexts[5] = {13007, 13006, 13009, 13008, 390};
    for (int k = 0; k < 5; ++k) {
        names_[static_cast<std::size_t>(5 + k)] =
            label(this, QStringLiteral("lblFieldname%1").arg(5 + k), otherTexts[k]);
        grid->addWidget(names_[static_cast<std::size_t>(5 + k)], 7 + k, 0);
    }
    // In each pair index 0 is the start of the range and 1 its end; FieldsValid and the search
    // rely on this.
    for (int k = 0; k < 2; ++k) {
        scanDate_[static_cast<std::size_t>(k)] = box(QStringLiteral("txt_ScanDat%1").arg(k));
        changeDate_[static_cast<std::size_t>(k)] = box(QStringLiteral("txt_RevDat%1").arg(k));
        pages_[static_cast<std::size_t>(k)] = box(QStringLiteral("txt_Pages%1").arg(k));
        grid->addWidget(scanDate_[static_cast<std::size_t>(k)], 7, 1 + k);
        grid->addWidget(changeDate_[static_cast<std::size_t>(k)], 9, 1 + k);
        grid->addWidget(pages_[static_cast<std::size_t>(k)], 11, 1 + k);
    }
    scanUser_ = box(QStringLiteral("txt_ScanUser"));
    changeUser_ = box(QStringLiteral("txt_RevUser"));
    grid->addWidget(scanUser_, 8, 1);
    grid->addWidget(changeUser_, 10, 1);
    grid->setRowMinimumHeight(6, 8); // the index fields apart from the others
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    auto* mode = new QGroupBox(services::Get_Text(482), this);
    mode->setObjectName(QStringLiteral("Frame1"));
    setTag(*mode, QStringLiteral("482"));
    auto* modeLayout = new QVBoxLayout(mode);
    const std::int16_t optionTexts[2] = {12003, 12004};
    for (int i = 0; i < 2; ++i) {
        auto* option = new QRadioButton(services::Get_Text(optionTexts[i]), mode);
        option->setObjectName(QStringLiteral("opt_andor%1").arg(i));
        setTag(*option, QString::number(optionTexts[i]));
        andOr_[static_cast<std::size_t>(i)] = option;
        modeLayout->addWidget(option);
        // The signal clicked comes from the user alone, not from setChecked, so Form_Activate can
        // set the buttons without writing to Config. The index is the stored value: 0 for the
        // first option, 1 for the second, which makes the search combine with OR.
        connect(option, &QRadioButton::clicked, this,
                [this, i] { store_.Config.ExtSearchAndOr = static_cast<std::int16_t>(i); });
    }
    showAll_ = new QCheckBox(services::Get_Text(13004), this);
    showAll_->setObjectName(QStringLiteral("chk_ShowAllFields"));
    setTag(*showAll_, QStringLiteral("13004"));
    connect(showAll_, &QCheckBox::clicked, this,
            [this] { store_.Config.ExtSearchShowFields = showAll_->isChecked(); });
    useCells_ = new QCheckBox(services::Get_Text(13014), this);
    useCells_->setObjectName(QStringLiteral("chk_UseExtCells"));
    setTag(*useCells_, QStringLiteral("13014"));
    // This too must stay clicked and not toggled: Form_Activate unticks the box while no cells are
    // in use, and toggled would then overwrite the stored choice with 0.
    connect(useCells_, &QCheckBox::clicked, this,
            [this] { store_.Config.ExtSearchUseKeywords = useCells_->isChecked() ? 1 : 0; });
    search_ = new QPushButton(services::Get_Text(10), this);
    search_->setObjectName(QStringLiteral("cmd_Search"));
    setTag(*search_, QStringLiteral("10"));
    search_->setDefault(true);
    connect(search_, &QPushButton::clicked, this, [this] { cmd_Search_Click(); });
    close_ = new QPushButton(services::Get_Text(31), this);
    close_->setObjectName(QStringLiteral("cmd_Close"));
    setTag(*close_, QStringLiteral("31"));
    // Hides like the close box does, so the typed values are there at the next opening.
    connect(close_, &QPushButton::clicked, this, &QWidget::hide);
    clear_ = new QToolButton(this);
    clear_->setObjectName(QStringLiteral("cmdClearFields"));
    clear_->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    clear_->setAutoRaise(false);
    clear_->setMinimumSize(28, 28);
    connect(clear_, &QToolButton::clicked, this, [this] { cmdClearFields_Click(); });

    auto* side = new QVBoxLayout;
    side->addWidget(mode);
    side->addWidget(showAll_);
    side->addWidget(useCells_);
    side->addStretch(1);
    side->addWidget(search_);
    side->addWidget(close_);
    auto* clearRow = new QHBoxLayout;
    clearRow->addStretch(1);
    clearRow->addWidget(clear_);
    side->addLayout(clearRow);
    auto* top = new QHBoxLayout;
    top->addLayout(grid, 1);
    top->addSpacing(10);
    top->addLayout(side);
    setLayout(top);

    // Load.
    setWindowTitle(services::Get_Text(kTextCaption));
    // Translated before it is measured, as the captions decide how much room the layout asks for.
    Translate_Form(*this);
    // Takes the larger value in each direction: a hint of 540 by 400 becomes 620 by 400. The 0
    // leaves the height to the layout.
    resize(sizeHint().expandedTo(QSize(620, 0)));
    forms::Center_Form(*this);
}

frm_ExtSearch::~frm_ExtSearch() = default;

void frm_ExtSearch::DoUnload() {
    // The flag goes up before the unload, so that a close event on the way is accepted and not
    // turned into a hide.
    m_AllowUnload = true;
    forms::unloadForm(this);
}

void frm_ExtSearch::closeEvent(QCloseEvent* event) {
    const services::ProgramState& s = services::programState();
    // The window may really close in three cases: DoUnload asked for it, no archive is open, or
    // the archive is closing. Refusing in the last case would keep the window alive beyond its
    // archive.
    if (m_AllowUnload || s.ArchivePath.isEmpty() || s.ArchiveClosing) {
        event->accept();
        return;
    }
    // The close box only hides: the boxes keep their values.
    event->ignore();
    hide();
}

// Escape ends up here in a QDialog; it is treated like the close box.
void frm_ExtSearch::reject() {
    hide();
}

void frm_ExtSearch::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Called on showing as well as on activation, because a window can be shown without becoming
    // active. Both may happen in a row; the second call just sets the same values again.
    Form_Activate();
}

void frm_ExtSearch::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The event also comes when the window loses its activation, hence the second condition.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        Form_Activate();
    }
}

void frm_ExtSearch::Form_Activate() {
    const services::ProgramState& s = services::programState();
    const archive::ArchiveStore& store = store_;
    auto* fields = archiveAs<commands::SearchFields>();
    for (int i = 0; i < 5; ++i) {
        QString caption;
        if (fields != nullptr) {
            caption = fields->fieldCaption(static_cast<std::int16_t>(i));
        }
        // Outside library mode a field without a caption does not exist in the archive, and its
        // whole row disappears. In library mode all five rows stay, even with empty captions.
        const bool shown = s.LibraryMode || !caption.isEmpty();
        names_[static_cast<std::size_t>(i)]->setCaption(caption);
        fitCaption(*names_[static_cast<std::size_t>(i)]);
        names_[static_cast<std::size_t>(i)]->setVisible(shown);
        from_[static_cast<std::size_t>(i)]->setVisible(shown);
        to_[static_cast<std::size_t>(i)]->setVisible(shown);
    }
    // Any stored value other than 1 selects the first option. Checking one button releases the
    // other, since both have the same parent.
    andOr_[store.Config.ExtSearchAndOr == 1 ? 1 : 0]->setChecked(true);
    showAll_->setChecked(store.Config.ExtSearchShowFields);
    // While no cells are in use the box is unticked and locked, but Config keeps its value: a
    // stored 1 shows again as soon as cells are in use.
    useCells_->setChecked(store.CellsInUse && store.Config.ExtSearchUseKeywords == 1);
    useCells_->setEnabled(store.CellsInUse);
}

bool frm_ExtSearch::eventFilter(QObject* watched, QEvent* event) {
    // Leaving a box that holds only blanks empties it.
    if (event->type() == QEvent::FocusOut) {
        // Matters for the checks that follow, which treat only an empty text as "not given"; a
        // date box holding a single blank would be refused as invalid.
        if (auto* edit = qobject_cast<QLineEdit*>(watched);
            edit != nullptr && !edit->text().isEmpty() && edit->text().trimmed().isEmpty()) {
            edit->clear();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frm_ExtSearch::cmdClearFields_Click() {
    const services::ProgramState& s = services::programState();
    for (int i = 0; i < 5; ++i) {
        from_[static_cast<std::size_t>(i)]->clear();
        to_[static_cast<std::size_t>(i)]->clear();
    }
    // Keyword tags are shared with the other windows, so they go only if cells are in use and the
    // setting asks for it. The options and tick boxes of this window stay as they are.
    if (store_.CellsInUse && s.Settings.ClearKeywords) {
        clearKeywordTags();
    }
    for (int k = 0; k < 2; ++k) {
        scanDate_[static_cast<std::size_t>(k)]->clear();
        changeDate_[static_cast<std::size_t>(k)]->clear();
        pages_[static_cast<std::size_t>(k)]->clear();
    }
    scanUser_->clear();
    changeUser_->clear();
}

// Stops at the first wrong box and leaves the focus there with its text selected. After true,
// every filled date box can be parsed and no end stands without its start.
bool frm_ExtSearch::FieldsValid() {
    const auto fail = [](QLineEdit* at) {
        at->setFocus();
        at->selectAll();
        return false;
    };
    // An empty box is fine. A text with a blank in it is refused before the parser sees it, even
    // if the parser would accept it.
    const auto isDate = [](const QLineEdit* box) {
        return box->text().isEmpty() ||
               (!box->text().contains(u' ') && search::parseSearchDate(box->text()).has_value());
    };
    for (int k = 0; k < 2; ++k) {
        if (!isDate(scanDate_[static_cast<std::size_t>(k)])) {
            return fail(scanDate_[static_cast<std::size_t>(k)]);
        }
        if (!isDate(changeDate_[static_cast<std::size_t>(k)])) {
            return fail(changeDate_[static_cast<std::size_t>(k)]);
        }
    }
    // A start alone is allowed and means that one day; an end alone is not, and the empty start
    // box gets the focus.
    if (!scanDate_[1]->text().isEmpty() && scanDate_[0]->text().isEmpty()) {
        return fail(scanDate_[0]);
    }
    if (!changeDate_[1]->text().isEmpty() && changeDate_[0]->text().isEmpty()) {
        return fail(changeDate_[0]);
    }
    const double a = leadingNumber(*pages_[0]);
    const double b = leadingNumber(*pages_[1]);
    // A page number of 0 counts as missing: "" to 5 fails, 10 to 5 fails, 5 to 5 and 10 to ""
    // pass. Either mistake points to the first box.
    if ((a == 0 && b != 0) || (a != 0 && b != 0 && b < a)) {
        return fail(pages_[0]);
    }
    for (int i = 0; i < 5; ++i) {
        if (!to_[static_cast<std::size_t>(i)]->text().isEmpty() &&
            from_[static_cast<std::size_t>(i)]->text().isEmpty()) {
            return fail(from_[static_cast<std::size_t>(i)]);
        }
    }
    return true;
}

void frm_ExtSearch::cmd_Search_Click() {
    if (!FieldsValid()) {
        // The wrong box already has the focus, so the user can correct it once the message is
        // closed; the window stays open.
        QApplication::beep();
        Show_Message(services::Get_Text(kTextInputInvalid), forms::vbExclamation);
        return;
    }
    const services::ProgramState& s = services::programState();
    archive::ArchiveStore& store = store_;
    auto* runner = archiveAs<commands::SearchRunner>();
    auto* fields = archiveAs<commands::SearchFields>();
    // Without the archive window there is nobody to run the query, so nothing is collected and
    // this window stays open.
    if (runner == nullptr || fields == nullptr) {
        return;
    }
    // The library member the user chose, if any.
    const std::vector<archive::LibraryMemberConfig>& members = archive::LibraryMembers();
    // The number may lie outside the list, for instance below 0. Then chosen is null, and the
    // library steps further down are left out.
    const std::int32_t member = fields->chosenFolder();
    const archive::LibraryMemberConfig* chosen =
        member >= 0 && member < static_cast<std::int32_t>(members.size())
            ? &members[static_cast<std::size_t>(member)]
            : nullptr;
    search::ExtendedSearchInput input;
    for (std::size_t i = 0; i < 5; ++i) {
        input.from[i] = from_[i]->text();
        input.to[i] = to_[i]->text();
        // Asks isHidden and not isVisible: it reports what Form_Activate set for the box itself,
        // whether or not the window is on the screen.
        input.shown[i] = !from_[i]->isHidden();
    }
    // The scan and change columns of the hit list, as the user asked.
    auto* hitlist = commands::loadWindowAs<commands::HitLists>(commands::kHitlistWindow);
    // While the personal hit list is active, the member's field forms are not passed on, even in
    // library mode.
    const bool personal = hitlist != nullptr && hitlist->hitList().personalActive();
    // A library stores numbers and dates in the selected member's form.
    if (s.LibraryMode && s.LibraryRangeSearch && !personal && chosen != nullptr) {
        for (std::size_t i = 0; i < 5; ++i) {
            const archive::LibraryFieldDefinition& field = chosen->fields[i];
            input.libraryFormat[i] = search::LibraryFieldFormat{field.length, field.attribute};
        }
    }
    // Reads the optionals without a test, which holds only because FieldsValid has already passed
    // these boxes. An empty start means no limit, and a start without an end gives a range of one
    // day, from and to being equal.
    const auto range =
        [](const std::array<QLineEdit*, 2>& boxes) -> std::optional<search::DayRange> {
        if (boxes[0]->text().isEmpty()) {
            return std::nullopt;
        }
        const QDate from = *search::parseSearchDate(boxes[0]->text());
        const QDate to =
            boxes[1]->text().isEmpty() ? from : *search::parseSearchDate(boxes[1]->text());
        return search::DayRange{from, to};
    };
    input.scanned = range(scanDate_);
    input.changed = range(changeDate_);
    input.scannedBy = scanUser_->text();
    input.changedBy = changeUser_->text();
    // Decided by the text and not by the number, so a typed 0 is passed on as a limit while an
    // empty box sets none. The end is looked at only if there is a start.
    if (!pages_[0]->text().isEmpty()) {
        input.pagesFrom = leadingNumber(*pages_[0]);
        if (!pages_[1]->text().isEmpty()) {
            input.pagesTo = leadingNumber(*pages_[1]);
        }
    }
    input.orCombined = store.Config.ExtSearchAndOr != 0;
    // The folder limits the search only if the user asked for a single folder and a valid member
    // is chosen; otherwise folderId keeps its default.
    if (s.LibraryMode && fields->searchInOneFolder() && chosen != nullptr) {
        input.folderId = chosen->memberId;
    }
    // Tags count only if cells are in use, shown and wanted for this search, and at least one is
    // set.
    if (store.CellsInUse && s.TaggedCount >= 1 && !s.Settings.HideCells &&
        store.Config.ExtSearchUseKeywords == 1) {
        // Entries count from 1, so slot 0 is passed over. The second bound keeps the loop inside
        // the table should the count be larger than its size.
        for (int k = 1; k <= s.KeywordCount && k < static_cast<int>(s.KeywordTable.size()); ++k) {
            const services::KeywordEntry& cell = s.KeywordTable[static_cast<std::size_t>(k)];
            if (cell.Tagged == 1) {
                input.taggedKeywords.push_back(cell.Position);
            }
        }
        // The value 2 asks for records that carry all tagged keywords; other values leave it at
        // false.
        input.keywordsAnd = s.Settings.CellsSearch == 2;
    }
    // Applies to exactly this user level; the levels above and below it are not affected.
    input.hideHiddenRecords = s.UserLevel == search::kHiddenRecordLevel;
    const search::ExtendedSearch search = search::buildExtendedSearch(input);
    // The builder reports when it filled in the first field itself; the star in the box shows the
    // user what was searched for.
    if (search.firstFieldDefaulted) {
        from_[0]->setText(QStringLiteral("*"));
    }
    if (hitlist != nullptr) {
        // Only the grid of the active list is changed, and it follows the tick box as it stands
        // now.
        commands::HitListGrid& grid = hitlist->tgrdHitlist(hitlist->hitList().active());
        for (std::int16_t column = kColumnScannedBy; column <= kColumnChangedOn; ++column) {
            grid.SetColumnVisible(column, showAll_->isChecked());
        }
    }
    // The window hides before the search runs, so it does not cover the result. The focus moves
    // last, when the result is there.
    hide();
    runner->runSearch(search.query);
    focusSearchResult();
}

void registerExtSearchWindow(archive::ArchiveStore& store) {
    // The store is held by reference and used at each later opening, so it must live as long as
    // this maker stays registered.
    commands::registerWindowMaker(commands::kExtSearchWindow, [&store]() -> QWidget* {
        // The main window becomes the parent, which keeps this window in front of it and deletes
        // it along with it.
        return &forms::loadForm<frm_ExtSearch>(store, forms::findForm(commands::kMainWindow));
    });
}

} // namespace tvx::windows
