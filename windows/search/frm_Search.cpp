/*
 * Builds the index search window and turns what is typed into it into an index search. The
 * constructor creates the controls, then Get_ArchivConfig shows the rows the archive's ini file
 * names and layoutControls places them. OK_CMD_Click gathers the boxes, the AND/OR choice and the
 * tagged keywords, has buildIndexSearch form the query and passes it to the archive window's
 * runner. Keyword tags live in the shared ProgramState, where the list handler writes them, the
 * scroll handler reads the cells and the search picks them up. Colouring cells and showing the tag
 * count are left to the archive window, looked up by name at each use.
 */
#include "windows/search/frm_Search.h"
#include "windows/common/TextTags.h"

#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/ButtonBar.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/KeywordCells.h"
#include "commands/windows/SearchRunner.h"
#include "commands/windows/WindowMakers.h"
#include "controls/label/KVLabel.h"
#include "controls/panels/KVContainer.h"
#include "imaging/include/KVFPic.h"
#include "search/IndexSearchQuery.h"
#include "services/components/IniAccess.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/MdiChild.h"
#include "windows/common/PendingLoadSteps.h"
#include "windows/common/WindowPositions.h"

#include "platform/forms/FormRegistry.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tvx::windows {

namespace {

// Design positions in pixels.
constexpr int kMargin = 8;
constexpr int kGap = 6;
constexpr int kRowTop = 30;
constexpr int kRowStep = 28;
constexpr int kNameWidth = 110;
constexpr int kLeastNameWidth = 60;
constexpr int kBoxWidth = 112;
constexpr int kLeastBoxWidth = 72;
constexpr int kBoxHeight = 22;
constexpr int kButtonHeight = 26;

// The keyword-cell pane, in twips (as the archive window's): the tag count
// on top, then five cells with their scroll bar, or the list in their place.
constexpr int kPaneWidth = 1755;
constexpr int kPaneHeight = 5880;

// Twips are 1/1440 inch, so the result follows the widget's own resolution: at 96 dpi a pixel is
// 15 twips and the pane of 1755 by 5880 becomes 117 by 392 pixels. The floor of 1 keeps a reported
// resolution of 0 from collapsing sizes to nothing.
int pixels(double twips, const QWidget& w) {
    return static_cast<int>(std::lround(twips * std::max(w.logicalDpiX(), 1) / 1440.0));
}

// Looked up anew at each use instead of being kept, because the archive window can be unloaded
// while this one still exists; callers test the result for null.
commands::SearchRunner* searchRunner() {
    return commands::findWindow<commands::SearchRunner>(commands::kArchiveWindow);
}

commands::KeywordCells* keywordCells() {
    return commands::findWindow<commands::KeywordCells>(commands::kArchiveWindow);
}

// The main window's search button (1) and position-reset button (2).
void setMainButtons(bool enabled, bool visible) {
    if (auto* buttons = commands::findWindow<commands::ButtonBar>(commands::kMainWindow)) {
        buttons->setSearchButtons(enabled, visible);
    }
}

} // namespace

