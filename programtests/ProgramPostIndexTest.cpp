// The post-index road as a user walks it in the program: the post row
// shows the pages waiting in the archive's post-index folder; index values
// typed and Enter through the last field make a record of the page shown,
// "+" adds the next page to it, "-" hands the page back; the copy button
// over the thumbnails puts an archived page into the folder again.

#include "search/HitList.h"
#include "search/HitListColumns.h"
#include "testsupport/ProgramWindowTest.h"
#include "windows/hitlist/frm_Hitlist.h"

#include "testsupport/PagePixels.h"

#include "archive/location/PagePaths.h"
#include "archive/store/ArchiveStore.h"
#include "imaging/include/KVFPic.h"
#include "imaging/include/KVView.h"
#include "services/state/ProgramState.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/main/frm_Main.h"

#include "controls/button/KVButton.h"
#include "controls/label/KVLabel.h"
#include "controls/maskedtext/KVMaskedText.h"
#include "platform/dao/Database.h"
#include "platform/forms/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tvx::test {
namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ProgramPostIndexTest : public ProgramWindowTest {
  protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        startProgram();
        // The post row is for users of level 80 and up.
        services::programState().UserLevel = 80;
        demo::DemoOptions o = demoOptions();
        o.postIndexPages = 3;
        openDemoArchive(o);
        archive_window_ = dynamic_cast<windows::frm_Archiv*>(window("frm_Archiv"));
        ASSERT_NE(archive_window_, nullptr);
        post_ = archive_.folder + "/POSTIDX/";
    }
    kvcontrols::KVMaskedText& field(int i) {
        return *find<kvcontrols::KVMaskedText>(*archive_window_,
                                               QStringLiteral("txtPost_%1").arg(i));
    }
    // Types into a post field over its whole text, as the user who
    // selected it does.
    void typeInto(int i, const QString& text) {
        QLineEdit* edit = field(i).innerTextBox();
        edit->setFocus();
        field(i).setSelStart(0);
        field(i).setSelLength(static_cast<int>(field(i).text().size()));
        QTest::keyClicks(edit, text);
        settle();
    }
    QString row(const QString& sql) {
        dao::Recordset r =
            store_.ArchiveDatabase.OpenRecordset(sql.toStdString(), dao::RecordsetType::Snapshot);
        QStringList cells;
        for (; !r.Eof(); r.MoveNext()) {
            QStringList one;
            for (int c = 0; c < r.FieldCount(); ++c) {
                const dao::Variant v = r.Fields(c).Value();
                one << (v.isNull() ? QStringLiteral("(null)") : QString::fromLatin1(v.toText()));
            }
            cells << one.join(u'|');
        }
        return cells.join(u'\n');
    }
    std::int64_t usedSize() { return store_.Size.Get_ArchivUsedsize(); }
    // The page count a record has in the archive's database.
    QString row_(std::int32_t connect) {
        return row(QStringLiteral("SELECT Pages FROM Search WHERE Connect = %1").arg(connect));
    }
    KVView& viewer() { return *find<KVView>(*window("frm_Image"), QStringLiteral("KVView1")); }

    windows::frm_Archiv* archive_window_ = nullptr;
    QString post_;
};

