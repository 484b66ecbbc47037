/*
 * Lets the user pick an archive folder in three linked steps. A change of root refills the list
 * and the shared ArchivePathList, a change of row copies that entry's path into the label, and OK
 * joins root and label into the chosen path. The label therefore decides which folder is taken,
 * while the list row supplies the archive's name. ArchiveName is emptied on construction and set
 * only by an accepted OK, so an empty name afterwards means that nothing was chosen.
 */
#include "windows/openarchive/frm_OpenArchiv.h"

#include "archive/access/ArchivePassword.h"
#include "archive/location/ArchiveFolder.h"
#include "archive/location/ArchiveList.h"
#include "commands/WindowNames.h"
#include "controls/label/KVLabel.h"
#include "services/components/IniAccess.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/ProgramMessage.h"
#include "windows/common/TranslateForm.h"
#include "windows/openarchive/FillArchiveList.h"
#include "windows/password/CheckArchivePassword.h"

#include "platform/forms/CenterForm.h"
#include "platform/forms/FormRegistry.h"

#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx::windows {

namespace {
// Shown whenever OK is refused: with no folder in the label, with a refused folder and after a
// password prompt was given up.
constexpr std::int16_t kTextNotPrepared = 12241;
}

frm_OpenArchiv::frm_OpenArchiv(QWidget* parent, bool sendToMode)
    : QDialog(parent), SendToMode(sendToMode) {
    forms::registerForm(*this, commands::kOpenArchiveWindow);
    setModal(true);
    auto* layout = new QVBoxLayout(this); // every widget below is owned by the dialog
    auto* frame = new QGroupBox(services::Get_Text(12223), this);
    frame->setObjectName(QStringLiteral("fra_archives"));
    auto* grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(services::Get_Text(12146), frame), 0, 0);
    drives_ = new QComboBox(frame);
    drives_->setObjectName(QStringLiteral("drv_archivdrive"));
    grid->addWidget(drives_, 0, 1);
    grid->addWidget(new QLabel(services::Get_Text(12300), frame), 1, 0);
    pathLabel_ = new kvcontrols::KVLabel(frame);
    pathLabel_->setObjectName(QStringLiteral("lblArchivID"));
    // Empty until an archive is chosen: a label left without a caption would
    // show its own name, and OK would take that for a folder.
    pathLabel_->setCaption(QString());
    pathLabel_->setMinimumHeight(22);
    grid->addWidget(pathLabel_, 1, 1);
    auto* headings = new QHBoxLayout();
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* nameHeading = new QLabel(services::Get_Text(12145), frame);
    auto* sizeHeading = new QLabel(services::Get_Text(197), frame);
    headings->addWidget(nameHeading);
    headings->addStretch();
    headings->addWidget(sizeHeading);
    grid->addLayout(headings, 2, 0, 1, 2);
    list_ = new QListWidget(frame);
    list_->setObjectName(QStringLiteral("lst_archives"));
    list_->setFont(fixed); // names and sizes form two columns
    list_->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(42, u'O')));
    // Lets eventFilter see Enter in the list before the list or the dialog handles it.
    list_->installEventFilter(this);
    grid->addWidget(list_, 3, 0, 1, 2);
    layout->addWidget(frame);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    ok_ = new QPushButton(services::Get_Text(6), this);
    ok_->setObjectName(QStringLiteral("cmd_OK"));
    ok_->setDefault(true);
    close_ = new QPushButton(services::Get_Text(382), this);
    close_->setObjectName(QStringLiteral("cmd_beenden"));
    buttons->addWidget(ok_);
    buttons->addWidget(close_);
    layout->addLayout(buttons);

    connect(drives_, &QComboBox::currentIndexChanged, this, [this] { drv_archivdrive_Change(); });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { lst_archives_Click(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { cmd_OK_Click(); });
    connect(ok_, &QPushButton::clicked, this, [this] { cmd_OK_Click(); });
    connect(close_, &QPushButton::clicked, this, [this] { cmd_beenden_Click(); });

    // Form_Load.
    Translate_Form(*this);
    const services::ProgramState& s = services::programState();
    {
        // The change handler is already connected, and a combo box selects its first item as soon
        // as it is added. Unblocked, that would list the first root before the wanted one is
        // known.
        QSignalBlocker quiet(drives_);
        for (const QString& root : archive::archiveRoots()) {
            drives_->addItem(root);
        }
    }
    const QString stored =
        SendToMode ? services::archiveChoice().SendToDrive : s.Settings.ArchivDrive;
    // The test for empty is needed because QDir takes an empty path as the current directory,
    // which exists. A remembered root that is gone, such as an unmounted volume, falls back to the
    // default.
    selectRoot(!stored.isEmpty() && QDir(stored).exists() ? stored : s.DefaultArchivDrive);
    // selectRoot blocks the combo's signals, so the first filling has to be called by hand.
    drv_archivdrive_Change();
    if (list_->count() > 0) {
        list_->setCurrentRow(0);
    }
    services::archiveChoice().ArchiveName.clear();
    forms::Center_Form(*this);
}