// The order matters: the load steps at the end read and place the controls, so the widgets have to
// exist before Get_ArchivConfig and layoutControls run.
frm_Search::frm_Search(archive::ArchiveStore& store, QWidget* parent)
    : QWidget(parent), store_(store) {
    forms::registerForm(*this, commands::kSearchWindow);
    services::ProgramState& s = services::programState();

    headingFrom_ = new kvcontrols::KVLabel(this);
    headingFrom_->setObjectName(QStringLiteral("KVLabel1"));
    headingFrom_->setCaption(services::Get_Text(222));
    setTag(*headingFrom_, QStringLiteral("222"));
    headingTo_ = new kvcontrols::KVLabel(this);
    headingTo_->setObjectName(QStringLiteral("KVLabel2"));
    headingTo_->setCaption(services::Get_Text(223));
    setTag(*headingTo_, QStringLiteral("223"));
    for (int i = 0; i < 5; ++i) {
        auto* name = new kvcontrols::KVLabel(this);
        name->setObjectName(QStringLiteral("TPLName_pnl%1").arg(i));
        names_[static_cast<std::size_t>(i)] = name;
        // Row i owns box i for the from-value and box i + 6 for the to-value, so row 2 uses
        // feldsuch2 and feldsuch8. Index 5 stays a null pointer, and loops over fields_ must skip
        // it.
        for (int index : {i, i + 6}) {
            auto* box = new QLineEdit(this);
            box->setObjectName(QStringLiteral("feldsuch%1").arg(index));
            fields_[static_cast<std::size_t>(index)] = box;
            // Return is wired box by box because a default button answers that key only inside a
            // QDialog, and this window is a plain QWidget.
            connect(box, &QLineEdit::returnPressed, this, [this] { OK_CMD_Click(); });
        }
    }
    setTabOrder(fields_[0], fields_[6]);

    frame_ = new QGroupBox(services::Get_Text(482), this);
    frame_->setObjectName(QStringLiteral("Frame1"));
    setTag(*frame_, QStringLiteral("482"));
    frame_->resize(226, 64);
    const std::int16_t optionTexts[2] = {12003, 12004};
    for (int i = 0; i < 2; ++i) {
        // Both options share the frame as parent, which makes Qt treat them as mutually exclusive.
        auto* option = new QRadioButton(services::Get_Text(optionTexts[i]), frame_);
        option->setObjectName(QStringLiteral("Option1%1").arg(i));
        setTag(*option, QString::number(optionTexts[i]));
        option->setGeometry(10, 18 + i * 20, 200, 20);
        options_[static_cast<std::size_t>(i)] = option;
    }
    ok_ = new QPushButton(services::Get_Text(20), this);
    ok_->setObjectName(QStringLiteral("OK_CMD"));
    setTag(*ok_, QStringLiteral("20"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] { OK_CMD_Click(); });
    close_ = new QPushButton(services::Get_Text(382), this);
    close_->setObjectName(QStringLiteral("Command1"));
    setTag(*close_, QStringLiteral("382"));
    connect(close_, &QPushButton::clicked, this, [this] { forms::unloadForm(this); });

    // The keyword-cell pane.
    cellPane_ = new kvcontrols::KVContainer(this);
    cellPane_->setObjectName(QStringLiteral("panShowCells"));
    cellPane_->resize(pixels(kPaneWidth, *this), pixels(kPaneHeight, *this));
    // Places a child of the pane from twips, so the numbers below are on the same scale as
    // kPaneWidth and kPaneHeight.
    auto at = [this](QWidget& w, int left, int top, int width, int height) {
        w.setGeometry(pixels(left, *this), pixels(top, *this), pixels(width, *this),
                      pixels(height, *this));
    };
    scroll_ = new QScrollBar(Qt::Vertical, cellPane_);
    scroll_->setObjectName(QStringLiteral("vscr_cells"));
    at(*scroll_, 1440, 420, 255, 5400);
    // The value is the 1-based number of the keyword in the top cell, hence a least value of 1.
    // The range is set before the signal is connected: moving the value from 0 to 1 would
    // otherwise run vscr_cells_Change while cellCaptions_ and pictures_ still hold null pointers.
    scroll_->setRange(1, 1);
    connect(scroll_, &QScrollBar::valueChanged, this, &frm_Search::vscr_cells_Change);
    for (int i = 0; i < 5; ++i) {
        auto* caption = new kvcontrols::KVLabel(cellPane_);
        caption->setObjectName(QStringLiteral("panCells%1").arg(i));
        caption->setAlignment(2);
        caption->setWordBreak(true);
        caption->setBorderStyle(1);
        // Five cells of 1080 twips fill the 5400 of the scroll bar: the last one starts at 420 + 4
        // * 1080 = 4740 and ends at 5820, within the pane's 5880.
        at(*caption, 60, 420 + 1080 * i, 1320, 1080);
        cellCaptions_[static_cast<std::size_t>(i)] = caption;
        // Created after its caption, so it lies on top of it, inset by 60 twips on each side; the
        // caption's border stays visible around the picture.
        auto* picture = new KVFPic(cellPane_);
        picture->setObjectName(QStringLiteral("kvfCells%1").arg(i));
        at(*picture, 120, 480 + 1080 * i, 1200, 960);
        picture->hide();
        pictures_[static_cast<std::size_t>(i)] = picture;
        // A click on a cell tags its keyword (the archive window's cell
        // procedure, on this pane).
        auto tag = [this, i] {
            // The slot number is passed, not the keyword's number; which keyword the slot shows
            // depends on the scroll position. Without an archive window the click does nothing.
            if (commands::KeywordCells* cells = keywordCells()) {
                cells->Tag_Cells(*this, static_cast<std::int16_t>(i));
            }
        };
        connect(caption, &kvcontrols::KVLabel::Click, this, tag);
        connect(picture, &KVFPic::Click, this, tag);
    }
    cells_ = new QListWidget(cellPane_);
    cells_->setObjectName(QStringLiteral("lst_Cells"));
    cells_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    at(*cells_, 60, 420, 1635, 5415);
    cells_->hide();
    connect(cells_, &QListWidget::itemSelectionChanged, this, &frm_Search::lst_Cells_Click);
    tagCount_ = new kvcontrols::KVLabel(cellPane_);
    tagCount_->setObjectName(QStringLiteral("lblCells"));
    tagCount_->setAlignment(2);
    at(*tagCount_, 60, 45, 1635, 375);
    // Light grey until a keyword is tagged, then red (the tag count shows).
    tagCount_->setBackColor(kUntaggedBack);
    tagCount_->setForeColor(kUntaggedFore);
    // Hands the finished widgets to the KeywordCellPaneWidgets base, so it has to follow their
    // creation.
    usePaneControls({cells_, scroll_, cellCaptions_, tagCount_});

    // Load.
    setWindowTitle(services::Get_Text(180));
    restorePosition();
    Translate_Form(*this);
    Get_ArchivConfig();
    s.SearchWindowLoaded = true;
    // Option 0 is the AND choice: OK_CMD_Click combines the rows with OR when this one is not
    // checked.
    options_[0]->setChecked(true);
    setMainButtons(true, true);
    setFocusProxy(fields_[0]);
}

