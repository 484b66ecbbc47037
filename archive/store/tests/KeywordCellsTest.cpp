// Keyword cells: whether an archive or library uses them, reading its
// keyword list, and the Cells text of a record.

#include "archive/store/KeywordCells.h"
#include "testsupport/StoreTest.h"

#include "archive/location/ArchiveFolder.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"

#include <QFile>

namespace tvx::test {
namespace {

using services::KeywordEntry;

// Checks keyword cells from the text form up to the store. The first tests work on keyword tables
// built in memory by table(), without an archive. The fixture's tests use a demo archive or
// library: Get_CellConfig decides from the INI and the files present whether cells are in use and
// puts the list's path into program state, then readKeywordList loads that list and may correct
// both. That order matters, since the reading starts from what the configuration left behind.
std::vector<KeywordEntry> table(std::initializer_list<std::pair<int, int>> positionAndTag) {
    // Entry 0 is an empty placeholder, so keywords count from 1, as they do in the lists the store
    // reads.
    std::vector<KeywordEntry> t(1);
    for (const auto& [position, tagged] : positionAndTag) {
        KeywordEntry e;
        e.Position = position;
        e.Tagged = tagged;
        t.push_back(e);
    }
    return t;
}

TEST(CellText, TaggedKeywordsInTableOrderAndBack) {
    EXPECT_EQ(archive::cellTextOf(table({{3, 1}, {17, 1}, {120, 1}})), "@3@17@120@");
    // The order is that of the table, not of the positions: 17 comes before 1, and the untagged 3
    // is left out.
    EXPECT_EQ(archive::cellTextOf(table({{3, 0}, {17, 1}, {1, 1}})), "@17@1@");
    // With nothing tagged the text is empty, not a lone "@".
    EXPECT_EQ(archive::cellTextOf(table({{3, 0}})), "");
    EXPECT_EQ(archive::taggedCount(table({{3, 1}, {4, 0}, {5, 1}})), 2);

    const struct {
        const char* cells;
        std::vector<std::int32_t> positions;
    } cases[] = {
        {"@5@12@", {5, 12}},
        {"", {}},
        {"@", {}},
        {"@7", {}},              // no closing "@": nothing after the last one
        {"@ 8@x@9@", {8, 0, 9}}, // what is no number reads as 0
        {"@99999@4@", {4}},      // beyond a 16-bit number: left out
    };
    for (const auto& c : cases) {
        EXPECT_EQ(archive::cellPositionsOf(QString::fromLatin1(c.cells)), c.positions) << c.cells;
    }
}

// SetUp only makes the archive and leaves opening to each test, because the library test opens
// something else. The INI path is therefore put together from the folder instead of being asked of
// the store.
class KeywordCellsTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        archive_ = makeArchive();
        ini_ = archive_.folder + "/QBXDATA.INI";
    }
    void setKeywordlist(const QString& value) {
        services::iniAccess().WriteValue(archive::kArchiveSettings, QStringLiteral("Keywordlist"),
                                         value, ini_);
    }

    demo::DemoResult archive_;
    QString ini_;
};

