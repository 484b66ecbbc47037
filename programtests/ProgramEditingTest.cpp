// Editing a record as a user does in the program: the edit row shows the
// record found, two fields are changed and keywords tagged in the cell
// pane, Enter through to the last field saves the record and shows the
// next one. The Search row, the index record and keyword cells of every
// page file (read through the imaging library), the used size and the
// change marker follow; a value the mask refuses, too many keywords, a
// read-only archive and a page file another workstation holds do not
// write what they must not.

#include "testsupport/ProgramWindowTest.h"

#include "archive/location/PagePaths.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/SharedArchive.h"
#include "pages/PageIndexRecord.h"
#include "services/state/ProgramState.h"
#include "services/text/AnsiText.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/main/frm_Main.h"

#include "imaging/include/KVView.h"

#include "controls/button/KVButton.h"
#include "controls/label/KVLabel.h"
#include "controls/maskedtext/KVMaskedText.h"
#include "controls/panels/KVContainer.h"
#include "platform/dao/Database.h"
#include "platform/fileshare/SharedFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <map>
#include <set>

namespace tvx::test {
namespace {

class ProgramEditingTest : public ProgramWindowTest {
  protected:
    // Starts the program for a user who may edit, opens a demo archive with
    // 45 keywords, lists every record and shows the first with `pages` pages.
    void openAndFind(int pages, bool readOnly = false, bool keywordList = false) {
        startProgram();
        services::programState().UserLevel = 80;
        services::programState().Settings.ClearKeywords = true;
        services::programState().Settings.Cells5x5 = keywordList;
        demo::DemoOptions o = demoOptions();
        o.keywordCount = 45;
        archive_ = makeDemoArchive(o);
        if (readOnly) {
            // An archive on a medium written once: its page files come with
            // a cluster file, and nothing in it may change.
            QFile cluster(archive_.folder + QStringLiteral("/CLUSTER.CDX"));
            ASSERT_TRUE(cluster.open(QIODevice::WriteOnly));
        }
        if (beforeOpen_) {
            dao::Database db = dao::Database::Open(
                (archive_.folder + QStringLiteral("/QBXDATA.mdb")).toStdString());
            beforeOpen_(db);
        }
        ASSERT_TRUE(openArchive(o.longName)) << messages_.join(u'|').toStdString();
        archive_window_ = dynamic_cast<windows::frm_Archiv*>(window("frm_Archiv"));
        ASSERT_NE(archive_window_, nullptr);
        click(*find<QPushButton>(*window("frm_Search"), QStringLiteral("OK_CMD")));
        for (int i = 0; i < 30 && archive_window_->m_ImageCount() < pages; ++i) {
            menu(QStringLiteral("men_display_next_record"));
        }
        ASSERT_GE(archive_window_->m_ImageCount(), pages);
        connect_ = archive_window_->m_AktConnect();
    }
    kvcontrols::KVMaskedText& field(int i) {
        return *find<kvcontrols::KVMaskedText>(*archive_window_,
                                               QStringLiteral("txtEdit_%1").arg(i));
    }
    void chooseEditRow() {
        click(*find<kvcontrols::KVButton>(*archive_window_, QStringLiteral("cmdCommand1_2")));
        ASSERT_FALSE(archive_window_->KVContainer2(2).isHidden());
    }
    // Types over the whole text of an edit field, which has the focus.
    void typeInto(int i, const QString& text) {
        ASSERT_EQ(QApplication::focusWidget(), field(i).innerTextBox()) << "field " << i;
        field(i).setSelStart(0);
        field(i).setSelLength(static_cast<int>(field(i).text().size()));
        QTest::keyClicks(field(i).innerTextBox(), text);
        settle();
    }
    void enter() { keyToFocus(Qt::Key_Return); }
    // One row of the archive's database, its columns joined by "|".
    QString row(const QString& sql) {
        dao::Recordset r =
            store_.ArchiveDatabase.OpenRecordset(sql.toStdString(), dao::RecordsetType::Snapshot);
        QStringList one;
        if (!r.Eof()) {
            for (int c = 0; c < r.FieldCount(); ++c) {
                const dao::Variant v = r.Fields(c).Value();
                one << (v.isNull() ? QStringLiteral("(null)") : services::fromAnsi(v.toText()));
            }
        }
        return one.join(u'|');
    }
    QString column(const char* name) {
        return row(QStringLiteral("SELECT %1 FROM Search WHERE Connect = %2")
                       .arg(QLatin1String(name))
                       .arg(connect_));
    }
    QStringList pagePaths() {
        QStringList paths;
        dao::Recordset r = store_.ArchiveDatabase.OpenRecordset(
            "SELECT ImageFile FROM Images WHERE Connect = " + std::to_string(connect_) +
                " ORDER BY Number",
            dao::RecordsetType::Snapshot);
        for (; !r.Eof(); r.MoveNext()) {
            paths << archive::Get_ImagePath(archive_.folder, r.Value("ImageFile").toLong());
        }
        return paths;
    }
    pages::ImageIndexData indexOf(const QString& path) {
        pages::ImageIndexData r;
        EXPECT_EQ(pages::readPageIndex(path, r), 1) << path.toStdString();
        return r;
    }
    QString marker() const { return QDir(archive_.folder).entryList({"*.ver"}).join(','); }
    QByteArray filesOf(const QStringList& paths) {
        QByteArray all;
        for (const QString& p : paths) {
            QFile f(p);
            if (f.open(QIODevice::ReadOnly)) {
                all += f.readAll();
            }
        }
        return all;
    }
    QListWidget& cellList() { return *find<QListWidget>(*archive_window_, "lst_Cells"); }