frm_Search::~frm_Search() {
    // closeEvent has already lowered the flag when unloaded_ is set. A destructor that runs later
    // must then leave it alone, since another search window may have raised it in the meantime.
    if (!unloaded_) {
        services::programState().SearchWindowLoaded = false;
    }
}

// Returns true when a standard exception broke off the setup and false on success. Rows handled
// before the exception keep their new state, while nextTop_ is replaced only after the five rows
// have been read.
bool frm_Search::Get_ArchivConfig() {
    const services::ProgramState& s = services::programState();
    try {
        services::IniAccess& ini = services::iniAccess();
        const QString file = store_.m_IniFile;
        const QString settings = QStringLiteral("Archive Settings");
        int nextTop = 0;
        for (int i = 0; i < 5; ++i) {
            const QString name = ini.ReadText(
                settings, QStringLiteral("Name Field") + QString::number(i), QString(), file);
            QLineEdit* from = fields_[static_cast<std::size_t>(i)];
            QLineEdit* to = fields_[static_cast<std::size_t>(i + 6)];
            const bool defined = !name.isEmpty();
            names_[static_cast<std::size_t>(i)]->setVisible(defined);
            from->setVisible(defined);
            to->setVisible(defined);
            if (defined) {
                names_[static_cast<std::size_t>(i)]->setCaption(name);
                const int length = ini.ReadInteger(
                    settings, QStringLiteral("Length Field") + QString::number(i), 0, file);
                // A missing, zero or negative length gives 32767, the default limit of a
                // QLineEdit.
                const int maxLength = length > 0 ? length : 32767;
                from->setMaxLength(maxLength);
                to->setMaxLength(maxLength);
                // Ends up just under the last defined row. Rows keep their own place, so with only
                // fields 0 and 2 defined row 1 stays blank and the result is 30 + 2 * 28 + 22 + 10
                // = 118.
                nextTop = kRowTop + i * kRowStep + kBoxHeight + 10;
            }
        }
        nextTop_ = nextTop;
        const bool cells = store_.CellsInUse && !s.Settings.HideCells;
        cellPane_->setVisible(cells);
        if (cells) {
            cells_->setVisible(s.Settings.Cells5x5);
        }
        // Called directly because a resize event comes only when the size really changes, while
        // new names or a switched pane need a new layout at the same size too. It relies on
        // nextTop_ and the pane's visibility set above.
        layoutControls();
        // At 96 dpi this asks for 499 by 440 pixels with the pane. Without it the width is 375,
        // and five defined rows give a height of 64 + 174 + 38 = 276.
        const QSize asked =
            cells ? QSize(pixels(7485, *this), pixels(6600, *this))
                  : QSize(pixels(5625, *this), frame_->height() + nextTop + pixels(570, *this));
        resizeAsAsked(*this, askedSize_, asked);
        cellPane_->Refresh();
    } catch (const std::exception&) {
        return true;
    }
    return false;
}

