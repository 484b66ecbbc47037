// The memo and the capture data of a record, as a user reaches them from
// the main window over an open archive: Options > Memo and "Additional
// information".

#include "search/HitList.h"
#include "testsupport/ProgramWindowTest.h"

#include "archive/store/ArchiveStore.h"
#include "commands/windows/HitlistWindow.h"
#include "services/state/ProgramState.h"
#include "windows/main/frm_Main.h"

#include "controls/button/KVButton.h"
#include "platform/dao/Database.h"
#include "platform/forms/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>

namespace tvx::test {
namespace {

// SetUp leaves the demo archive open with its records in the hit list. From there a test steps to
// a record, works a dialog through withModal and compares the result with column(), which asks the
// database and not the windows.
class ProgramMemoAndCaptureTest : public ProgramWindowTest {
  protected:
    // The program with a user who may write memos, all records in the hit list.
    void SetUp() override {
        ProgramWindowTest::SetUp();
        startProgram();
        // Level 70 leaves the memo's buttons usable; the guest test below lowers it to 60 and
        // finds them disabled.
        services::programState().UserLevel = 70;
        openDemoArchive();
        QWidget* search = window(QStringLiteral("frm_Search"));
        ASSERT_NE(search, nullptr);
        click(*find<QPushButton>(*search, QStringLiteral("OK_CMD")));
        // The cast gives null both when the window is missing and when it is of another class. A
        // fatal failure here in SetUp keeps the test body from running, so the tests use hitlist_
        // without checking it again.
        hitlist_ = dynamic_cast<commands::HitlistWindow*>(window(QStringLiteral("frm_Hitlist")));
        ASSERT_NE(hitlist_, nullptr);
    }
    search::HitList& rows() { return hitlist_->hitList(); }
    // Moves the hit list to the first record `wanted` accepts.
    void goToRecord(const std::function<bool(std::int32_t)>& wanted) {
        // `wanted` gets the record's Connect number, the same number column() takes. AtEnd is
        // tested first, so the predicate isn't asked about a row past the end. Finding no match is
        // a failure.
        search::HitList::Step step = rows().first();
        while (step != search::HitList::Step::AtEnd && !wanted(rows().current())) {
            step = rows().next();
        }
        ASSERT_NE(step, search::HitList::Step::AtEnd);
        settle();
    }
    std::int32_t current() { return rows().current(); }
    // A column of a record, read afresh from the archive database.
    QString column(std::int32_t connect, const char* name) {
        // A new snapshot on each call shows what a dialog really wrote, whatever the hit list
        // still holds. Three results must stay apart: "(gone)" for no such row, "(null)" for a
        // field never filled, and an empty string for a memo that was emptied.
        dao::Recordset r = store_.ArchiveDatabase.OpenRecordset(
            "SELECT * FROM Search WHERE Connect = " + std::to_string(connect),
            dao::RecordsetType::Snapshot);
        if (r.Eof()) {
            return QStringLiteral("(gone)");
        }
        const dao::Variant v = r.Value(name);
        return v.isNull() ? QStringLiteral("(null)") : QString::fromLatin1(v.toText());
    }
    // Runs `inside` on the modal window that `open` brings up.
    template <class W>
    void withModal(const std::function<void()>& open, const std::function<void(W&)>& inside) {
        bool seen = false;
        // The timer has to be queued before open(), because open() doesn't return while the modal
        // window runs its own event loop; the timer fires inside that loop. For the same reason
        // `inside` must close the window, or the test would wait for ever.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
            // The assertion leaves just this lambda, so `seen` stays false and the check after
            // open() fails as well.
            ASSERT_NE(w, nullptr) << "no modal window came up";
            seen = true;
            inside(*w);
        });
        open();
        EXPECT_TRUE(seen);
    }
    QPushButton& button(QWidget& in, const QString& name) { return *find<QPushButton>(in, name); }

    commands::HitlistWindow* hitlist_ = nullptr;
};

