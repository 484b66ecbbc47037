// Saving an edited record: the Search row, the index records and keyword
// cells of its page files, the used size and the change marker; refusals
// that write nothing, and page files that cannot be rewritten.

#include "archive/records/EditRecord.h"
#include "testsupport/StoreTest.h"
#include "testsupport/StoreTweaks.h"

#include "archive/location/PagePaths.h"
#include "archive/store/KeywordCells.h"
#include "archive/store/SharedArchive.h"
#include "pages/PageIndexRecord.h"
#include "services/state/ProgramState.h"

#include "platform/fileshare/SharedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace tvx::test {
namespace {

// Saves edited records and compares what the Search row, the page files and the marker files hold
// before and after. SetUp picks the record with the most pages, signs in as a user who may edit,
// opens the archive and loads its configuration, cells and keyword list, in that order. Tests tag
// entries in the shared keywords_, and save() passes them with five field texts to
// Save_EditedRecord. Rows are read back by separate queries on the database file, and pages
// directly from their files. Tests that change the row from outside close the store first, then
// open it and load the configuration again.
class EditRecordTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        demo::DemoOptions o = smallOptions();
        o.maxPages = 4;
        // The 45 keywords come back as 46 list entries, because tagging by count starts at entry
        // 1. That is enough to tag 41, one more than a save accepts.
        o.keywordCount = 45;
        archive_ = makeArchive(o);
        db_ = archive_.folder + "/QBXDATA.mdb";
        // Most pages first, the lowest Connect on a tie. At least two pages are needed, since one
        // test blocks the second page file while the first is written.
        const QStringList best =
            q("SELECT Connect, Pages FROM Search ORDER BY Pages DESC, Connect LIMIT 1").split('|');
        connect_ = best.at(0).toInt();
        pages_ = best.at(1).toInt();
        ASSERT_GE(pages_, 2);
        services::programState().UserLevel = 80;
        services::programState().UserName = QStringLiteral("Editor");
        ASSERT_EQ(open(archive_.archivePath), 1);
        store_->Get_ArchivConfig();
        archive::Get_CellConfig(*store_);
        ASSERT_TRUE(store_->cellsInUse());
        const archive::KeywordList list = archive::readKeywordList(*store_);
        ASSERT_TRUE(list.read);
        keywords_ = list.entries;
        ASSERT_EQ(keywords_.size(), 46u);
        // Small retry settings, so a save that meets a page file held elsewhere gives up soon.
        tvx::test::StoreTweaks::setWriteRetry(*store_, {3, 0.01});
    }
    QString q(const QString& sql) const { return sqlite(db_, sql); }
    // A Null comes back as empty text, the same as an empty value; where the difference matters
    // the tests query with quote() instead.
    QString column(const char* name) const {
        return q(QStringLiteral("SELECT %1 FROM Search WHERE Connect = %2")
                     .arg(QLatin1String(name))
                     .arg(connect_));
    }
    // Paths come in page order, so index p belongs to page p + 1. They are taken from the Images
    // rows and not from the Pages count, which one test damages on purpose.
    QStringList pagePaths() const {
        QStringList paths;
        for (const QString& f :
             q(QStringLiteral("SELECT ImageFile FROM Images WHERE Connect = %1 ORDER BY Number")
                   .arg(connect_))
                 .split('\n')) {
            paths << archive::Get_ImagePath(archive_.folder, f.toInt());
        }
        return paths;
    }
    pages::ImageIndexData pageRecord(const QString& path) const {
        pages::ImageIndexData r;
        // EXPECT is used because an ASSERT cannot stand in a function that returns a value; after
        // a failed read the caller goes on with whatever r holds.
        EXPECT_EQ(pages::readPageIndex(path, r), 1) << path.toStdString();
        return r;
    }
    QString marker() const { return QDir(archive_.folder).entryList({"*.ver"}).join(","); }
    // The save markers in the archive folder.
    QStringList saveMarkers() const { return QDir(archive_.folder).entryList({"*.save"}); }
    std::int64_t pageBytes() const {
        std::int64_t total = 0;
        for (const QString& p : pagePaths()) {
            total += QFileInfo(p).size();
        }
        return total;
    }
    // Tags the keywords at these table entries, and no other.
    void tag(std::initializer_list<int> entries) {
        for (services::KeywordEntry& e : keywords_) {
            e.Tagged = 0;
        }
        for (int r : entries) {
            keywords_.at(static_cast<std::size_t>(r)).Tagged = 1;
        }
    }
    // Entry 0 is passed over: a count of 3 tags entries 1, 2 and 3 and clears the later ones, and
    // 0 clears them from entry 1 on.
    void tagFirst(int count) {
        for (std::size_t r = 1; r < keywords_.size(); ++r) {
            keywords_[r].Tagged = static_cast<int>(r) <= count ? 1 : 0;
        }
    }
    archive::EditedRecord edit(std::array<QString, 5> fields) const {
        archive::EditedRecord r;
        r.connect = connect_;
        r.fields = std::move(fields);
        // Only a pointer is handed over, so the record sees tags set after this call, and
        // keywords_ must outlive it.
        r.keywords = &keywords_;
        return r;
    }
    archive::EditOutcome save(std::array<QString, 5> fields) {
        return archive::Save_EditedRecord(*store_, edit(std::move(fields)));
    }
    std::array<QString, 5> fieldsNow() const {
        std::array<QString, 5> f;
        for (int i = 0; i < 5; ++i) {
            f[static_cast<std::size_t>(i)] =
                q(QStringLiteral("SELECT Field%1 FROM Search WHERE Connect = %2")
                      .arg(i + 1)
                      .arg(connect_));
        }
        return f;
    }

    demo::DemoResult archive_;
    QString db_;
    int connect_ = 0;
    int pages_ = 0;
    std::vector<services::KeywordEntry> keywords_;
};

