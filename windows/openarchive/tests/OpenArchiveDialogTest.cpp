// The open-archive dialog and its listing of archive folders.

#include "testsupport/StoreTest.h"

#include "archive/location/ArchiveList.h"
#include "services/components/IniAccess.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"
#include "tools/demo-archive/VerifyRecordWriter.h"
#include "windows/openarchive/frm_OpenArchiv.h"

#include "platform/forms/FormRegistry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace tvx::test {
namespace {

using services::archiveChoice;

// Gives each test an empty archive root inside the store's folder. That root is the remembered one
// and the folder around it the default, so a dialog that opens on root_ shows that the remembered
// root was preferred.
class OpenArchiveDialogTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        boxesAllowed_ = true;
        root_ = folder() + "/root";
        QDir().mkpath(root_);
        services::programState().Settings.ArchivDrive = root_;
        services::programState().DefaultArchivDrive = folder();
    }
    void TearDown() override {
        // Unloading may leave deletions posted for later. They are carried out below, before the
        // base class tears down what the dialogs may still use.
        for (QWidget* w : forms::loadedForms()) {
            forms::unloadForm(w);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StoreTest::TearDown();
    }
    // An archive folder with a long name in its INI or in a marker.
    QString folderWith(const QString& name, const QString& longName, bool marker,
                       bool verified = true) {
        const QString f = root_ + "/" + name;
        QDir().mkpath(f);
        if (marker) {
            // Opening for writing is enough to create the empty file; the temporary closes it at
            // the end of the statement.
            QFile(f + "/" + longName + ".name").open(QIODevice::WriteOnly);
        } else {
            services::iniAccess().WriteValue("Archive Settings", "Longname", longName,
                                             f + "/QBXDATA.INI");
        }
        if (verified) {
            QFile v(f + "/verify.kv1");
            v.open(QIODevice::WriteOnly);
            v.write(QByteArray::fromStdString(demo::makeVerifyRecord({})));
        }
        return f;
    }
    QStringList texts(QListWidget& list) const {
        QStringList out;
        for (int i = 0; i < list.count(); ++i) {
            out << list.item(i)->text();
        }
        return out;
    }
    QString root_;
};

TEST_F(OpenArchiveDialogTest, EntriesAreSortedByLongNameAndKeepTheirOwnPaths) {
    folderWith("B.QBX", "Zeta", false);
    folderWith("A.qbx", "Alpha", true);
    QFile(root_ + "/C.QBX").open(QIODevice::WriteOnly); // a file, not a folder
    // This folder gets two sizes, here and in its INI. The expected "1 MB" is the marker's 1048576
    // = 1024 * 1024, so the marker goes before the INI value.
    QFile(root_ + "/A.qbx/1048576.size").open(QIODevice::WriteOnly);
    services::iniAccess().WriteValue("Archive Settings", "Used Size", "5",
                                     root_ + "/A.qbx/QBXDATA.INI");
    QDir().mkpath(root_ + "/D.QBX"); // nothing in it: still listed

    auto& dialog = forms::loadForm<windows::frm_OpenArchiv>();
    QListWidget& list = *dialog.lst_archives();
    // B, A and D are listed; the plain file C.QBX is not, although its name has the right ending.
    ASSERT_EQ(list.count(), 3);
    // D.QBX has no long name and shows question marks, which sort before letters.
    EXPECT_TRUE(list.item(0)->text().startsWith("????"));
    // "Alpha" and 27 blanks fill the name column of 32, and one more blank parts it from the size.
    // The total of 41 leaves 8 characters for the size.
    EXPECT_TRUE(list.item(1)->text().startsWith("Alpha" + QString(27, ' ') + " "));
    EXPECT_TRUE(list.item(1)->text().endsWith("1 MB")) << list.item(1)->text().toStdString();
    EXPECT_EQ(list.item(1)->text().size(), 41);
    EXPECT_TRUE(list.item(2)->text().startsWith("Zeta"));
    // Row 2 is Zeta, found in B.QBX: the rows follow the long names, but the label has to show the
    // folder's own path without its ending. Row 1 does the same for an ending in small letters.
    list.setCurrentRow(2);
    EXPECT_EQ(dialog.lblArchivID(), "B");
    list.setCurrentRow(1);
    EXPECT_EQ(dialog.lblArchivID(), "A");
    EXPECT_TRUE(dialog.cmd_OK()->isEnabled());
    // Moving through the rows fills the label only; the name waits for OK.
    EXPECT_TRUE(services::archiveChoice().ArchiveName.isEmpty());
}