    windows::frm_Archiv* archive_window_ = nullptr;
    std::int32_t connect_ = 0;
    // Changes the archive's database before the program opens it.
    std::function<void(dao::Database&)> beforeOpen_;
};

TEST_F(ProgramEditingTest, EnterThroughTheEditRowSavesTheRecordItsPagesAndMovesOn) {
    openAndFind(2);
    const QString changesBefore = column("Changes");
    const double changedBefore = column("LastChangeDateTime").toDouble();
    const QString markerBefore = marker();
    chooseEditRow();
    // The edit row shows the record; its first field has the focus, its
    // text selected, and the keyword cells stand beside the rows.
    EXPECT_EQ(field(0).text().trimmed(), column("Field1"));
    EXPECT_EQ(field(0).selLength(), field(0).text().size());
    auto* pane = find<QWidget>(*archive_window_, "panShowCells");
    ASSERT_TRUE(pane->isVisible());
    auto* stat = find<kvcontrols::KVLabel>(*archive_window_, "lblCells");
    EXPECT_TRUE(stat->caption().endsWith("/45")) << stat->caption().toStdString();

    // Two fields changed, a keyword tagged with a click on its cell.
    typeInto(0, "Nordwind Handel");
    enter();
    enter();
    enter();
    typeInto(3, "Legal");
    auto* bar = find<QScrollBar>(*archive_window_, "vscr_cells");
    bar->setValue(3);
    settle();
    auto* cell = find<kvcontrols::KVLabel>(*archive_window_, "panCells_1");
    click(*cell); // keyword 4 of the list
    const services::KeywordEntry tagged = services::programState().KeywordTable.at(4);
    EXPECT_EQ(tagged.Tagged, 1);
    EXPECT_EQ(cell->backColor(), 0x0000FFu); // red while tagged
    EXPECT_EQ(stat->caption(), "Marked 1/45");
    const QString editShot = screenshot("edit-row");
    enter();
    const QString cellsShot = screenshot("keyword-cells");
    enter(); // the last field: saved, and the next record shown

    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
    EXPECT_EQ(column("Field1"), "Nordwind Handel");
    EXPECT_EQ(column("Field4"), "Legal");
    EXPECT_EQ(column("Changer"), services::programState().UserName);
    EXPECT_EQ(column("Changes"), QString::number(changesBefore.toInt() + 1));
    EXPECT_GT(column("LastChangeDateTime").toDouble(), changedBefore);
    const QString cells = QStringLiteral("@%1@").arg(tagged.Position);
    EXPECT_EQ(column("Cells"), cells);
    const QStringList paths = pagePaths();
    ASSERT_GE(paths.size(), 2);
    for (int p = 0; p < paths.size(); ++p) {
        const pages::ImageIndexData r = indexOf(paths[p]);
        EXPECT_EQ(r.field(0), "Nordwind Handel");
        EXPECT_EQ(r.field(3), "Legal");
        EXPECT_EQ(r.Connect, connect_);
        EXPECT_EQ(r.Number, p + 1);
        EXPECT_EQ(r.changer(), services::programState().UserName);
        EXPECT_EQ(QString::fromStdString(pages::readPageCells(paths[p])), cells);
    }
    // The used size is what the page files hold; the marker has a new name.
    EXPECT_EQ(store_.Size.Get_ArchivUsedsize(), archive::pageFileBytes(archive_.folder + '/'));
    EXPECT_NE(marker(), markerBefore);
    // The next record is shown, the first field's text selected again.
    EXPECT_NE(archive_window_->m_AktConnect(), connect_);
    EXPECT_EQ(field(0).selLength(), field(0).text().size());
    // The search row shows the saved values (it shows the record now shown).
    std::printf("screenshots: %s %s\n", editShot.toLocal8Bit().constData(),
                cellsShot.toLocal8Bit().constData());
}

TEST_F(ProgramEditingTest, AValueTheMaskRefusesStaysInItsFieldAndNothingIsSaved) {
    openAndFind(1);
    const QString before =
        row(QStringLiteral("SELECT * FROM Search WHERE Connect = %1").arg(connect_));
    chooseEditRow();
    enter();
    // Letters do not go into the date's digit places; a date that does not
    // exist is refused at Enter, and the focus stays on the field.
    const QString date = field(1).text();
    QTest::keyClicks(field(1).innerTextBox(), "ab");
    settle();
    EXPECT_EQ(field(1).text(), date);
    typeInto(1, "31022023");
    EXPECT_EQ(field(1).text(), "31.02.2023");
    enter();
    EXPECT_EQ(QApplication::focusWidget(), field(1).innerTextBox());
    // The menu's record command saves first: refused, it stays on the record.
    menu(QStringLiteral("men_display_next_record"));
    EXPECT_EQ(archive_window_->m_AktConnect(), connect_);
    EXPECT_EQ(QApplication::focusWidget(), field(1).innerTextBox());
    EXPECT_EQ(row(QStringLiteral("SELECT * FROM Search WHERE Connect = %1").arg(connect_)), before);
    // The date the mask shows, whatever the locale: saved as typed.
    typeInto(1, "28022023");
    enter();
    enter();
    enter();
    enter();
    EXPECT_EQ(column("Field2"), "28.02.2023");
}

// Typing into the first field only changes the first field: the amount,
// shorter than, as long as and longer than its mask #########.##, shows as
// the mask forms it and is written back exactly as it was read, in the row
// and in every page file; so are the date and the invoice number. Records
// in a row, each saved with Enter through its fields, until each amount
// kind was saved.
TEST_F(ProgramEditingTest, FieldsTheUserDidNotChangeAreWrittenBackAsTheyWereRead) {
    const std::map<QString, QString> shownFor = {
        {QStringLiteral("123456789.12"), QStringLiteral("123456789.12")},
        // laid on position by position: the 0 meets the mask's point
        {QStringLiteral("12345678901.50"), QStringLiteral("123456789.1.")},
    };
    // Every record's amount as long as the mask or longer, by its Connect;
    // a third keeps its shorter demo amount.
    beforeOpen_ = [](dao::Database& db) {
        db.Execute("UPDATE Search SET Field5 = '123456789.12' WHERE Connect Mod 3 = 1");
        db.Execute("UPDATE Search SET Field5 = '12345678901.50' WHERE Connect Mod 3 = 2");
    };
    openAndFind(1);
    chooseEditRow();
    std::set<int> kinds;
    for (int record = 0; record < 12 && kinds.size() < 3; ++record) {
        connect_ = archive_window_->m_AktConnect();
        const QString amount = column("Field5");
        kinds.insert(connect_ % 3);
        const auto known = shownFor.find(amount);
        const QString shown =
            known != shownFor.end() ? known->second : amount.rightJustified(12, u' ');
        EXPECT_EQ(field(4).text(), shown) << amount.toStdString();
        const QString before = row(
            QStringLiteral("SELECT Field2, Field3, Field4, Field5 FROM Search WHERE Connect = %1")
                .arg(connect_));
        field(0).innerTextBox()->setFocus();
        settle();
        const QString customer = QStringLiteral("Nur der Kunde %1").arg(record);
        typeInto(0, customer);
        for (int i = 0; i < 5; ++i) {
            enter();
        }
        EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
        EXPECT_EQ(column("Field1"), customer);
        EXPECT_EQ(row(QStringLiteral(
                          "SELECT Field2, Field3, Field4, Field5 FROM Search WHERE Connect = %1")
                          .arg(connect_)),
                  before);
        for (const QString& path : pagePaths()) {
            EXPECT_EQ(indexOf(path).field(4), amount) << path.toStdString();
        }
        // The next record is shown.
        ASSERT_NE(archive_window_->m_AktConnect(), connect_);
    }
    EXPECT_EQ(kinds.size(), 3u);
}

TEST_F(ProgramEditingTest, FortyKeywordsAreKeptFortyOneAreToldAndTheRecordKeepsItsOwn) {
    openAndFind(1, false, true); // the keyword list in place of the cells
    chooseEditRow();
    QListWidget& list = cellList();
    ASSERT_TRUE(list.isVisible());
    ASSERT_EQ(list.count(), 46);
    auto tagFirst = [&](int n) {
        list.item(0)->setSelected(false);
        list.item(0)->setSelected(true); // every keyword untagged
        list.item(0)->setSelected(false);
        for (int r = 1; r <= n; ++r) {
            list.item(r)->setSelected(true);
        }
        settle();
        EXPECT_EQ(services::programState().TaggedCount, n);
    };
    auto enterThrough = [&] {
        for (int i = 0; i < 5; ++i) {
            enter();
        }
    };
    tagFirst(40);
    const std::int32_t first = connect_;
    enterThrough();
    connect_ = first;
    const QString forty = column("Cells");
    EXPECT_EQ(forty.count(u'@'), 41);
    for (const QString& p : pagePaths()) {
        EXPECT_EQ(QString::fromStdString(pages::readPageCells(p)), forty);
    }
    EXPECT_TRUE(messages_.isEmpty());

    // The next record: 41 keywords are told once; the fields are saved, the
    // record and its page files keep the keywords they had.
    connect_ = archive_window_->m_AktConnect();
    const QString own = column("Cells");
    const QString changes = column("Changes");
    tagFirst(41);
    typeInto(0, "Eleven Forty-One");
    enterThrough();
    EXPECT_EQ(messages_, QStringList{"You cannot choose more than 40 keywords for indexing!"});
    EXPECT_EQ(column("Cells"), own);
    EXPECT_EQ(column("Field1"), "Eleven Forty-One");
    EXPECT_EQ(column("Changes"), QString::number(changes.toInt() + 1));
    for (const QString& p : pagePaths()) {
        EXPECT_EQ(QString::fromStdString(pages::readPageCells(p)), own);
    }
}

TEST_F(ProgramEditingTest, AReadOnlyArchiveIsNotWritten) {
    openAndFind(1, true);
    ASSERT_TRUE(store_.ReadOnlyArchive);
    const QString before =
        row(QStringLiteral("SELECT * FROM Search WHERE Connect = %1").arg(connect_));
    const QByteArray files = filesOf(pagePaths());
    const QString markerBefore = marker();
    chooseEditRow();
    typeInto(0, "Not To Be Written");
    for (int i = 0; i < 5; ++i) {
        enter();
    }
    EXPECT_EQ(messages_, QStringList{"Media is write protected. Changes cannot be saved."});
    EXPECT_EQ(archive_window_->m_AktConnect(), connect_); // stays on the record
    EXPECT_EQ(row(QStringLiteral("SELECT * FROM Search WHERE Connect = %1").arg(connect_)), before);
    EXPECT_EQ(filesOf(pagePaths()), files);
    EXPECT_EQ(marker(), markerBefore);
}

TEST_F(ProgramEditingTest, APageFileAnotherHoldsIsNamedAndASecondSaveWritesIt) {
    openAndFind(2);
    const QStringList paths = pagePaths();
    chooseEditRow();
    enter();
    enter();
    enter();
    typeInto(3, "Quality");
    {
        auto held = fileshare::SharedFile::open(
            std::filesystem::path(QFile::encodeName(paths[1]).toStdString()),
            fileshare::Access::Read, fileshare::Share::DenyWrite,
            fileshare::Disposition::OpenExisting);
        ASSERT_TRUE(held.has_value());
        enter();
        enter();
    }
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].contains(paths[1])) << messages_[0].toStdString();
    EXPECT_EQ(column("Field4"), "Quality"); // the row is saved
    EXPECT_EQ(indexOf(paths[0]).field(3), "Quality");
    EXPECT_NE(indexOf(paths[1]).field(3), "Quality");
    EXPECT_EQ(archive_window_->m_AktConnect(), connect_); // and the record stays
    ASSERT_EQ(QApplication::focusWidget(), field(4).innerTextBox())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("none"));
    enter(); // the last field again
    EXPECT_EQ(indexOf(paths[1]).field(3), "Quality");
    EXPECT_NE(archive_window_->m_AktConnect(), connect_);
    EXPECT_EQ(store_.Size.Get_ArchivUsedsize(), archive::pageFileBytes(archive_.folder + '/'));
}