TEST_F(ProgramPostIndexTest, AWaitingPageBecomesARecordGetsASecondPageAndGoesBack) {
    const QByteArray firstPixels = pixelsOf(post_ + "00000001.TIF");
    const qint64 firstSize = QFileInfo(post_ + "00000001.TIF").size();
    const std::int64_t usedBefore = usedSize();
    ASSERT_FALSE(firstPixels.isEmpty());

    // The post row: the first waiting page in the image window, "1" of "3".
    click(*find<kvcontrols::KVButton>(*archive_window_, QStringLiteral("cmdCommand1_3")));
    ASSERT_TRUE(archive_window_->PostindexMode());
    EXPECT_EQ(QDir::cleanPath(viewer().Filename()), QDir::cleanPath(post_ + "00000001.TIF"));
    EXPECT_GT(viewer().hBmp(), 0);
    EXPECT_EQ(main().txt_image().text(), "1");
    EXPECT_EQ(main().lblImage().caption(), "3");
    EXPECT_EQ(QApplication::focusWidget(), field(0).innerTextBox());

    // Index values, Enter from field to field; the date came by itself.
    typeInto(0, "Post Customer");
    keyToFocus(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), field(1).innerTextBox());
    EXPECT_FALSE(field(1).text().trimmed().isEmpty());
    keyToFocus(Qt::Key_Return);
    typeInto(2, "4711");
    keyToFocus(Qt::Key_Return);
    typeInto(3, "Sales");
    keyToFocus(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), field(4).innerTextBox());
    const QString shot = screenshot("post-row");
    typeInto(4, "12");
    keyToFocus(Qt::Key_Return); // the last field: the page is stored

    const QString stored = row("SELECT Connect, Pages, Field1, Field4 FROM Search WHERE Field1 = "
                               "'Post Customer'");
    ASSERT_EQ(stored.count(u'|'), 3) << messages_.join('|').toStdString();
    const QString connect = stored.section(u'|', 0, 0);
    EXPECT_EQ(stored.section(u'|', 1), "1|Post Customer|Sales");
    const QString imageFile =
        row("SELECT ImageFile FROM Images WHERE Number = 1 AND Connect = " + connect);
    const QString page = archive::Get_ImagePath(archive_.folder, imageFile.toInt());
    EXPECT_FALSE(QFileInfo::exists(post_ + "00000001.TIF"));
    // The page file carries the page's image as it waited, and the record's
    // index data written into it.
    EXPECT_EQ(pixelsOf(page), firstPixels);
    EXPECT_EQ(usedSize(), usedBefore + QFileInfo(page).size());
    EXPECT_GE(QFileInfo(page).size(), firstSize);
    // The next waiting page is shown; the first field's text is selected.
    EXPECT_EQ(QDir::cleanPath(viewer().Filename()), QDir::cleanPath(post_ + "00000002.TIF"));
    EXPECT_EQ(main().lblImage().caption(), "2");
    EXPECT_EQ(field(0).selLength(), field(0).text().size());

    // Back in the first field, its text selected: "+" makes the shown page
    // page 2 of that record; the field keeps its text.
    const QString typed = field(0).text();
    field(0).innerTextBox()->setFocus();
    field(0).setSelStart(0);
    field(0).setSelLength(static_cast<int>(typed.size()));
    keyToFocus(Qt::Key_Plus);
    EXPECT_EQ(row("SELECT Pages FROM Search WHERE Connect = " + connect), "2");
    EXPECT_FALSE(QFileInfo::exists(post_ + "00000002.TIF"));
    EXPECT_EQ(field(0).text(), typed);
    EXPECT_EQ(main().lblImage().caption(), "1");
    const std::int64_t usedFull = usedSize();
    const QString second = archive::Get_ImagePath(
        archive_.folder,
        row("SELECT ImageFile FROM Images WHERE Number = 2 AND Connect = " + connect).toInt());
    const qint64 secondSize = QFileInfo(second).size();

    // "-": page 2 goes back into the folder and is shown first.
    field(0).setSelStart(0);
    field(0).setSelLength(static_cast<int>(field(0).text().size()));
    keyToFocus(Qt::Key_Minus);
    EXPECT_EQ(row("SELECT Pages FROM Search WHERE Connect = " + connect), "1");
    EXPECT_TRUE(QFileInfo::exists(post_ + "00000002.TIF"));
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(usedSize(), usedFull - secondSize);
    EXPECT_EQ(QDir::cleanPath(viewer().Filename()), QDir::cleanPath(post_ + "00000002.TIF"));
    EXPECT_EQ(main().lblImage().caption(), "2");
    EXPECT_EQ(field(0).text(), typed);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
    std::printf("screenshot: %s\n", shot.toLocal8Bit().constData());
}