TEST_F(OpenArchiveDialogTest, OkLeavesTheChoiceAndRemembersTheRoot) {
    folderWith("FINANCE.QBX", "Finance department of the company 2024", false);
    auto& dialog = forms::loadForm<windows::frm_OpenArchiv>();
    EXPECT_EQ(dialog.drv_archivdrive()->currentText(), root_);
    ASSERT_EQ(dialog.lst_archives()->count(), 1);
    // The key is sent to the list, not to the button, so this also covers the event filter.
    QTest::keyClick(dialog.lst_archives(), Qt::Key_Return);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
    // The name comes from the list's 32-character column: 26 characters up to the blank after
    // "the", then six of "company". In this language it is also put in capitals.
    EXPECT_EQ(services::archiveChoice().ArchiveName,
              "FINANCE DEPARTMENT OF THE COMPAN"); // 32 characters
    EXPECT_EQ(services::archiveChoice().ChosenArchivePath, root_ + "/FINANCE");
    // Read from the file with an empty default, so a root kept only in memory would fail here.
    EXPECT_EQ(services::iniAccess().ReadText("Settings", "ArchivDrive", "",
                                             services::programState().ProgramIniPath),
              root_);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(OpenArchiveDialogTest, AsianLanguagesShowTheWholeNameAndTheSizeInBrackets) {
    // Set before the dialog is loaded, because the rows are laid out in the constructor.
    services::programState().CurrentLanguage = 5;
    // Forty characters are more than the 32 of the fixed column, so a cut would show.
    folderWith("X.QBX", QString(40, 'N'), true);
    QFile(root_ + "/X.QBX/2048.size").open(QIODevice::WriteOnly);
    auto& dialog = forms::loadForm<windows::frm_OpenArchiv>();
    const QString text = dialog.lst_archives()->item(0)->text();
    // 2048 / 1024 gives the 2 KB. The name gets no padding here, and OK below has to strip the
    // blanks, tab and bracketed size again.
    EXPECT_EQ(text, QString(40, 'N') + "  \t(2 KB)");
    dialog.cmd_OK_Click();
    EXPECT_EQ(services::archiveChoice().ArchiveName, QString(40, 'N'));
}

TEST_F(OpenArchiveDialogTest, AFolderWithoutAValidPasswordRecordIsRefused) {
    // The folder is listed although it has no password record; only OK looks for one.
    folderWith("RAW.QBX", "Not prepared", false, false);
    auto& dialog = forms::loadForm<windows::frm_OpenArchiv>();
    dialog.cmd_OK_Click();
    EXPECT_EQ(messagesWith(12241), 1);
    EXPECT_TRUE(services::archiveChoice().ArchiveName.isEmpty());
    // A refusal keeps the dialog loaded, so another folder can be chosen.
    EXPECT_TRUE(forms::isLoaded(&dialog));
}

TEST_F(OpenArchiveDialogTest, AnEmptyRootDisablesOkAndCloseUnloads) {
    auto& dialog = forms::loadForm<windows::frm_OpenArchiv>();
    EXPECT_EQ(dialog.lst_archives()->count(), 0);
    EXPECT_FALSE(dialog.cmd_OK()->isEnabled());
    // Enter in the empty list still runs OK, which finds no password record.
    QTest::keyClick(dialog.lst_archives(), Qt::Key_Return);
    // With no row the label is empty, so OK stops at its first test and shows its message once.
    EXPECT_EQ(messagesWith(12241), 1);
    dialog.cmd_beenden_Click();
    EXPECT_FALSE(forms::isLoaded(&dialog));
    EXPECT_TRUE(services::archiveChoice().ArchiveName.isEmpty());
}

TEST_F(OpenArchiveDialogTest, RootsOfferTheSettingsFoldersAndMountedVolumes) {
    const QStringList roots = archive::archiveRoots();
    ASSERT_GE(roots.size(), 2);
    // The remembered root comes first; the default folder may stand anywhere after it.
    EXPECT_EQ(roots.at(0), root_);
    EXPECT_TRUE(roots.contains(folder()));
    EXPECT_TRUE(roots.contains("/"));
    EXPECT_FALSE(roots.contains("/proc"));
    // A demo archive found through the library listing as well.
    demo::DemoOptions o = smallOptions();
    o.root = root_;
    o.library = true;
    makeArchive(o);
    // Mode 1 finds the library alone, although the demo archive lies under the same root.
    const auto libraries = archive::listArchiveFolders(root_, 0, 1, 2);
    ASSERT_EQ(libraries.size(), 1u);
    EXPECT_EQ(libraries[0].libraryPath, root_ + "/DEMOLIB.QBL");
    // The library has no size to show, so the 8 characters of the size column stay blank.
    EXPECT_TRUE(libraries[0].text.endsWith(QString(8, ' ')));
    // Searching from the folder above with subfolders on finds the archive one level down, and its
    // path keeps that level relative to the searched root.
    const auto nested = archive::listArchiveFolders(folder(), 1, 0, 2);
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0].relativePath, "root/DEMO");
}

} // namespace
} // namespace tvx::test
