// The library pane of the archive window on the demo library, opened the
// way the store opens a library: the member folders, the range fields of
// the chosen folder, the folder-list button with its four layouts and the
// choice kept for the user, the range fields' date masks, Enter from a
// "from" date to its "to" field, and the close button.

#include "testsupport/ProgramWindowTest.h"

#include "archive/store/ArchiveStore.h"
#include "services/components/IniAccess.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/main/OpenArchiveCommand.h"
#include "windows/main/frm_Main.h"

#include "controls/button/KVButton.h"
#include "controls/label/KVLabel.h"
#include "controls/maskedtext/KVMaskedText.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <cmath>

namespace tvx::test {
namespace {

class ProgramLibraryTest : public ProgramWindowTest {
  protected:
    // Pixels of twips on the test's screen.
    static int twips(int value) { return static_cast<int>(std::lround(value / 15.0)); }
    QString folderListSetting() {
        const services::ProgramState& s = services::programState();
        return services::iniAccess().ReadText(s.UserSectionPrefix +
                                                  QStringLiteral("Library Window Settings"),
                                              QStringLiteral("Show Folderlist"), QString(),
                                              library_ + QStringLiteral(".QBL/QBXDATA.INI"));
    }
    QString library_;
};

TEST_F(ProgramLibraryTest, TheLibraryPaneShowsTheFoldersRangesAndItsFourLayouts) {
    startProgram();
    demo::DemoOptions o = demoOptions();
    o.library = true;
    library_ = makeDemoArchive(o).libraryPath;
    // The store opens a library as it opens an archive folder, in library
    // mode.
    services::ProgramState& s = services::programState();
    s.ArchivePath = library_;
    s.LibraryMode = true;
    services::archiveChoice().ArchiveName = QStringLiteral("DEMO INVOICES (library)");
    ASSERT_TRUE(windows::Load_ArchiveWindow(main()));
    settle();
    auto* archive = dynamic_cast<windows::frm_Archiv*>(window("frm_Archiv"));
    ASSERT_NE(archive, nullptr);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();

    QWidget* pane = find<QWidget>(*archive, "pan_Library");
    QWidget* cells = find<QWidget>(*archive, "panShowCells");
    auto* folders = find<QListWidget>(*archive, "lst_folders");
    auto* toggle = find<kvcontrols::KVButton>(*archive, "cmd_ShowFolder");
    ASSERT_TRUE(pane->isVisible());
    EXPECT_FALSE(find<QWidget>(*archive, "panText")->isVisible());
    // The demo library's one member, its field names over the ranges.
    ASSERT_EQ(folders->count(), 1);
    EXPECT_EQ(folders->item(0)->text(), "Demo invoices");
    EXPECT_EQ(folders->currentRow(), 0);
    EXPECT_EQ(find<kvcontrols::KVLabel>(*archive, "lblFieldname_0")->caption(), "Customer");
    EXPECT_EQ(find<kvcontrols::KVLabel>(*archive, "lblFieldname_3")->caption(), "Department");

    // The folder list and the keyword cells shown: the widest layout.
    EXPECT_TRUE(folders->isVisible());
    EXPECT_TRUE(cells->isVisible());
    EXPECT_TRUE(toggle->caption().endsWith(" <<<")) << toggle->caption().toStdString();
    EXPECT_EQ(archive->size(), QSize(twips(10020 - 90), twips(6610 - 375)));
    EXPECT_EQ(cells->x(), twips(7980));
    EXPECT_EQ(folderListSetting(), "TRUE");
    EXPECT_EQ(clippedCaptions(*archive), QStringList());
    // The user brings the library window to the front.
    QMdiSubWindow* frame = frameOf(*archive);
    ASSERT_NE(frame, nullptr);
    frame->mdiArea()->setActiveSubWindow(frame);
    const QString shot = screenshot("library-pane");

    // The button hides the list: the cells move left, the window narrows,
    // and the choice is kept for the user; twice gives back the start.
    click(*toggle);
    EXPECT_FALSE(folders->isVisible());
    EXPECT_TRUE(toggle->caption().endsWith(" >>>"));
    EXPECT_EQ(archive->size(), QSize(twips(6735 - 90), twips(6610 - 375)));
    EXPECT_EQ(cells->x(), twips(4680));
    EXPECT_EQ(folderListSetting(), "FALSE");
    click(*toggle);
    EXPECT_TRUE(folders->isVisible());
    EXPECT_EQ(toggle->caption().count(QStringLiteral("<<<")), 1);
    EXPECT_EQ(archive->size(), QSize(twips(10020 - 90), twips(6610 - 375)));
    EXPECT_EQ(folderListSetting(), "TRUE");

    // Without keyword cells the narrow layouts, the cells hidden.
    s.Settings.HideCells = true;
    click(*toggle);
    EXPECT_FALSE(cells->isVisible());
    EXPECT_EQ(archive->size(), QSize(twips(4845 - 90), twips(4965 - 375)));
    click(*toggle);
    EXPECT_EQ(archive->size(), QSize(twips(8145 - 90), twips(4965 - 375)));
    s.Settings.HideCells = false;

    // The settings read again (command 64): the list keeps its state, the
    // date field's ranges take the library's date mask and are cleared.
    auto* from = find<kvcontrols::KVMaskedText>(*archive, "txt_from_1");
    auto* to = find<kvcontrols::KVMaskedText>(*archive, "txt_to_1");
    find<kvcontrols::KVMaskedText>(*archive, "txt_from_0")->setText("Alpen");
    archive->Action(commands::ArchiveCommand::ReloadArchiveSettings);
    settle();
    EXPECT_TRUE(folders->isVisible());
    EXPECT_EQ(from->editMask(), s.Settings.LibraryDateMask);
    EXPECT_EQ(to->editMask(), s.Settings.LibraryDateMask);
    EXPECT_TRUE(find<kvcontrols::KVMaskedText>(*archive, "txt_from_0")->text().trimmed().isEmpty());
    // Enter in the "from" date moves to its "to" field; not so in a text field.
    from->innerTextBox()->setFocus();
    keyToFocus(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), to->innerTextBox());
    auto* name = find<kvcontrols::KVMaskedText>(*archive, "txt_from_0");
    name->innerTextBox()->setFocus();
    keyToFocus(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), name->innerTextBox());

    // A grayed check box counts as checked.
    find<QCheckBox>(*archive, "chk_ShowFoldername")->setCheckState(Qt::PartiallyChecked);
    EXPECT_TRUE(store_.config().library.ShowFolderNames);

    // The close button unloads the window.
    click(*find<kvcontrols::KVButton>(*archive, "cmd_Close"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window("frm_Archiv"), nullptr);
    s.LibraryMode = false;
    std::printf("screenshot: %s\n", shot.toLocal8Bit().constData());
}

} // namespace
} // namespace tvx::test