// Takes record 2 through cancel, save, delete and a save that comes too late, checking after each
// both the Memo text and the mark in Note. Each step builds on the state the one before it left in
// the database.
TEST_F(ProgramMemoAndCaptureTest, TheMemoIsSavedOnlyWithSaveToTheRecordItWasOpenedFor) {
    goToRecord([](std::int32_t c) { return c == 2; });
    const QString note = column(2, "Note");
    // The second character of Note (index 1) is the memo mark: a blank without a memo, "M" with
    // one.
    ASSERT_EQ(note.mid(1, 1), " ");

    // Typed and cancelled: nothing is written.
    withModal<QDialog>([&] { menu(QStringLiteral("men_options_memo")); },
                       [&](QDialog& memo) {
                           auto* box = find<QPlainTextEdit>(memo, QStringLiteral("txt_memo"));
                           settle();
                           EXPECT_EQ(memo.focusWidget(), box);
                           QTest::keyClicks(box, QStringLiteral("not kept"));
                           // Command1(2) closes without saving, Command1(0) saves and Command1(3)
                           // deletes.
                           click(button(memo, QStringLiteral("Command1(2)")));
                       });
    EXPECT_EQ(column(2, "Note"), note);
    // Still null and not empty, so cancelling didn't even write a blank memo.
    EXPECT_EQ(column(2, "Memo"), "(null)");

    // Typed and saved, from the memo button of the main window.
    QString shot;
    withModal<QDialog>([&] { click(main().cmdMemo(0)); },
                       [&](QDialog& memo) {
                           EXPECT_EQ(memo.windowTitle(), "Memo");
                           auto* box = find<QPlainTextEdit>(memo, QStringLiteral("txt_memo"));
                           QTest::keyClicks(box, QStringLiteral("Called the customer."));
                           QTest::keyClick(box, Qt::Key_Return);
                           QTest::keyClicks(box, QStringLiteral("Paid on 3 March."));
                           EXPECT_EQ(clippedCaptions(memo), QStringList());
                           QDir().mkpath(TVX_BINARY_DIR "/screenshots/program");
                           shot = TVX_BINARY_DIR "/screenshots/program/memo.png";
                           memo.grab().save(shot);
                           click(button(memo, QStringLiteral("Command1(0)")));
                       });
    // The Return typed in the box is stored as "\r\n"; on reopening, the box gives the same break
    // back as "\n".
    EXPECT_EQ(column(2, "Memo"), "Called the customer.\r\nPaid on 3 March.");
    EXPECT_EQ(column(2, "Note").mid(1, 1), "M");
    EXPECT_EQ(rows().field("Note").toText().substr(1, 1), "M"); // the hit list shows it
    EXPECT_FALSE(services::programState().RecordWriteBusy);

    // Opened again: the memo is there; Delete asks, then empties it.
    const forms::MessageBoxHandler answering =
        forms::setMessageBoxHandler([this](const forms::MessageBoxRequest& r) {
            messages_ << r.prompt;
            // The low three bits of the style hold the button set, so the mask drops icon and
            // default-button flags: a Yes/No box with a question icon is 4 + 32 = 36, and 36 & 7
            // is 4 again. Such a box is answered Yes, others OK.
            return int((r.style & 7) == forms::vbYesNo ? forms::vbYes : forms::vbOK);
        });
    withModal<QDialog>(
        [&] { menu(QStringLiteral("men_options_memo")); },
        [&](QDialog& memo) {
            EXPECT_EQ(find<QPlainTextEdit>(memo, QStringLiteral("txt_memo"))->toPlainText(),
                      "Called the customer.\nPaid on 3 March.");
            click(button(memo, QStringLiteral("Command1(3)")));
        });
    // Puts back the handler that was in place before. It collects prompts in messages_ too, which
    // the write error below relies on.
    forms::setMessageBoxHandler(answering);
    EXPECT_TRUE(messages_.contains("Are you sure you want to delete?"));
    EXPECT_EQ(column(2, "Memo"), "");
    EXPECT_EQ(column(2, "Note").mid(1, 1), " ");

    // The record is deleted by another workstation while the memo is open:
    // Save writes nothing and says why.
    withModal<QDialog>([&] { menu(QStringLiteral("men_options_memo")); },
                       [&](QDialog& memo) {
                           // Deleting the row while the dialog is open means Save finds no record
                           // 2. The "(gone)" afterwards shows that Save didn't create it anew.
                           store_.ArchiveDatabase.Execute("DELETE FROM Search WHERE Connect = 2");
                           QTest::keyClicks(find<QPlainTextEdit>(memo, QStringLiteral("txt_memo")),
                                            QStringLiteral("late"));
                           click(button(memo, QStringLiteral("Command1(0)")));
                       });
    EXPECT_EQ(column(2, "Memo"), "(gone)");
    EXPECT_TRUE(messages_.filter("Write error").size() == 1) << messages_.join('|').toStdString();
    std::printf("screenshot: %s\n", shot.toLocal8Bit().constData());
}