TEST_F(EditRecordTest, TheRowThenEveryPageFileTakeTheValuesTheStampsAndTheKeywords) {
    const QString scanned = column("ScanDateTime");
    const QString user = column("UserName");
    const QString markerBefore = marker();
    const std::int64_t usedBefore = store_->size().Get_ArchivUsedsize();
    const std::int64_t bytesBefore = pageBytes();
    std::vector<pages::ImageIndexData> before;
    for (const QString& p : pagePaths()) {
        before.push_back(pageRecord(p));
    }
    // Keywords in table order (by text), whatever order they were tagged in.
    tag({7, 2, 30});
    // The cell text lists each keyword's Position, not its index in the table, between @ signs:
    // positions 5, 9 and 12 would give @5@9@12@.
    const QString cells = QStringLiteral("@%1@%2@%3@")
                              .arg(keywords_[2].Position)
                              .arg(keywords_[7].Position)
                              .arg(keywords_[30].Position);
    auto f = fieldsNow();
    f[0] = QStringLiteral("  Nordwind Handel   ");
    f[3] = QStringLiteral("Legal");
    const archive::EditOutcome out = save(f);
    ASSERT_EQ(out.status, archive::EditStatus::Saved)
        << textsOf(out.notices).join('|').toStdString();
    EXPECT_TRUE(out.notices.empty());

    // Trailing blanks go, leading ones stay; the stamps follow.
    EXPECT_EQ(q(QStringLiteral("SELECT '[' || Field1 || ']' FROM Search WHERE Connect = %1")
                    .arg(connect_)),
              "[  Nordwind Handel]");
    EXPECT_EQ(column("Field4"), "Legal");
    EXPECT_EQ(column("Changer"), "Editor");
    EXPECT_EQ(column("Changes"), "1");
    EXPECT_GT(column("LastChangeDateTime").toDouble(), scanned.toDouble());
    EXPECT_EQ(column("ScanDateTime"), scanned);
    EXPECT_EQ(column("UserName"), user);
    EXPECT_EQ(column("Cells"), cells);
    // cells is optional; the question mark stands in for a missing value and matches no cell text,
    // so an absent result fails here.
    EXPECT_EQ(out.cells.value_or("?"), cells);

    const QStringList paths = pagePaths();
    ASSERT_EQ(paths.size(), pages_);
    for (int p = 0; p < paths.size(); ++p) {
        const pages::ImageIndexData r = pageRecord(paths[p]);
        EXPECT_EQ(r.field(0), "  Nordwind Handel");
        EXPECT_EQ(r.field(3), "Legal");
        EXPECT_EQ(r.Connect, connect_);
        EXPECT_EQ(r.Number, p + 1);
        // The scan stamps stay as they were in each page file; only the change stamps below move.
        EXPECT_EQ(r.ScanDay, before[static_cast<std::size_t>(p)].ScanDay);
        EXPECT_EQ(r.user(), before[static_cast<std::size_t>(p)].user());
        EXPECT_EQ(r.changer(), "Editor");
        // A page file counts on from its own earlier number, while the row's count is checked on
        // its own above; the two need not be equal.
        EXPECT_EQ(r.Changes, before[static_cast<std::size_t>(p)].Changes + 1);
        EXPECT_EQ(QString::fromStdString(pages::readPageCells(paths[p])), cells);
    }
    // The used size moves by exactly what the page files grew by.
    EXPECT_EQ(out.sizeChange, pageBytes() - bytesBefore);
    EXPECT_EQ(store_->size().Get_ArchivUsedsize(), usedBefore + out.sizeChange);
    EXPECT_NE(marker(), markerBefore);
    EXPECT_TRUE(saveMarkers().isEmpty()) << saveMarkers().join(' ').toStdString();

    // Each save counts once more, in the row and in every page file.
    ASSERT_TRUE(save(f).saved());
    EXPECT_EQ(column("Changes"), "2");
    EXPECT_EQ(pageRecord(paths[0]).Changes, before[0].Changes + 2);
}