TEST_F(ProgramEditingTest, TheCellPaneKeepsTheTagsOfItsListAndShowsTheRecordsKeywords) {
    openAndFind(1);
    chooseEditRow();
    QListWidget& list = cellList();
    auto* stat = find<kvcontrols::KVLabel>(*archive_window_, "lblCells");
    auto* bar = find<QScrollBar>(*archive_window_, "vscr_cells");
    const services::ProgramState& s = services::programState();
    ASSERT_EQ(list.count(), 46);
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 41); // 45 keywords, five shown at a time

    // The record's keywords are selected, by their numbers ("@5@12@": the
    // keywords numbered 5 and 12, wherever the list has them).
    QStringList expected;
    const QStringList numbers = column("Cells").split(u'@', Qt::SkipEmptyParts);
    for (int r = 1; r < list.count(); ++r) {
        if (numbers.contains(QString::number(list.item(r)->data(Qt::UserRole).toInt()))) {
            expected << list.item(r)->text();
        }
    }
    QStringList selected;
    for (QListWidgetItem* item : list.selectedItems()) {
        if (item != list.item(0)) {
            selected << item->text();
        }
    }
    selected.sort();
    expected.sort();
    EXPECT_EQ(selected, expected) << column("Cells").toStdString();
    EXPECT_EQ(s.TaggedCount, expected.size());

    // Three keywords tagged, then "none": only "none" stays selected.
    list.item(0)->setSelected(true);
    list.item(0)->setSelected(false);
    for (int r : {2, 3, 4}) {
        list.item(r)->setSelected(true);
    }
    settle();
    EXPECT_EQ(s.TaggedCount, 3);
    EXPECT_EQ(stat->caption(), "Marked 3/45");
    EXPECT_EQ(stat->backColor(), 0x0000FFu);
    list.item(0)->setSelected(true);
    settle();
    EXPECT_EQ(list.selectedItems().size(), 1);
    EXPECT_TRUE(list.item(0)->isSelected());
    EXPECT_EQ(s.TaggedCount, 0);
    EXPECT_EQ(stat->caption(), "Marked 0/45");
    EXPECT_EQ(stat->backColor(), 0xC0C0C0u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(find<kvcontrols::KVLabel>(*archive_window_, QStringLiteral("panCells_%1").arg(k))
                      ->backColor(),
                  0xC0C0C0u);
    }

    // A click on a cell makes its keyword the only one; a click on the
    // tagged cell untags it.
    bar->setValue(1);
    auto* second = find<kvcontrols::KVLabel>(*archive_window_, "panCells_1");
    auto* third = find<kvcontrols::KVLabel>(*archive_window_, "panCells_2");
    click(*second);
    click(*third);
    EXPECT_EQ(s.TaggedCount, 1);
    EXPECT_EQ(s.KeywordTable.at(3).Tagged, 1);
    EXPECT_EQ(s.KeywordTable.at(2).Tagged, 0);
    click(*third);
    EXPECT_EQ(s.TaggedCount, 0);
    EXPECT_EQ(third->backColor(), 0xC0C0C0u);

    // With "Clear Keywords" off the record's keywords carry over to the
    // next one when the edit row moves on.
    services::programState().Settings.ClearKeywords = false;
    click(*second);
    for (int i = 0; i < 5; ++i) {
        enter();
    }
    EXPECT_NE(archive_window_->m_AktConnect(), connect_);
    EXPECT_TRUE(list.item(2)->isSelected());
    EXPECT_EQ(s.KeywordTable.at(2).Tagged, 1);
}