// The list with its tags: a list read again starts untagged; a list click
// tags what is selected within the list and counts as the list counted; the
// "none" entry clears every tag; nothing beyond the list is answered.
TEST(KeywordTagsTest, ClicksTagWithinTheListAndALoadStartsUntagged) {
    archive::KeywordTags tags;
    EXPECT_EQ(tags.count(), 0);
    EXPECT_EQ(tags.keyword(1), nullptr);
    tags.load(table({{7, 0}, {3, 0}, {12, 0}}));
    EXPECT_EQ(tags.count(), 3);
    // Entry 0 exists in the table but is not answered as a keyword; valid numbers here run from 1
    // to 3.
    EXPECT_EQ(tags.keyword(0), nullptr);
    EXPECT_EQ(tags.keyword(4), nullptr);
    ASSERT_NE(tags.keyword(2), nullptr);
    EXPECT_EQ(tags.keyword(2)->Position, 3);

    // A list of five entries (a stale one) over a table of three keywords.
    tags.tagSelection(5, 2, [](int entry) { return entry == 1 || entry == 3 || entry == 4; });
    EXPECT_EQ(tags.taggedCount(), 2);
    // Entries 1 and 3 tag the keywords at positions 7 and 12. Entry 4 is selected too, but the
    // table has no fourth keyword, so it is dropped.
    EXPECT_EQ(tags.taggedPositions(), (std::vector<std::int32_t>{7, 12}));
    EXPECT_FALSE(tags.tagged(2));
    EXPECT_FALSE(tags.tagged(4));

    tags.clearTags();
    EXPECT_EQ(tags.taggedCount(), 0);
    EXPECT_TRUE(tags.taggedPositions().empty());

    // Sets a tag first, so that the load that follows has something to clear.
    tags.tagSelection(4, 1, [](int entry) { return entry == 2; });
    tags.load(table({{5, 0}}));
    EXPECT_EQ(tags.taggedCount(), 0);
    EXPECT_EQ(tags.count(), 1);
    tags.load({}); // never without its empty entry 0
    EXPECT_EQ(tags.count(), 0);
    EXPECT_EQ(tags.entries().size(), 1u);
}

TEST_F(KeywordCellsTest, AnArchiveUsesCellsWhenItsListExistsAndSearchHasACellsColumn) {
    const QString own = archive_.folder + "/qbxdata.key";
    struct Case {
        const char* name;
        QString value;
        bool used;
        QString file; // KeywordListFile afterwards
    };
    // In the second case the configuration keeps the missing path as it stands; it is the folder's
    // own list that lets cells be used.
    const Case cases[] = {
        {"a bare name means the folder's own", "keys.key", true, own},
        {"a missing path while the own list exists", "/nowhere/list.key", true,
         "/nowhere/list.key"},
        {"no key: no cells", "", false, ""},
    };
    ASSERT_EQ(open(archive_.archivePath), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setKeywordlist(c.value);
        archive::Get_CellConfig(*store_);
        EXPECT_EQ(store_->cellsInUse(), c.used);
        EXPECT_EQ(services::programState().KeywordListFile, c.file);
    }
    // The reading falls back to the folder's own list.
    setKeywordlist("/nowhere/list.key");
    archive::Get_CellConfig(*store_);
    const archive::KeywordList list = archive::readKeywordList(*store_);
    EXPECT_TRUE(list.read);
    // The reading, not the configuration, replaces the missing path with the list it really used.
    EXPECT_EQ(services::programState().KeywordListFile, own);
    // Without the list nothing is used.
    ASSERT_TRUE(QFile::remove(own));
    // The INI still names the missing path and the folder's own list is now gone too, so there is
    // nothing left to fall back on.
    archive::Get_CellConfig(*store_);
    EXPECT_FALSE(store_->cellsInUse());
}