TEST_F(EditRecordTest, KeywordCountsAndSettingsDecideTheCellText) {
    struct Case {
        const char* name;
        int tagged;
        bool hideCells;
        bool expectNotice;
        bool cellsChange;
    };
    // The cases run on one record and build on each other. The first stores forty keywords, the
    // next two must leave exactly those in place, and the last needs them there to have something
    // to clear.
    const Case cases[] = {
        {"forty are kept", 40, false, false, true},
        {"forty-one are refused, the rest is saved", 41, false, true, false},
        {"hidden cells leave the keywords alone", 3, true, false, false},
        {"none clears them, in the row and the page files", 0, false, false, true},
    };
    int changes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services::programState().Settings.HideCells = c.hideCells;
        // Has to be read before the save, as it is the expected text wherever the keywords must
        // stay as they are.
        const QString cellsBefore = column("Cells");
        tagFirst(c.tagged);
        const QString expected = c.cellsChange ? archive::cellTextOf(keywords_) : cellsBefore;
        auto f = fieldsNow();
        // Gives each case its own amount, 1040.00, 1041.00, 1003.00 and 1000.00, so the checks on
        // Field5 prove that this very save reached the row and the pages even when its keywords
        // were refused.
        f[4] = QString::number(1000 + c.tagged) + QStringLiteral(".00");
        const archive::EditOutcome out = save(f);
        EXPECT_EQ(out.status, archive::EditStatus::Saved);
        EXPECT_EQ(noticesWith(out.notices, 12950), c.expectNotice ? 1 : 0);
        EXPECT_EQ(column("Cells"), expected);
        EXPECT_EQ(column("Field5"), f[4]);
        // Runs from 1 to 4: a save whose keywords were refused or left alone still counts as a
        // change.
        EXPECT_EQ(column("Changes"), QString::number(++changes));
        for (const QString& p : pagePaths()) {
            EXPECT_EQ(QString::fromStdString(pages::readPageCells(p)), expected);
            EXPECT_EQ(pageRecord(p).field(4), f[4]);
        }
        // The expected text comes from cellTextOf itself, so the number of positions in it is
        // checked separately.
        if (c.tagged == 40) {
            EXPECT_EQ(archive::cellPositionsOf(expected).size(), 40u);
        }
    }
    // The setting lives in the program state and not in the fixture, so it is put back by hand.
    services::programState().Settings.HideCells = false;
}

