// The personal hit list: made on first use in its folder, records copied
// into it with their pages, where they came from and when, each page
// file a copy of its own whose index record names its new record.

#include "archive/records/PersonalList.h"
#include "testsupport/StoreTest.h"

#include "archive/location/PagePaths.h"
#include "pages/PageIndexRecord.h"

#include <QFile>
#include <QFileInfo>

namespace tvx::test {
namespace {

// Two archives are in play: a demo archive as the source, and the personal list, whose path is
// worked out here but which is not made until a test opens it. Results are compared by reading
// both database files directly.
class PersonalListTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        demo::DemoOptions o = smallOptions();
        o.records = 6;
        archive_ = makeArchive(o);
        ASSERT_EQ(open(archive_.archivePath), 1);
        personal_ = archive::personalListArchive(folder() + QStringLiteral("/Personal"),
                                                 QStringLiteral("Guest"));
    }
    QString sourceDb() const { return archive_.folder + QStringLiteral("/QBXDATA.mdb"); }
    // personal_ is the path without its ending; the folder with the database and page files adds
    // .QBX to it.
    QString personalDb() const { return personal_ + QStringLiteral(".QBX/QBXDATA.mdb"); }

    demo::DemoResult archive_;
    QString personal_;
};

TEST_F(PersonalListTest, RecordsComeWithTheirPagesAndWhereTheyCameFrom) {
    // The list does not exist yet, so this call has to create it; the next line checks for its
    // database.
    EXPECT_TRUE(archive::openPersonalList(*store_, personal_).empty());
    ASSERT_TRUE(QFileInfo::exists(personalDb()));
    const QStringList connects =
        sqlite(sourceDb(), QStringLiteral("SELECT Connect FROM Search ORDER BY Connect LIMIT 2"))
            .split(u'\n');
    const archive::PersonalListAdd added =
        archive::addToPersonalList(*store_, personal_, {connects[0].toInt(), connects[1].toInt()},
                                   QStringLiteral("DEMO"), QStringLiteral("Guest"));
    EXPECT_EQ(added.added, 2);
    EXPECT_TRUE(added.notices.empty()) << textsOf(added.notices).join("|").toStdString();

    // Fields and page count must equal the source, while folder and user are the two texts passed
    // in and ReadRec starts at 0. Sorting both sides by Connect also checks that the copies keep
    // the order of the request.
    EXPECT_EQ(sqlite(personalDb(), QStringLiteral("SELECT Field1, Pages, FromFolder, FromUser, "
                                                  "ReadRec FROM Search ORDER BY Connect")),
              sqlite(sourceDb(), QStringLiteral("SELECT Field1, Pages, 'DEMO', 'Guest', 0 FROM "
                                                "Search ORDER BY Connect LIMIT 2")));
    // Only a lower limit is tested, and one record above it is enough.
    EXPECT_NE(sqlite(personalDb(), QStringLiteral("SELECT count(*) FROM Search WHERE SendDate > "
                                                  "40000")),
              "0");
    // Each page: a copy of the original file, its index record on the new record.
    const QStringList pages = sqlite(personalDb(), QStringLiteral("SELECT Connect, Number, "
                                                                  "ImageFile FROM Images ORDER BY "
                                                                  "Connect, Number"))
                                  .split(u'\n');
    // One line per page row, so the number of lines must equal the page rows of both source
    // records.
    EXPECT_EQ(pages.size(),
              sqlite(sourceDb(), QStringLiteral("SELECT count(*) FROM Images WHERE Connect IN "
                                                "(%1, %2)")
                                     .arg(connects[0], connects[1]))
                  .toInt());
    for (const QString& line : pages) {
        // The parts are Connect, page number and file number of the copy.
        const QStringList p = line.split(u'|');
        pages::ImageIndexData r;
        ASSERT_EQ(pages::readPageIndex(
                      archive::Get_ImagePath(personal_ + QStringLiteral(".QBX"), p[2].toInt()), r),
                  1)
            << line.toStdString();
        // These three values are compared with the new rows. A file copied without rewriting its
        // index record could still name the source record and file.
        EXPECT_EQ(r.Connect, p[0].toInt());
        EXPECT_EQ(r.Number, p[1].toInt());
        EXPECT_EQ(r.ImageFile, p[2].toInt());
    }
    // The originals are untouched.
    EXPECT_EQ(sqlite(sourceDb(), QStringLiteral("SELECT count(*) FROM Search")), "6");
}

} // namespace
} // namespace tvx::test