TEST_F(ProgramMemoAndCaptureTest, AGuestAndAReadOnlyArchiveGetNoMemoWritten) {
    goToRecord([](std::int32_t c) { return c == 5; });
    services::ProgramState& s = services::programState();
    s.Settings.AutoDate = true;
    // A user who may write gets a dated line to write on, after the memo.
    withModal<QDialog>(
        [&] { menu(QStringLiteral("men_options_memo")); },
        [&](QDialog& memo) {
            const QString text =
                find<QPlainTextEdit>(memo, QStringLiteral("txt_memo"))->toPlainText();
            // The text must end in a line break after the user's name, so that typing starts on a
            // fresh line. The date itself isn't compared, as it changes with the day.
            EXPECT_TRUE(text.endsWith(" - " + s.UserName + "\n")) << text.toStdString();
            click(button(memo, QStringLiteral("Command1(2)")));
        });
    s.UserLevel = 60;
    withModal<QDialog>([&] { menu(QStringLiteral("men_options_memo")); },
                       [&](QDialog& memo) {
                           // AutoDate is still on here, so the missing " - " shows that the dated
                           // line depends on the user's level as well.
                           EXPECT_FALSE(find<QPlainTextEdit>(memo, QStringLiteral("txt_memo"))
                                            ->toPlainText()
                                            .contains(" - "));
                           EXPECT_FALSE(button(memo, QStringLiteral("Command1(0)")).isEnabled());
                           EXPECT_FALSE(button(memo, QStringLiteral("Command1(1)")).isEnabled());
                           EXPECT_FALSE(button(memo, QStringLiteral("Command1(3)")).isEnabled());
                           click(button(memo, QStringLiteral("Command1(2)")));
                       });
    // Back to a level that may write, so that the read-only archive is the one reason left for
    // refusing the save.
    services::programState().UserLevel = 70;
    store_.ReadOnlyArchive = true;
    const QString before = column(5, "Memo");
    withModal<QDialog>([&] { menu(QStringLiteral("men_options_memo")); },
                       [&](QDialog& memo) {
                           QTest::keyClicks(find<QPlainTextEdit>(memo, QStringLiteral("txt_memo")),
                                            QStringLiteral("read-only"));
                           click(button(memo, QStringLiteral("Command1(0)")));
                       });
    store_.ReadOnlyArchive = false;
    EXPECT_EQ(column(5, "Memo"), before);
    EXPECT_TRUE(messages_.contains("Media is write protected. Changes cannot be saved."))
        << messages_.join('|').toStdString();
}