TEST_F(EditRecordTest, ANullChangeCountStaysNull) {
    store_->Close_DB(); // the row is changed from outside meanwhile
    QProcess p;
    p.start(
        "sqlite3",
        {db_, QStringLiteral("UPDATE Search SET Changes = NULL WHERE Connect = %1").arg(connect_)});
    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_EQ(open(archive_.archivePath), 1);
    // A reopened store gets its configuration loaded again, as in SetUp, before anything is saved.
    store_->Get_ArchivConfig();
    ASSERT_TRUE(save(fieldsNow()).saved());
    EXPECT_EQ(column("Changes"), "");
    // Shows that the stamps were written, so the empty count above is a Null that was kept and not
    // a save that did nothing.
    EXPECT_EQ(column("Changer"), "Editor");
}

// A record whose Pages is damaged still has its page files follow the
// row: the page rows say which they are, not the stored count.
TEST_F(EditRecordTest, EveryPageRowsFileFollowsWhateverPagesSays) {
    // The record has at least two pages, so 1 is too low; the others are missing, zero, far too
    // high and negative. Each round damages the same record anew and expects the same set of page
    // files to be rewritten.
    for (const char* damaged : {"NULL", "1", "0", "30000", "-5"}) {
        store_->Close_DB();
        QProcess p;
        p.start("sqlite3", {db_, QStringLiteral("UPDATE Search SET Pages = %1 WHERE Connect = %2")
                                     .arg(QLatin1String(damaged))
                                     .arg(connect_)});
        ASSERT_TRUE(p.waitForFinished(20000));
        ASSERT_EQ(open(archive_.archivePath), 1);
        store_->Get_ArchivConfig();
        auto f = fieldsNow();
        // The text differs in each round, so a page file left over from the round before cannot
        // pass the check.
        f[0] = QStringLiteral("Pages ") + QLatin1String(damaged);
        const archive::EditOutcome out = save(f);
        ASSERT_EQ(out.status, archive::EditStatus::Saved)
            << damaged << " " << textsOf(out.notices).join('|').toStdString();
        // The outcome reports the number of page rows found, not the damaged count in the Search
        // row.
        EXPECT_EQ(out.pages, pages_) << damaged;
        const QStringList paths = pagePaths();
        ASSERT_EQ(paths.size(), pages_);
        for (int n = 0; n < paths.size(); ++n) {
            const pages::ImageIndexData r = pageRecord(paths[n]);
            EXPECT_EQ(r.field(0), f[0]) << damaged << " page " << n + 1;
            EXPECT_EQ(r.Number, n + 1);
        }
    }
}

// A field the user did not change keeps exactly what its column holds, a
// Null and a value longer than the field included, whatever text the edit
// row shows for it; the page files take the value as stored.
TEST_F(EditRecordTest, UntouchedFieldsKeepTheirColumnsExactly) {
    store_->Close_DB();
    QProcess p;
    p.start("sqlite3",
            {db_, QStringLiteral("UPDATE Search SET Field2 = NULL, Field3 = 'R-1234567890123', "
                                 "Field5 = '13851.10' WHERE Connect = %1")
                      .arg(connect_)});
    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_EQ(open(archive_.archivePath), 1);
    store_->Get_ArchivConfig();
    // quote() writes a Null as NULL and text in quotation marks, so a Null turned into empty text,
    // or a changed blank, would show up in the comparison.
    const QString before =
        q(QStringLiteral("SELECT quote(Field2), quote(Field3), quote(Field4), quote(Field5) "
                         "FROM Search WHERE Connect = %1")
              .arg(connect_));
    // The texts for fields 2 to 5 differ from the columns on purpose: a blank mask for the Null, a
    // shortened number, another word and a padded amount. If one of them were written, the
    // comparison with the stored row would fail.
    archive::EditedRecord r = edit({QStringLiteral("Only this"), QStringLiteral("  .  .    "),
                                    QStringLiteral("R-12345678"), QStringLiteral("shown"),
                                    QStringLiteral("    13851.10")});
    // Only the first field counts as changed; for the other four the text above is to be ignored.
    r.untouched = {false, true, true, true, true};
    const archive::EditOutcome out = archive::Save_EditedRecord(*store_, r);
    ASSERT_EQ(out.status, archive::EditStatus::Saved)
        << textsOf(out.notices).join('|').toStdString();
    EXPECT_EQ(column("Field1"), "Only this");
    EXPECT_EQ(q(QStringLiteral("SELECT quote(Field2), quote(Field3), quote(Field4), "
                               "quote(Field5) FROM Search WHERE Connect = %1")
                    .arg(connect_)),
              before);
    // The outcome reports what the column holds, without the padding of the shown text, and a Null
    // as empty text.
    EXPECT_EQ(out.fields[4], "13851.10");
    EXPECT_EQ(out.fields[1], "");
    for (const QString& path : pagePaths()) {
        const pages::ImageIndexData page = pageRecord(path);
        EXPECT_EQ(page.field(0), "Only this");
        EXPECT_EQ(page.field(4), "13851.10");
        // The page gets all 15 characters of the stored value, not the 10 that the edit row
        // showed.
        EXPECT_EQ(page.field(2), "R-1234567890123");
    }
}

