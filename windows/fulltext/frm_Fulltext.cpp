/*
 * Shows a small search dialog and turns the word typed into a full-text query for the archive
 * window. The constructor builds the controls and takes the three options from the archive
 * window's view settings; a search writes them back there before it looks the word up. The word
 * then goes through a filter and an index look-up to a list of word ids, from which the query is
 * built and run. A search that fails leaves the dialog open with its word selected; one that
 * succeeds hides it and moves the focus to the result.
 */
#include "windows/fulltext/frm_Fulltext.h"

#include "archive/config/ViewSettings.h"
#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/HitLists.h"
#include "commands/windows/SearchRunner.h"
#include "commands/windows/WindowMakers.h"
#include "commands/windows/WorkRows.h"
#include "controls/label/KVLabel.h"
#include "search/FullTextSearch.h"
#include "search/Query.h"
#include "search/SearchTextFilter.h"
#include "services/messages/ErrorText.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/ProgramMessage.h"
#include "windows/common/TextTags.h"
#include "windows/common/TranslateForm.h"
#include "windows/common/WindowServices.h"

#include "platform/dao/DaoError.h"
#include "platform/forms/BusyCursor.h"
#include "platform/forms/CenterForm.h"
#include "platform/forms/FormRegistry.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx::windows {

namespace {

constexpr std::int16_t kTextCaption = 12497;
constexpr std::int16_t kTextSearchFor = 12573;
constexpr std::int16_t kTextNoMatches = 12328;
constexpr std::int16_t kTextHitlist = 204;
constexpr std::int16_t kTextSearchFailed = 186; // "The full-text search could not be run."

// The archive window in the role the window needs of it.
template <class Role> Role* archiveAs() {
    // Null when findWindow has no such window, so callers test the result before they use it.
    return commands::findWindow<Role>(commands::kArchiveWindow);
}

// The one text number gives both the caption and the tag, so the two can't drift apart.
QCheckBox* checkBox(QWidget* parent, const char* name, std::int16_t text) {
    auto* box = new QCheckBox(services::Get_Text(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    setTag(*box, QString::number(text));
    return box;
}

} // namespace

frm_Fulltext::frm_Fulltext(archive::ArchiveStore& store, QWidget* parent)
    : QDialog(parent), store_(store) {
    forms::registerForm(*this, commands::kFulltextWindow);
    setModal(false);

    heading_ = new kvcontrols::KVLabel(this);
    heading_->setObjectName(QStringLiteral("KVLabel1"));
    setTag(*heading_, QString::number(kTextSearchFor));
    heading_->setCaption(services::Get_Text(kTextSearchFor));
    heading_->setMinimumHeight(20);
    // The minimum follows the caption as first loaded: one 90 pixels wide gives 98.
    heading_->setMinimumWidth(heading_->fontMetrics().horizontalAdvance(heading_->caption()) + 8);
    word_ = new QLineEdit(this);
    word_->setObjectName(QStringLiteral("txt_search"));
    search_ = new QPushButton(services::Get_Text(10), this);
    search_->setObjectName(QStringLiteral("cmd_Search"));
    setTag(*search_, QStringLiteral("10"));
    search_->setDefault(true);
    abort_ = new QPushButton(services::Get_Text(31), this);
    abort_->setObjectName(QStringLiteral("cmd_Abort"));
    setTag(*abort_, QStringLiteral("31"));
    frame_ = new QGroupBox(services::Get_Text(482), this);
    frame_->setObjectName(QStringLiteral("Frame1"));
    setTag(*frame_, QStringLiteral("482"));
    perPage_ = checkBox(frame_, "chk_SearchMode", 12571);
    showHits_ = checkBox(frame_, "chk_ShowHits", 12572);
    phonetic_ = checkBox(frame_, "chk_Phonetic", 12770);

    auto* options = new QVBoxLayout(frame_);
    options->addWidget(perPage_);
    options->addWidget(showHits_);
    options->addWidget(phonetic_);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(search_);
    buttons->addWidget(abort_);
    buttons->addStretch(1);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(heading_);
    left->addWidget(word_);
    left->addWidget(frame_);
    top->addLayout(left, 1);
    top->addLayout(buttons);
    setLayout(top);

    // Enter in the word runs the search (the default button), the buttons
    // close or search.
    connect(search_, &QPushButton::clicked, this, [this] { cmd_Search_Click(); });
    connect(abort_, &QPushButton::clicked, this, [this] { forms::unloadForm(this); });

    // Load.
    Translate_Form(*this);
    setWindowTitle(services::Get_Text(kTextCaption));
    // Without an archive window the three boxes stay unchecked.
    if (auto* rows = archiveAs<commands::WorkRows>()) {
        const archive::ViewSettings& view = rows->viewSettings();
        perPage_->setChecked(view.DetailedHitlist);
        showHits_->setChecked(view.HitsInHitlist);
        phonetic_->setChecked(view.PhoneticSearch);
    }
    // Only the width has a floor: a hint of 300 by 180 becomes 380 by 180, while one of 420 by 180
    // stays as it is.
    resize(sizeHint().expandedTo(QSize(380, 0)));
    forms::Center_Form(*this);
}

frm_Fulltext::~frm_Fulltext() = default;

void frm_Fulltext::Form_Activate() {
    word_->setFocus();
    word_->selectAll();
}

void frm_Fulltext::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Form_Activate();
}

void frm_Fulltext::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Qt sends this event on losing activation too; the isActiveWindow test lets only the gain
    // select the word.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        Form_Activate();
    }
}