TEST_F(ProgramEditingTest, EnterInTheScanRowChecksTheFieldAndMovesOnToTheFirstButton) {
    openAndFind(1);
    // A user who may scan works in the scan row.
    click(*find<kvcontrols::KVButton>(*archive_window_, QStringLiteral("cmdCommand1_0")));
    auto scan = [&](int i) -> kvcontrols::KVMaskedText& {
        return *find<kvcontrols::KVMaskedText>(*archive_window_,
                                               QStringLiteral("txtScan_%1").arg(i));
    };
    scan(0).innerTextBox()->setFocus();
    settle();
    scan(0).setText(QString());
    enter(); // the customer must be given: the field keeps the focus
    EXPECT_EQ(QApplication::focusWidget(), scan(0).innerTextBox());
    QTest::keyClicks(scan(0).innerTextBox(), "Alpen Druck");
    enter();
    EXPECT_EQ(QApplication::focusWidget(), scan(1).innerTextBox());
    EXPECT_EQ(scan(1).selLength(), scan(1).text().size()); // its text selected
    QTest::keyClicks(scan(1).innerTextBox(), "01022024");  // the date is required too
    for (int i = 1; i < 4; ++i) {
        enter();
    }
    EXPECT_EQ(QApplication::focusWidget(), scan(4).innerTextBox());
    enter(); // the last field: on to the row's first button
    EXPECT_EQ(QApplication::focusWidget(),
              find<kvcontrols::KVButton>(*archive_window_, QStringLiteral("cmdScan_0")));
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join('|').toStdString();
}