void frm_Search::layoutControls() {
    // isVisibleTo answers for the pane's own setting even before the window is shown, when
    // isVisible would still be false.
    const bool cells = cellPane_->isVisibleTo(this);
    const int pane = cells ? cellPane_->width() : 0;
    // The name column as wide as the widest name, up to its design width.
    int names = kLeastNameWidth;
    for (const kvcontrols::KVLabel* name : names_) {
        if (name->isVisibleTo(this)) {
            names = std::max(names, name->fontMetrics().horizontalAdvance(name->caption()) + 8);
        }
    }
    names = std::min(names, kNameWidth);
    // A box at least as wide as its heading, which reaches over the gap
    // beside it.
    int leastBox = kLeastBoxWidth;
    // A heading label is box + kGap wide, so the gap is taken off what the box itself must
    // provide: a 90 pixel heading text needs a box of 92 and gets a label of 98.
    for (const kvcontrols::KVLabel* heading : {headingFrom_, headingTo_}) {
        leastBox = std::max(leastBox, heading->fontMetrics().horizontalAdvance(heading->caption()) +
                                          8 - kGap);
    }
    int button = 0;
    for (const QPushButton* b : {ok_, close_}) {
        QString text = b->text();
        // The ampersand marks the shortcut letter and is not drawn, so it must not count towards
        // the width.
        text.remove(u'&');
        button = std::max(button, b->fontMetrics().horizontalAdvance(text) + 16);
    }
    // What the two boxes cannot use: left margin, names, the gaps beside the from-box, and on the
    // right either gap and pane or a plain margin.
    const int fixed = kMargin + names + 2 * kGap + (cells ? kGap + pane : kMargin);
    // The upper limit is raised to leastBox where a long heading exceeds kBoxWidth, because
    // std::clamp requires its low bound not to exceed its high one. With names at 110, no pane and
    // a width of 375, fixed is 138 and (375 - 138) / 2 = 118 is cut to 112.
    const int box = std::clamp((width() - fixed) / 2, leastBox, std::max(leastBox, kBoxWidth));
    const int fromLeft = kMargin + names + kGap;
    const int toLeft = fromLeft + box + kGap;
    headingFrom_->setGeometry(fromLeft, 6, box + kGap, 20);
    headingTo_->setGeometry(toLeft, 6, box + kGap, 20);
    for (int i = 0; i < 5; ++i) {
        const int top = kRowTop + i * kRowStep;
        names_[static_cast<std::size_t>(i)]->setGeometry(kMargin, top, names, kBoxHeight);
        fields_[static_cast<std::size_t>(i)]->setGeometry(fromLeft, top, box, kBoxHeight);
        fields_[static_cast<std::size_t>(i + 6)]->setGeometry(toLeft, top, box, kBoxHeight);
    }
    if (box >= button) {
        // The buttons under the to-boxes, beside the search mode.
        frame_->setGeometry(kMargin, nextTop_, toLeft - kGap - kMargin, frame_->height());
        ok_->setGeometry(toLeft, nextTop_ + 8, box, kButtonHeight);
        close_->setGeometry(toLeft, nextTop_ + pixels(480, *this) + 8, box, kButtonHeight);
    } else {
        // Boxes narrower than the buttons: the search mode across the rows,
        // the buttons side by side under it.
        const int across = toLeft + box - kMargin;
        frame_->setGeometry(kMargin, nextTop_, across, frame_->height());
        const int top = frame_->geometry().bottom() + kGap;
        const int half = (across - kGap) / 2;
        ok_->setGeometry(kMargin, top, half, kButtonHeight);
        close_->setGeometry(kMargin + half + kGap, top, half, kButtonHeight);
    }
    for (QRadioButton* option : options_) {
        option->resize(frame_->width() - 2 * option->x(), option->height());
    }
    // Right-aligned, but pushed past the to-boxes when the window is too narrow, so the pane does
    // not cover them.
    const int paneLeft = std::max(toLeft + box + kGap, width() - pane);
    cellPane_->move(paneLeft, 0);
    // Never narrower or lower than the content at its least.
    const int bottom = std::max({frame_->geometry().bottom(), close_->geometry().bottom(),
                                 cells ? cellPane_->height() : 0}) +
                       kMargin;
    // At this width the division above yields exactly leastBox. Neither term depends on the
    // current width, so a resize caused by the new minimum does not shift that limit.
    setMinimumSize(fixed + 2 * leastBox, bottom);
}