TEST_F(EditRecordTest, NothingIsWrittenWhereTheSaveIsRefused) {
    // Each says why in a text of the table, or as the program's numbered
    // error with the field it concerns.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::array<QString, 5> fields;
        int textNumber;  // 0: an error ...
        int errorNumber; // ... of this number
        int field;       // naming this field, or -1
    };
    auto valid = fieldsNow();
    // Trailing blanks are dropped on saving, so a field of nothing but blanks counts as empty.
    auto empty = valid;
    empty[0] = QStringLiteral("   ");
    auto tooLong = valid;
    tooLong[3] = QString(21, u'x');
    // The first three cases use valid fields, so only the arranged condition can cause the
    // refusal; the last two arrange nothing and differ from valid fields in a single value.
    const Case cases[] = {
        {"a read-only archive", [&] { tvx::test::StoreTweaks::setReadOnly(*store_, true); }, valid,
         12953, 0, -1},
        {"a guest", [] { services::programState().UserLevel = 60; }, valid, 0, 70, -1},
        {"a library", [] { services::programState().LibraryMode = true; }, valid, 0, 70, -1},
        {"a required field left empty", [] {}, empty, 0, 3314, 0},
        {"a value longer than its field", [] {}, tooLong, 0, 3163, 3},
    };
    // Takes every column, so a stamp or change count written by a refused save would be noticed as
    // well.
    const QString rowBefore =
        q(QStringLiteral("SELECT * FROM Search WHERE Connect = %1").arg(connect_));
    const std::int64_t bytesBefore = pageBytes();
    const QString markerBefore = marker();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        tagFirst(2);
        auto f = c.fields;
        // Each case also carries a new amount and two tagged keywords, so a save that is not
        // refused would leave a visible change behind.
        f[4] = QStringLiteral("99.99");
        const archive::EditOutcome out = save(f);
        // The conditions are put back right after the save and before the first ASSERT, so a
        // failing case cannot leave them set, and the next one starts from an editable archive.
        tvx::test::StoreTweaks::setReadOnly(*store_, false);
        services::programState().UserLevel = 80;
        services::programState().LibraryMode = false;
        EXPECT_EQ(out.status, archive::EditStatus::Refused);
        ASSERT_EQ(out.notices.size(), 1u);
        const QString& text = out.notices[0].text;
        if (c.textNumber != 0) {
            EXPECT_EQ(noticesWith(out.notices, c.textNumber), 1);
        } else {
            // An error notice begins with its number, such as Error (3314): for the required
            // field; the wording after it is not checked here.
            EXPECT_TRUE(text.startsWith(QStringLiteral("Error (%1): ").arg(c.errorNumber)))
                << text.toStdString();
        }
        // The notice has to contain the field's configured name, so index 3 stands for the name
        // given to the fourth field. Cases with -1 concern no single field.
        if (c.field >= 0) {
            EXPECT_TRUE(text.contains(store_->config().fields.at(c.field).name))
                << text.toStdString();
        }
        EXPECT_EQ(q(QStringLiteral("SELECT * FROM Search WHERE Connect = %1").arg(connect_)),
                  rowBefore);
        EXPECT_EQ(pageBytes(), bytesBefore);
        EXPECT_EQ(marker(), markerBefore);
    }
}