TEST_F(ProgramEditingTest, AnEditFieldBringsBackThePageViewKeptForIt) {
    openAndFind(1);
    services::programState().Settings.SaveImagearea = true;
    // Field 1 keeps the whole page turned a quarter; field 2 a view with no
    // size, which restores nothing.
    auto field = [](int n) { return QStringLiteral("%1").arg(n, 6); };
    archive_window_->viewSettings().EditImageAreas[1] =
        field(0) + field(0) + field(300) + field(400) + field(90) + field(-2);
    archive_window_->viewSettings().EditImageAreas[2] =
        field(0) + field(0) + field(0) + field(0) + field(180) + field(-2);
    chooseEditRow();
    KVView& viewer = *find<KVView>(*window("frm_Image"), QStringLiteral("KVView1"));
    ASSERT_GT(viewer.hBmp(), 0);
    enter(); // to field 1
    EXPECT_EQ(archive_window_->EditPos(), 1);
    EXPECT_EQ(viewer.Orientation(), 90);
    EXPECT_EQ(viewer.FitImage(), -2);
    EXPECT_TRUE(services::programState().Settings.SaveImagearea);
    enter(); // to field 2: nothing restored
    EXPECT_EQ(viewer.Orientation(), 90);
    EXPECT_NE(viewer.AutoPaint(), 0); // painting is on again
}

} // namespace
} // namespace tvx::test