void frm_Search::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
}

void frm_Search::restorePosition() {
    // Where the user left it for this archive, else the archive's default
    // place; its size is its own.
    Get_ArchiveWindowPos(QStringLiteral("SearchWindow ") + services::archiveChoice().ArchiveName,
                         QStringLiteral("SearchWindow"), store_.m_IniFile, *this, false);
}

// Reads twips from the program's ini file, not the archive's. Missing entries place the window at
// 0, 0; the mode, 2 by default, is only returned and not applied here.
std::int16_t frm_Search::ReadWindowPos(const QString& Section) {
    services::IniAccess& ini = services::iniAccess();
    const QString file = services::programState().ProgramIniPath;
    const int top = ini.ReadInteger(Section, QStringLiteral("Top"), 0, file);
    const int left = ini.ReadInteger(Section, QStringLiteral("Left"), 0, file);
    move(pixels(left, *this), pixels(top, *this));
    return static_cast<std::int16_t>(ini.ReadInteger(Section, QStringLiteral("Mode"), 2, file));
}

void frm_Search::focusFirstField() {
    fields_[0]->setFocus();
}

void frm_Search::OK_CMD_Click() {
    services::ProgramState& s = services::programState();
    search::IndexSearchInput input;
    for (int n = 0; n < 5; ++n) {
        input.from[static_cast<std::size_t>(n)] = fields_[static_cast<std::size_t>(n)]->text();
        input.to[static_cast<std::size_t>(n)] = fields_[static_cast<std::size_t>(n + 6)]->text();
    }
    input.orCombined = !options_[0]->isChecked();
    // The count acts as a gate: tags in the table are ignored while TaggedCount is 0, cells are
    // not in use or they are hidden.
    if (store_.CellsInUse && s.TaggedCount >= 1 && !s.Settings.HideCells) {
        // Keywords count from 1; entry 0 is a placeholder. The second bound guards against a
        // KeywordCount larger than the table.
        for (int k = 1; k <= s.KeywordCount && k < static_cast<int>(s.KeywordTable.size()); ++k) {
            const services::KeywordEntry& cell = s.KeywordTable[static_cast<std::size_t>(k)];
            if (cell.Tagged == 1) {
                // The query needs the keyword's Position, not its index in the table: entries 1
                // and 3 with positions 11 and 13 are searched as 11 and 13.
                input.taggedKeywords.push_back(cell.Position);
            }
        }
        input.keywordsAnd = s.Settings.CellsSearch == 2;
    }
    const search::IndexSearch search = search::buildIndexSearch(input);
    // Shows the user the wildcard that was put in for the first field.
    if (search.firstFieldDefaulted) {
        fields_[0]->setText(QStringLiteral("*"));
    }
    // Stored before the search runs, and also when no archive window is there to run it.
    s.IndexSearchSQL = search.query.sql();
    if (commands::SearchRunner* runner = searchRunner()) {
        runner->runSearch(search.query);
    }
}