void frm_Fulltext::reject() {
    // Escape does what Cancel does.
    forms::unloadForm(this);
}

void frm_Fulltext::notFound() {
    Show_Message(services::Get_Text(kTextNoMatches), forms::vbOKOnly);
    Form_Activate();
}

// Returns false on every path that ends without a hit list, and only the first of them, with no
// window or no open archive, does so silently here.
bool frm_Fulltext::cmd_Search_Click() {
    auto* runner = archiveAs<commands::SearchRunner>();
    auto* rows = archiveAs<commands::WorkRows>();
    archive::ArchiveStore& store = store_;
    if (runner == nullptr || rows == nullptr || !store.IsOpen()) {
        return false;
    }
    // Held in an optional so that it can be ended early, before a message waits for the user; on
    // the other paths it lasts until the return.
    std::optional<forms::BusyCursor> hourglass(std::in_place);
    const QString typed = word_->text();
    const QString word = search::filteredSearchWord(typed);
    // A reference, so the options are changed in the archive window's own settings and stay
    // changed even when the word is not found.
    archive::ViewSettings& view = rows->viewSettings();
    view.DetailedHitlist = perPage_->isChecked();
    view.HitsInHitlist = showHits_->isChecked();
    view.PhoneticSearch = phonetic_->isChecked();

    std::vector<std::int32_t> wordIds;
    if (!word.isEmpty()) {
        try {
            wordIds = search::findWordIds(store.ArchiveDatabase, word, view.PhoneticSearch);
        } catch (const dao::DaoError& e) {
            // A look-up the database refuses is no answer: nothing is
            // searched, and the user is told that the search failed and
            // why, not that the word is nowhere.
            qWarning("The word could not be looked up in the full-text index: %d %s", e.number(),
                     e.description().c_str());
            hourglass.reset();
            Show_Message(services::Get_Text(kTextSearchFailed) + QStringLiteral("\r\n") +
                             services::errorText(e),
                         forms::vbOKOnly | forms::vbExclamation);
            Form_Activate();
            return false;
        }
    }
    // Reached with an empty list in two cases: the filter left nothing of the typed text, so no
    // look-up was made, or the look-up found no id. Both count as no match.
    if (wordIds.empty()) {
        hourglass.reset();
        notFound();
        return false;
    }
    search::FullTextSearchInput input;
    input.wordIds = std::move(wordIds);
    input.perPage = view.DetailedHitlist;
    input.withCells = store.CellsInUse;
    // Set only when the user level equals this one value; it is no "at least" or "at most" test.
    input.hideHidden = services::programState().UserLevel == search::kHiddenRecordLevel;
    runner->runSearch(search::buildFullTextSearch(input));
    auto* hitlist = commands::findWindow<commands::HitLists>(commands::kHitlistWindow);
    // The result of the run is read from the hit-list window, so this check has to come after
    // runSearch.
    if (hitlist == nullptr || !hitlist->SearchOK(0)) {
        // The archive window told the user why; the word stays to be changed.
        Form_Activate();
        return false;
    }
    // The title shows the text as typed, not the filtered word that was looked up.
    hitlist->form().setWindowTitle(services::Get_Text(kTextHitlist) + QStringLiteral(" - ") +
                                   typed);
    hide();
    focusSearchResult();
    return true;
}

void registerFulltextWindow(archive::ArchiveStore& store) {
    // The maker keeps a reference to the store, which must outlive it. The main window is looked
    // up when the dialog is made, not at registration.
    commands::registerWindowMaker(commands::kFulltextWindow, [&store]() -> QWidget* {
        return &forms::loadForm<frm_Fulltext>(store, forms::findForm(commands::kMainWindow));
    });
}

} // namespace tvx::windows
