/*
 * Builds the modal about box and fills its labels once, in the constructor, from the program state
 * and the text lookup, so a state set after loading does not reach an open box. OK unloads the
 * form through the form registry; the other button runs StartSysInfo, which reads its settings
 * anew at each call. The box itself is made by the maker that registerAboutWindow stores under the
 * window's name.
 */
#include "windows/about/frmAbout.h"

#include "commands/WindowNames.h"
#include "commands/windows/WindowMakers.h"
#include "services/files/KeyValue.h"
#include "services/state/ProgramIdentity.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/ProgramMessage.h"
#include "windows/common/TextTags.h"
#include "windows/common/TranslateForm.h"

#include "controls/panels/KVBackPanel.h"
#include "platform/forms/CenterForm.h"
#include "platform/forms/FormRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QSysInfo>
#include <QVBoxLayout>

namespace tvx::windows {

// The adjoining literals join into one line without breaks; the label wraps it. The extern
// declaration in the header gives this const external linkage, so other sources can use it.
const char* const kLegalNotice =
    "Warning: this computer program is protected by copyright law. Unauthorized reproduction or "
    "distribution of this program, or any portion of it, may result in civil and criminal "
    "penalties.";
const char* const kTrademarks = "Quillbox and Torvanex are trademarks of their owner.";

namespace {

// The value Windows defines for HKEY_LOCAL_MACHINE, the root both lookups in StartSysInfo pass.
constexpr std::uint32_t kLocalMachine = 0x80000002;
const QString kHyphens = QStringLiteral("-----------------");

} // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    forms::registerForm(*this, commands::kAboutWindow);
    setModal(true);
    auto* outer = new QVBoxLayout(this); // every widget below is owned by the dialog
    // No margin here, so the back panel reaches the dialog's edge; the 14 pixels of space lie
    // inside the panel.
    outer->setContentsMargins(0, 0, 0, 0);
    auto* back = new kvcontrols::KVBackPanel(this);
    outer->addWidget(back);
    auto* layout = new QGridLayout(back);
    layout->setContentsMargins(14, 14, 14, 14);
    auto* picture = new QLabel(back);
    picture->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    // The object names match the names of the header's accessors.
    auto label = [&](const char* name) {
        auto* l = new QLabel(back);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    title_ = label("lblTitle");
    QFont big = title_->font();
    // The title is scaled from the font in use, not set to a fixed size: 10 points become 14.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    title_->setFont(big);
    version_ = label("lblVersion");
    user_ = label("lblUserName");
    computer_ = label("lblComputerName");
    disclaimer_ = label("lblDisclaimer");
    disclaimer_->setWordWrap(true);
    // A word-wrapped label can shrink to a narrow column; this keeps the legal text readable.
    disclaimer_->setMinimumWidth(380);
    auto* versionCaption = new QLabel(back);
    Tag_Caption(*versionCaption, 205);
    auto* userCaption = new QLabel(back);
    Tag_Caption(*userCaption, 12337);
    auto* computerCaption = new QLabel(back);
    Tag_Caption(*computerCaption, 13081);
    sysInfo_ = new QPushButton(QStringLiteral("&Systeminfo..."), back);
    sysInfo_->setObjectName(QStringLiteral("cmdSysInfo"));
    ok_ = new QPushButton(QStringLiteral("OK"), back);
    ok_->setObjectName(QStringLiteral("cmdOK"));
    // Enter presses OK, not the button that starts a program.
    ok_->setDefault(true);
    layout->addWidget(picture, 0, 0, 4, 1, Qt::AlignTop);
    layout->addWidget(title_, 0, 1, 1, 2);
    layout->addWidget(versionCaption, 1, 1);
    layout->addWidget(version_, 1, 2);
    layout->addWidget(userCaption, 2, 1);
    layout->addWidget(user_, 2, 2);
    layout->addWidget(computerCaption, 3, 1);
    layout->addWidget(computer_, 3, 2);
    layout->addWidget(disclaimer_, 4, 0, 1, 3);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(sysInfo_);
    layout->addLayout(buttons, 5, 0, 1, 3);
    connect(ok_, &QPushButton::clicked, this, [this] { forms::unloadForm(this); });
    connect(sysInfo_, &QPushButton::clicked, this, [this] { StartSysInfo(); });

    // Load.
    const services::ProgramState& s = services::programState();
    setWindowTitle(services::Get_Text(211));
    // Runs after the three captions have their numbers and before the value labels are filled, so
    // that translating cannot replace a value set below.
    Translate_Form(*this);
    title_->setText(services::kProductName);
    // With 5, 0 and 265 this reads v5.0.265.
    version_->setText(QStringLiteral("v%1.%2.%3")
                          .arg(services::kVersionMajor)
                          .arg(services::kVersionMinor)
                          .arg(services::kVersionRevision));
    user_->setText(s.UserName);
    computer_->setText(s.ComputerName);
    // Five parts with four line breaks between them; the test splits the text at these breaks and
    // counts them.
    disclaimer_->setText(QString::fromLatin1(kLegalNotice) + s.CrLf + kHyphens + s.CrLf +
                         QString::fromLatin1(kTrademarks) + s.CrLf + kHyphens + s.CrLf +
                         s.VendorINet);
    // Sized only now, because the wrapped text decides the height, and centred last, because the
    // position depends on the size.
    adjustSize();
    forms::Center_Form(*this);
}

// The second location is asked only when the first lookup returns false. A program that fails to
// start gives false without a message; the message is for the case where no program was found.
bool frmAbout::StartSysInfo() {
    QString program;
    QString value;
    if (services::Get_KeyValue(kLocalMachine,
                               QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                               QStringLiteral("PATH"), value)) {
        program = value; // as it stands, as it always was started
    } else if (services::Get_KeyValue(kLocalMachine,
                                      QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                                      QStringLiteral("MSINFO"), value)) {
        // The name is joined to the folder with one separator: C:/Tools gives
        // C:/Tools/MSINFO32.EXE.
        const QString candidate = QDir(value).filePath(QStringLiteral("MSINFO32.EXE"));
        if (QFileInfo::exists(candidate)) {
            program = candidate;
        }
    }
    if (!program.isEmpty()) {
        // One program file, no arguments: nothing in the value reaches a shell.
        return QProcess::startDetached(program, QStringList());
    }
    // All four values go in with one arg call, so a percent sign inside a value is not taken for a
    // placeholder.
    Show_Message(QStringLiteral("%1\n%2 %3\n%4")
                     .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(),
                          QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture()),
                 forms::vbInformation);
    return false;
}

void registerAboutWindow() {
    // Nothing is built here: the form is loaded when the maker is called.
    commands::registerWindowMaker(commands::kAboutWindow,
                                  [] { return &forms::loadForm<frmAbout>(); });
}

} // namespace tvx::windows