// Copies the list's selection into the shared keyword tags. Deselecting entries below emits
// itemSelectionChanged again, and m_InListClick turns those nested calls away before they can act
// on a half-changed selection.
void frm_Search::lst_Cells_Click() {
    if (m_InListClick) {
        return;
    }
    m_InListClick = true;
    services::ProgramState& s = services::programState();
    const QList<QListWidgetItem*> selected = cells_->selectedItems();
    if (!selected.isEmpty()) {
        // Row 0 is the "none" entry and wins over whatever else is selected. It stays selected
        // itself while the others are cleared.
        QListWidgetItem* none = cells_->item(0);
        if (none != nullptr && none->isSelected()) {
            s.TaggedCount = 0;
            for (int k = 1; k <= s.KeywordCount && k < static_cast<int>(s.KeywordTable.size());
                 ++k) {
                s.KeywordTable[static_cast<std::size_t>(k)].Tagged = 0;
                if (QListWidgetItem* entry = cells_->item(k)) {
                    entry->setSelected(false);
                }
            }
        } else {
            s.TaggedCount = static_cast<std::int16_t>(selected.size());
            // List row k stands for KeywordTable[k]. With rows 1 and 3 of four selected,
            // TaggedCount is 2 and entries 1 to 3 get the tags 1, 0, 1.
            for (int k = 1; k < cells_->count() && k < static_cast<int>(s.KeywordTable.size());
                 ++k) {
                s.KeywordTable[static_cast<std::size_t>(k)].Tagged =
                    cells_->item(k)->isSelected() ? 1 : 0;
            }
        }
        if (commands::KeywordCells* cells = keywordCells()) {
            cells->Show_CellStat(*this);
            for (std::int16_t slot = 0; slot < 5; ++slot) {
                cells->Color_Cells(*this, slot);
            }
        }
    }
    m_InListClick = false;
}

// Fills the five slots with the keywords from value onwards: at value 2 with three keywords, slots
// 0 and 1 show keywords 2 and 3 and the captions of slots 2 to 4 are hidden.
void frm_Search::vscr_cells_Change(int value) {
    const services::ProgramState& s = services::programState();
    commands::KeywordCells* cells = keywordCells();
    for (int n = value; n <= value + 4; ++n) {
        const int slot = n - value;
        kvcontrols::KVLabel& caption = *cellCaptions_[static_cast<std::size_t>(slot)];
        KVFPic& picture = *pictures_[static_cast<std::size_t>(slot)];
        if (cells != nullptr) {
            cells->Color_Cells(*this, static_cast<std::int16_t>(slot));
        }
        if (n > s.KeywordCount || n >= static_cast<int>(s.KeywordTable.size())) {
            caption.hide();
            continue;
        }
        const services::KeywordEntry& cell = s.KeywordTable[static_cast<std::size_t>(n)];
        caption.setVisible(!s.Settings.Cells5x5);
        // Type 1 is a picture cell: its caption is emptied but kept as the frame behind the
        // picture. The bytes are preferred, and GraphicText is used when there are none.
        if (cell.Type == 1) {
            caption.setCaption(QString());
            picture.setCellBitmap(cell.GraphicBytes.isEmpty() ? QVariant(cell.GraphicText)
                                                              : QVariant(cell.GraphicBytes));
            picture.setVisible(!s.Settings.Cells5x5);
        } else {
            picture.hide();
            caption.setCaption(cell.Text.trimmed());
        }
        if (!s.Settings.Cells5x5) {
            caption.update();
        }
    }
}

void frm_Search::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    fields_[0]->setFocus();
}

void frm_Search::closeEvent(QCloseEvent* event) {
    services::ProgramState& s = services::programState();
    // Uses the same section name as restorePosition, and is saved first, while ArchiveName still
    // belongs to the archive being closed.
    Save_WindowPos(QStringLiteral("SearchWindow ") + services::archiveChoice().ArchiveName, *this);
    // Lowered before the archive window is unloaded, so code run by that unload already sees the
    // search window as gone.
    s.SearchWindowLoaded = false;
    unloaded_ = true;
    // The archive goes with its search window.
    if (QWidget* archive = forms::findForm(commands::kArchiveWindow)) {
        forms::unloadForm(archive);
    }
    setMainButtons(false, s.Settings.ShowInactiveButtons);
    event->accept();
}

// The maker keeps a reference to the store, so the store must outlive the registration.
void registerSearchWindow(archive::ArchiveStore& store) {
    commands::registerWindowMaker(commands::kSearchWindow, [&store]() -> QWidget* {
        frm_Search& window = forms::loadForm<frm_Search>(store);
        placeInMainFrame(window);
        // The constructor restored the place before the window was put into the main frame, so it
        // is applied again here.
        window.restorePosition();
        return &window;
    });
}

} // namespace tvx::windows