// "+" appends the waiting page to the record of the hit list's current
// row: the grid shows the record's new page count at once.
TEST_F(ProgramPostIndexTest, PlusShowsTheNewPageCountInTheHitList) {
    click(*find<QPushButton>(*window("frm_Search"), QStringLiteral("OK_CMD")));
    auto* list = qobject_cast<windows::frm_Hitlist*>(window("frm_Hitlist"));
    ASSERT_NE(list, nullptr);
    const int row = list->hitList().currentRow();
    ASSERT_GE(row, 0);
    const std::int32_t connect = list->hitList().current();
    search::HitListModel& rows = list->grid(0).hitListModel();
    const long before = rows.value(row, search::PagesColumn).toLong();
    ASSERT_GT(before, 0);

    click(*find<kvcontrols::KVButton>(*archive_window_, QStringLiteral("cmdCommand1_3")));
    ASSERT_TRUE(archive_window_->PostindexMode());
    typeInto(0, "Appended");
    field(0).setSelStart(0);
    field(0).setSelLength(static_cast<int>(field(0).text().size()));
    keyToFocus(Qt::Key_Plus);
    EXPECT_EQ(row_(connect), QString::number(before + 1));
    EXPECT_EQ(rows.value(row, search::PagesColumn).toLong(), before + 1);
    EXPECT_EQ(rows.cellText(row, search::PagesColumn), QString::number(before + 1));
    EXPECT_EQ(list->hitList().current(), connect); // the record stays current
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
}