TEST_F(EditRecordTest, APageFileThatCannotBeRewrittenIsNamedAndTheNextSaveMendsIt) {
    const QStringList paths = pagePaths();
    const std::int64_t usedBefore = store_->size().Get_ArchivUsedsize();
    auto f = fieldsNow();
    f[3] = QStringLiteral("Quality");
    tag({5});
    // Declared outside the block so that it can be checked after the block's end has released the
    // held file; the second save depends on that release.
    archive::EditOutcome out;
    {
        // Another workstation holds the second page file open.
        auto held = fileshare::SharedFile::open(
            std::filesystem::path(QFile::encodeName(paths[1]).toStdString()),
            fileshare::Access::Read, fileshare::Share::DenyWrite,
            fileshare::Disposition::OpenExisting);
        ASSERT_TRUE(held.has_value());
        out = save(f);
    }
    // The row is committed by now and only a page file is behind, so this is neither a refusal nor
    // a failure.
    EXPECT_EQ(out.status, archive::EditStatus::PagesPending);
    EXPECT_EQ(out.unwrittenPages, QStringList{paths[1]});
    ASSERT_EQ(out.notices.size(), 1u);
    EXPECT_TRUE(out.notices[0].text.startsWith(" 12859")); // "Error writing to disk."
    EXPECT_TRUE(out.notices[0].text.contains(paths[1]));
    // The row is saved, the other page files too; the held one kept its data.
    EXPECT_EQ(column("Field4"), "Quality");
    EXPECT_EQ(pageRecord(paths[0]).field(3), "Quality");
    EXPECT_NE(pageRecord(paths[1]).field(3), "Quality");
    // Until then the record's save is unfinished, for the clearing up after
    // an unclean end too.
    EXPECT_EQ(saveMarkers(), QStringList{QStringLiteral("%1.save").arg(connect_)});

    // The same values are saved a second time. The row already has them, so what this save has to
    // bring about is the second page file and the end of the pending state.
    const archive::EditOutcome again = save(f);
    EXPECT_EQ(again.status, archive::EditStatus::Saved);
    EXPECT_TRUE(saveMarkers().isEmpty());
    EXPECT_EQ(pageRecord(paths[1]).field(3), "Quality");
    EXPECT_EQ(QString::fromStdString(pages::readPageCells(paths[1])),
              archive::cellTextOf(keywords_));
    // The used size still equals what the page files hold.
    EXPECT_EQ(store_->size().Get_ArchivUsedsize(), usedBefore + out.sizeChange + again.sizeChange);
}

TEST_F(EditRecordTest, ARecordGoneMeanwhileFailsWithoutWriting) {
    archive::EditedRecord r = edit(fieldsNow());
    // A Connect that no record of this small archive has stands for a record deleted while it was
    // being edited.
    r.connect = 999999;
    const std::int64_t bytesBefore = pageBytes();
    const archive::EditOutcome out = archive::Save_EditedRecord(*store_, r);
    EXPECT_EQ(out.status, archive::EditStatus::Failed);
    EXPECT_EQ(noticesWith(out.notices, 92), 1);
    EXPECT_EQ(pageBytes(), bytesBefore);
    // A save that finds no row must not leave a marker either, or the next opening would have
    // something to finish for a record that does not exist.
    EXPECT_TRUE(saveMarkers().isEmpty());
}