// A root missing from the offered ones is appended and then selected, so a remembered folder need
// not be a known volume. An empty root that is not found selects index -1, and currentRoot then
// returns an empty string.
void frm_OpenArchiv::selectRoot(const QString& root) {
    QSignalBlocker quiet(drives_);
    int index = drives_->findText(root);
    if (index < 0 && !root.isEmpty()) {
        drives_->addItem(root);
        index = drives_->count() - 1;
    }
    drives_->setCurrentIndex(index);
}

QString frm_OpenArchiv::currentRoot() const {
    return drives_->currentText();
}

QString frm_OpenArchiv::lblArchivID() const {
    return pathLabel_->caption();
}

void frm_OpenArchiv::showEvent(QShowEvent* e) {
    // The title depends on SendToMode, which is public, so it is set again at each showing.
    Form_Activate();
    QDialog::showEvent(e);
}

void frm_OpenArchiv::Form_Activate() {
    setWindowTitle(SendToMode ? services::Get_Text(12876) : services::Get_Text(12074));
}

void frm_OpenArchiv::drv_archivdrive_Change() {
    // Mode 0 fills ArchivePathList, the list lst_archives_Click reads; mode 1 would fill the
    // library paths instead. The 0 before it is the subfolder setting.
    Fill_ArchiveList(currentRoot(), *list_, 0, 0);
    ok_->setEnabled(list_->count() > 0);
}

void frm_OpenArchiv::lst_archives_Click() {
    QListWidgetItem* item = list_->currentItem();
    // The row also changes to none, for instance while the list is being emptied; the label then
    // keeps its caption.
    if (item == nullptr) {
        return;
    }
    const int n = item->data(Qt::UserRole).toInt();
    const QStringList& paths = services::archiveChoice().ArchivePathList;
    // The path list is shared by the whole program and may have been filled anew elsewhere, so the
    // stored number is checked against its present size.
    if (n >= 0 && n < paths.size()) {
        pathLabel_->setCaption(paths.at(n));
    }
}

void frm_OpenArchiv::cmd_OK_Click() {
    const QString root = currentRoot();
    // The label's path carries no folder ending: root "/data" and "FINANCE" give "/data/FINANCE".
    // This short form is what the choice keeps, while the password check gets the full folder path
    // derived from it.
    const QString chosen = archive::joinRoot(root, lblArchivID());
    const QString folder = archive::archiveFolderPath(chosen);
    // The empty label is tested first, so no password is asked for when no folder is chosen.
    // Returning here leaves the dialog open and the choice untouched.
    if (lblArchivID().isEmpty() || !Check_ArchivePassword(folder)) {
        Show_Message(services::Get_Text(kTextNotPrepared), forms::vbOKOnly);
        return;
    }
    QListWidgetItem* item = list_->currentItem();
    services::ArchiveChoice& choice = services::archiveChoice();
    // The name is cut out of the row's display text, whose layout depends on the language, so the
    // language has to be the one the list was filled with.
    choice.ArchiveName = archive::archiveNameOfEntry(item != nullptr ? item->text() : lblArchivID(),
                                                     services::programState().CurrentLanguage);
    choice.ChosenArchivePath = chosen;
    services::ProgramState& s = services::programState();
    try {
        // Each mode remembers its own root: the normal one in the common Settings section, the
        // send-to one in a section with the user's prefix. The value in memory is set before the
        // file is written, so it holds for this run even if writing throws.
        if (!SendToMode) {
            s.Settings.ArchivDrive = root;
            services::iniAccess().WriteValue(QStringLiteral("Settings"),
                                             QStringLiteral("ArchivDrive"), root, s.ProgramIniPath);
        } else {
            choice.SendToDrive = root;
            services::iniAccess().WriteValue(s.UserSectionPrefix + QStringLiteral("Settings"),
                                             QStringLiteral("SendToDrive"), root, s.ProgramIniPath);
        }
    } catch (const std::exception&) {
        // The choice stands; only the remembered root is lost.
    }
    accept(); // hides the dialog and ends its modal showing
}

void frm_OpenArchiv::cmd_beenden_Click() {
    reject();
}

// QDialog turns the closing of a visible dialog into a reject, so this can be entered again;
// closing_ makes sure the form is unloaded once. The base call comes first, so the dialog is
// already hidden when it is unloaded.
void frm_OpenArchiv::reject() {
    QDialog::reject();
    if (!closing_) {
        closing_ = true;
        forms::unloadForm(this);
    }
}

bool frm_OpenArchiv::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            cmd_OK_Click();
            // Consuming the key keeps it from reaching the dialog, where the default button would
            // run OK a second time. This way to OK does not depend on the button being enabled.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tvx::windows