// Ctrl with "+" in the first field, its whole text selected, a record
// shown and pages waiting: the post row is cleared, and no waiting page
// goes anywhere.
TEST_F(ProgramPostIndexTest, CtrlPlusClearsThePostRowAndStoresNoPage) {
    click(*find<kvcontrols::KVButton>(*archive_window_, QStringLiteral("cmdCommand1_3")));
    ASSERT_TRUE(archive_window_->PostindexMode());
    typeInto(0, "Post Customer");
    for (int i = 0; i < 4; ++i) {
        keyToFocus(Qt::Key_Return);
    }
    keyToFocus(Qt::Key_Return); // the first waiting page becomes a record
    const QString connect =
        row("SELECT Connect FROM Search WHERE Field1 = 'Post Customer'").section(u'|', 0, 0);
    ASSERT_FALSE(connect.isEmpty()) << messages_.join('|').toStdString();
    ASSERT_EQ(main().lblImage().caption(), "2");
    const std::int64_t used = usedSize();

    field(0).innerTextBox()->setFocus();
    field(0).setSelStart(0);
    field(0).setSelLength(static_cast<int>(field(0).text().size()));
    keyToFocus(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(row("SELECT Pages FROM Search WHERE Connect = " + connect), "1");
    EXPECT_TRUE(QFileInfo::exists(post_ + "00000002.TIF"));
    EXPECT_TRUE(QFileInfo::exists(post_ + "00000003.TIF"));
    EXPECT_EQ(main().lblImage().caption(), "2");
    EXPECT_EQ(usedSize(), used);
    for (int i = 0; i < 5; ++i) {
        // Empty: blanks in every input place, the mask's literals kept.
        kvcontrols::KVMaskedText empty;
        empty.setEditMask(field(i).editMask());
        EXPECT_EQ(field(i).text(), empty.text()) << "field " << i;
    }
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
}

TEST_F(ProgramPostIndexTest, AnEmptyRequiredFieldKeepsEnterFromStoring) {
    click(*find<kvcontrols::KVButton>(*archive_window_, QStringLiteral("cmdCommand1_3")));
    const QString before = row("SELECT count(*) FROM Search");
    field(0).setText(QString());
    field(0).innerTextBox()->setFocus();
    keyToFocus(Qt::Key_Return);
    // The customer must be given: the focus stays, nothing is stored.
    EXPECT_EQ(QApplication::focusWidget(), field(0).innerTextBox());
    EXPECT_EQ(row("SELECT count(*) FROM Search"), before);
    EXPECT_TRUE(QFileInfo::exists(post_ + "00000001.TIF"));
}

// The archive window's buttons run commands; none of them stays down
// after its command, whichever row it sits in.
TEST_F(ProgramPostIndexTest, TheArchiveWindowsButtonsComeBackUpAfterTheirCommands) {
    for (int row = 0; row < 4; ++row) {
        auto* rowSwitch =
            find<kvcontrols::KVButton>(*archive_window_, QStringLiteral("cmdCommand1_%1").arg(row));
        click(*rowSwitch);
        EXPECT_EQ(rowSwitch->buttonState(), 1) << row;
        int clicked = 0;
        for (kvcontrols::KVButton* b : archive_window_->findChildren<kvcontrols::KVButton*>()) {
            if (b->isVisible() && b->buttonEnabled() && b != rowSwitch &&
                !b->objectName().startsWith(QStringLiteral("cmdCommand1"))) {
                click(*b);
                EXPECT_EQ(b->buttonState(), 1) << b->objectName().toStdString();
                ++clicked;
            }
        }
        EXPECT_GT(clicked, 0) << row;
    }
}

TEST_F(ProgramPostIndexTest, TheCopyButtonPutsTheShownPageIntoThePostIndexFolder) {
    QWidget* search = window(QStringLiteral("frm_Search"));
    ASSERT_NE(search, nullptr);
    click(*find<QPushButton>(*search, QStringLiteral("OK_CMD")));
    const QString shownPage = viewer().Filename();
    ASSERT_FALSE(shownPage.isEmpty());
    // The thumbnails, active, and the copy button; the question answered Yes.
    menu(QStringLiteral("men_display_show_zavoduvs"));
    QWidget* thumbnails = window(QStringLiteral("frm_MiniPics"));
    ASSERT_NE(thumbnails, nullptr);
    thumbnails->activateWindow();
    if (QWidget* frame = thumbnails->parentWidget()) {
        frame->setFocus();
    }
    settle();
    const forms::MessageBoxHandler before =
        forms::setMessageBoxHandler([this](const forms::MessageBoxRequest& r) {
            messages_ << r.prompt;
            return int((r.style & 7) == forms::vbYesNo ? forms::vbYes : forms::vbOK);
        });
    click(main().cmd3(0));
    forms::setMessageBoxHandler(before);
    EXPECT_TRUE(messages_.contains("Copy the current image to post-indexing?"))
        << messages_.join('|').toStdString();
    // The button ran a command: it is up again.
    EXPECT_EQ(main().cmd3(0).buttonState(), 1);
    // The folder held 3 waiting pages and the counter 4.
    EXPECT_EQ(bytesOf(post_ + "00000004.TIF"), bytesOf(shownPage));
    EXPECT_EQ(bytesOf(archive_.folder + "/qbxpost.cnt"), QByteArray("5       "));

    // Tagged thumbnails: the button asks for all of them, and copies them all.
    auto* list = find<KVFPic>(*thumbnails, QStringLiteral("KVFPic1"));
    QStringList tagged;
    for (int i = 0; i < list->listCount(); i += 2) {
        list->SetSelectList(i, -1);
        tagged << archive::Get_ImagePath(archive_.folder, list->List(i));
    }
    ASSERT_EQ(list->selectCount(), tagged.size());
    thumbnails->activateWindow();
    if (QWidget* frame = thumbnails->parentWidget()) {
        frame->setFocus();
    }
    settle();
    forms::setMessageBoxHandler([this](const forms::MessageBoxRequest& r) {
        messages_ << r.prompt;
        return int((r.style & 7) == forms::vbYesNo ? forms::vbYes : forms::vbOK);
    });
    // One click asks for the next copy.
    click(main().cmd3(0));
    forms::setMessageBoxHandler(before);
    EXPECT_EQ(main().cmd3(0).buttonState(), 1);
    EXPECT_TRUE(messages_.contains(
        QStringLiteral("Copy %1 tagged images to post-index?").arg(tagged.size())))
        << messages_.join('|').toStdString();
    for (int k = 0; k < tagged.size(); ++k) {
        EXPECT_EQ(bytesOf(post_ + QStringLiteral("%1.TIF").arg(5 + k, 8, 10, QLatin1Char('0'))),
                  bytesOf(tagged.at(k)))
            << k;
    }
}

} // namespace
} // namespace tvx::test