// An editor killed after its row committed, before it rewrote a page file,
// on a record stored from the post-index row: its page files hold the
// post-index row's values, as such pages do until their record is saved.
// The record was saved, so the next opening after the unclean end writes
// the row's fields and keywords into every page, with the stamp of the
// save, and the record's save is finished.
TEST_F(EditRecordTest, AnEditorKilledBeforeItsPagesHasThemFinishedByTheNextOpening) {
    const QStringList paths = pagePaths();
    std::vector<pages::ImageIndexData> before;
    for (const QString& path : paths) {
        pages::ImageIndexData r = pageRecord(path);
        // The page is given the import tag, other field text and another cell text, so that each
        // of the three can be seen to change when the save is finished. before keeps these altered
        // records as the base for the later counts.
        r.setIdentification(pages::programIdentification(pages::kImportTag));
        r.setField(0, QStringLiteral("Post-index value"));
        ASSERT_EQ(pages::writePageIndex(path, r), 1);
        ASSERT_EQ(pages::writePageCells(path, "@1@"), 1);
        before.push_back(r);
    }
    tag({4, 9});
    // Worked out before the fork, which copies keywords_ with its tags, so the child saves the
    // same keywords that are expected here.
    const std::string cells = archive::cellTextOf(keywords_).toStdString();
    auto f = fieldsNow();
    // Letters outside ASCII and an ampersand check that the text survives the way through the row
    // into the page files during recovery.
    f[0] = QStringLiteral("Gr\u00fcnwald & S\u00f6hne");
    f[2] = QStringLiteral("Saved");
    // Closed before the fork, because an open SQLite connection must not be carried into a child
    // process; the child opens a store of its own.
    store_->Close_DB();

    // The editor is a workstation of its own; the used size, which the page
    // files are rewritten under, is held elsewhere, so it stops after the
    // commit and is killed there.
    int toParent[2];
    // The two pipes fix the order: the child reports r once its store is open, the parent then
    // takes the used-size lock, and only its g lets the child save. The lock therefore cannot get
    // in the way of the child's opening.
    int toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t editor = fork();
    if (editor == 0) {
        archive::ArchiveStore own;
        char go = 0;
        if (own.Open_DB().result != 1 || ::write(toParent[1], "r", 1) != 1 ||
            ::read(toChild[0], &go, 1) != 1) {
            _exit(2);
        }
        own.Get_ArchivConfig();
        archive::Get_CellConfig(own);
        archive::EditedRecord r = edit(f);
        archive::Save_EditedRecord(own, r);
        // _exit ends the child without the test program's own cleanup, which belongs to the
        // parent.
        _exit(0);
    }
    ASSERT_GT(editor, 0);
    char ready = 0;
    ASSERT_EQ(::read(toParent[0], &ready, 1), 1);
    {
        // While this lock is held the child can commit the row but not go on to the page files. It
        // is released at the end of the block, when the child is already dead.
        archive::UsedSizeLock held(archive_.folder + "/");
        ASSERT_TRUE(held.held());
        ASSERT_EQ(::write(toChild[1], "g", 1), 1);
        bool committed = false;
        // Looks every 25 ms for at most 400 rounds, which is 10 seconds of waiting plus the time
        // of the queries. Field3 shows the new value to this separate query only after the child's
        // commit.
        for (int i = 0; i < 400 && !committed; ++i) {
            committed = column("Field3") == "Saved";
            if (!committed) {
                QThread::msleep(25);
            }
        }
        // The child is killed and reaped before the ASSERT below, so no process is left behind
        // even when the commit was not seen.
        kill(editor, SIGKILL);
        waitpid(editor, nullptr, 0);
        ASSERT_TRUE(committed);
    }
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) {
        ::close(fd);
    }
    // Killed between the row and the first page file.
    EXPECT_EQ(column("Cells").toStdString(), cells);
    EXPECT_EQ(pageRecord(paths[0]).field(0).toStdString(), "Post-index value");
    // The leftover marker names the record whose save is unfinished.
    EXPECT_EQ(saveMarkers(), QStringList{QStringLiteral("%1.save").arg(connect_)});

    // No save is called from here on; opening the archive alone has to bring the page files up to
    // the row.
    ASSERT_EQ(open(archive_.archivePath), 1);
    for (int p = 0; p < paths.size(); ++p) {
        SCOPED_TRACE(paths[p].toStdString());
        const pages::ImageIndexData r = pageRecord(paths[p]);
        EXPECT_EQ(r.field(0).toStdString(), f[0].toStdString());
        EXPECT_EQ(r.field(2).toStdString(), "Saved");
        EXPECT_EQ(pages::readPageCells(paths[p]), cells);
        EXPECT_TRUE(r.identification().endsWith(pages::kImageTag.trimmed()));
        EXPECT_EQ(r.changer(), "Editor");
        // Exactly one more than before, so finishing the save counts it once and not a second time
        // for the recovery.
        EXPECT_EQ(r.Changes, before[static_cast<std::size_t>(p)].Changes + 1);
        EXPECT_EQ(r.ChangeDay, pages::todayDayNumber());
        EXPECT_EQ(r.ScanDay, before[static_cast<std::size_t>(p)].ScanDay);
        EXPECT_EQ(r.Connect, connect_);
        EXPECT_EQ(r.Number, p + 1);
    }
    EXPECT_TRUE(saveMarkers().isEmpty());
}

} // namespace
} // namespace tvx::test