TEST_F(KeywordCellsTest, TheListComesInTextOrderWithVisibleKeywordsAndTheirPictures) {
    ASSERT_EQ(open(archive_.archivePath), 1);
    // One keyword made invisible.
    {
        // The block gives up this database handle before the store reads the same file.
        dao::Database keys = dao::Database::Open(std::filesystem::path(
            QFile::encodeName(archive_.folder + "/qbxdata.key").toStdString()));
        keys.Execute("UPDATE Keywords SET Visible = False WHERE Text = 'Order'");
        // Makes sure the keyword was there to hide; otherwise its absence from the list below
        // would prove nothing.
        ASSERT_EQ(keys.RecordsAffected(), 1);
    }
    archive::Get_CellConfig(*store_);
    ASSERT_TRUE(store_->cellsInUse());
    const archive::KeywordList list = archive::readKeywordList(*store_);
    ASSERT_TRUE(list.read);
    EXPECT_TRUE(list.notices.empty());
    ASSERT_EQ(list.entries.size(), 12u); // 11 visible and entry 0
    QStringList texts;
    // Starts at 1, as the empty text of entry 0 is no keyword and does not belong in the
    // comparison.
    for (std::size_t r = 1; r < list.entries.size(); ++r) {
        texts << list.entries[r].Text;
        EXPECT_EQ(list.entries[r].Tagged, 0);
    }
    QStringList sorted = texts;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(texts, sorted);
    EXPECT_FALSE(texts.contains("Order"));
    // "Delivery note" is the fifth keyword made, a picture of 64 rows of 10 bytes.
    const auto picture =
        std::find_if(list.entries.begin(), list.entries.end(),
                     [](const KeywordEntry& e) { return e.Text == "Delivery note"; });
    ASSERT_NE(picture, list.entries.end());
    EXPECT_EQ(picture->Type, 1);
    // The position stays the one the keyword was made with, although the list is sorted by text;
    // cell texts refer to positions, so sorting must not renumber them.
    EXPECT_EQ(picture->Position, 5);
    EXPECT_EQ(picture->GraphicBytes.size(), 640);
}

TEST_F(KeywordCellsTest, AnUnreadableListIsToldAndAnEmptyOneIsNot) {
    ASSERT_EQ(open(archive_.archivePath), 1);
    const QString own = archive_.folder + "/qbxdata.key";
    // Runs while the list is still intact, so cells are in use and the failed reading has
    // something to switch off.
    archive::Get_CellConfig(*store_);
    {
        // The block closes the file, which puts the text on disk before the list is read.
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("this is no database");
    }
    archive::KeywordList list = archive::readKeywordList(*store_);
    EXPECT_FALSE(list.read);
    EXPECT_FALSE(store_->cellsInUse());
    EXPECT_EQ(noticesWith(list.notices, 264), 1);

    // QFile::copy does not overwrite, so the damaged list has to go before the empty one can take
    // its place.
    QFile::remove(own);
    demo::DemoOptions o = smallOptions();
    o.name = "OTHER";
    const demo::DemoResult other = makeArchive(o);
    {
        // The second archive supplies a real keyword database, here emptied of its rows; the block
        // ends its use before the file is copied.
        dao::Database keys = dao::Database::Open(
            std::filesystem::path(QFile::encodeName(other.folder + "/qbxdata.key").toStdString()));
        keys.Execute("DELETE FROM Keywords");
    }
    ASSERT_TRUE(QFile::copy(other.folder + "/qbxdata.key", own));
    archive::Get_CellConfig(*store_);
    ASSERT_TRUE(store_->cellsInUse());
    list = archive::readKeywordList(*store_);
    // An empty list gives the same result as an unreadable one, read false and cells off; only the
    // notices tell them apart.
    EXPECT_FALSE(list.read);
    EXPECT_FALSE(store_->cellsInUse());
    EXPECT_TRUE(list.notices.empty());
}

TEST_F(KeywordCellsTest, ALibrarySaysByItsPropertiesWhetherItUsesCellsAndRanges) {
    demo::DemoOptions o = smallOptions();
    o.name = "LIBDEMO";
    o.library = true;
    const demo::DemoResult made = makeArchive(o);
    services::programState().LibraryMode = true;
    ASSERT_EQ(open(made.libraryPath), 1);
    archive::Get_CellConfig(*store_);
    EXPECT_TRUE(store_->cellsInUse());
    EXPECT_TRUE(services::programState().LibraryRangeSearch);
    // The list comes from the library's own folder, named after the library path with ".QBL"
    // added, not from the demo archive made in SetUp.
    EXPECT_EQ(services::programState().KeywordListFile, made.libraryPath + ".QBL/qbxdata.key");
    // The mode was set in program state, not in the store, so it is put back here by hand.
    services::programState().LibraryMode = false;
}

} // namespace
} // namespace tvx::test