TEST_F(ProgramMemoAndCaptureTest, AdditionalInformationShowsCopiesAndExportsTheCaptureData) {
    // Every third demo record (1, 4, 7 ...) came through the capture station.
    goToRecord([](std::int32_t c) { return c == 4; });
    const QString customer = column(4, "Field1");
    const QString file = QDir::tempPath() + "/capture.txt";
    QString shot;
    // Runs inside the capture dialog's own withModal, so two modal loops are nested and the file
    // dialog is the active one. `replace` matters only when `path` already exists; with `cancel`
    // set neither it nor `path` is used.
    auto exportTo = [&](QDialog& ascent, const QString& path, QMessageBox::StandardButton replace,
                        bool cancel) {
        withModal<QFileDialog>(
            [&] { click(button(ascent, QStringLiteral("cmdExport"))); },
            [&](QFileDialog& dialog) {
                EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
                if (cancel) {
                    dialog.reject();
                    return;
                }
                dialog.selectFile(path);
                if (QFile::exists(path)) {
                    // The dialog asks before it replaces the file.
                    QTimer::singleShot(0, [replace] {
                        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                        ASSERT_NE(box, nullptr) << "no question before replacing the file";
                        box->button(replace)->click();
                    });
                }
                // accept() is protected in QFileDialog but public in QDialog. The call is virtual,
                // so QFileDialog's own version still runs, with its question about replacing.
                static_cast<QDialog&>(dialog).accept(); // as its Save button
                // After "No" the file dialog stays open, and without this reject() its loop would
                // not end.
                if (dialog.isVisible()) {
                    dialog.reject(); // "No": the user gives up
                }
            });
    };
    auto fileText = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    };
    withModal<QDialog>(
        [&] { menu(QStringLiteral("men_edit_more_info")); },
        [&](QDialog& ascent) {
            EXPECT_EQ(ascent.windowTitle(), "Ascent Capture");
            auto* grid = find<QTableWidget>(ascent, QStringLiteral("tgrdMemo"));
            ASSERT_EQ(grid->rowCount(), 4);
            EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Indexfield");
            EXPECT_EQ(grid->item(0, 1)->text(), "Customer");
            EXPECT_EQ(grid->item(0, 2)->text(), customer); // the record's own
            EXPECT_EQ(clippedCaptions(ascent), QStringList());
            QDir().mkpath(TVX_BINARY_DIR "/screenshots/program");
            shot = TVX_BINARY_DIR "/screenshots/program/capture-export.png";
            ascent.grab().save(shot);
            // Unmarked: the date and the number.
            for (int row : {1, 2}) {
                const QRect cell = grid->visualItemRect(grid->item(row, 1));
                // visualItemRect gives viewport coordinates, hence the click on the viewport.
                // Clicking the name in column 1 clears the check box in column 0.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            }
            EXPECT_EQ(grid->item(1, 0)->checkState(), Qt::Unchecked);
            click(button(ascent, QStringLiteral("cmdClipboard")));
            EXPECT_EQ(QApplication::clipboard()->text(),
                      "Customer\t" + customer + "\r\nAmount\t" + grid->item(3, 2)->text() + "\r\n");

            exportTo(ascent, file, QMessageBox::Yes, false);
            const QStringList lines = fileText().split("\r\n");
            // Of 24 records every third was captured (1, 4 ... 22), which makes 8 lines. Each ends
            // in "\r\n", so the split yields one empty piece after the last: 9.
            EXPECT_EQ(lines.size(), 24 / 3 + 1); // one line per captured record
            EXPECT_TRUE(lines.contains(
                QStringLiteral("\"%1\",\"%2\"").arg(customer, grid->item(3, 2)->text())))
                << fileText().toStdString();
            const QString written = fileText();
            // Cancelled, or the question answered No: nothing is written.
            QFile::remove(file);
            exportTo(ascent, file, QMessageBox::Yes, true);
            EXPECT_FALSE(QFile::exists(file));
            QFile mine(file);
            ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
            mine.write("my own notes");
            // Closed before the export, so that the notes are on disk when the dialog looks for
            // the file.
            mine.close();
            exportTo(ascent, file, QMessageBox::No, false);
            EXPECT_EQ(fileText(), "my own notes");
            exportTo(ascent, file, QMessageBox::Yes, false);
            // Equal to the first export, so "Yes" replaced the notes and didn't append to them.
            EXPECT_EQ(fileText(), written);
            click(button(ascent, QStringLiteral("cmd_OK")));
        });
    EXPECT_EQ(window(QStringLiteral("frm_Ascent")), nullptr);

    // A record without capture data says so.
    goToRecord([](std::int32_t c) { return c % 3 != 1; });
    menu(QStringLiteral("men_edit_more_info"));
    EXPECT_TRUE(messages_.contains("No additional sense information"))
        << messages_.join('|').toStdString();
    std::printf("screenshot: %s\n", shot.toLocal8Bit().constData());
}

} // namespace
} // namespace tvx::test
