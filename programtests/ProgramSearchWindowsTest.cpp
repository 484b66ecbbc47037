// The extended and the full-text search windows in the whole program: each
// opened from the Search menu, filled with keys, its search run with a
// click or Enter, and the hit list compared with what the archive holds
// (counted by hand with the sqlite3 client, hidden records left out as a
// guest never sees them; the client compares texts with its own NOCASE).

#include "testsupport/ProgramWindowTest.h"

#include "archive/store/ArchiveStore.h"
#include "controls/label/KVLabel.h"
#include "search/PhoneticKey.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/hitlist/HitListView.h"
#include "windows/hitlist/frm_Hitlist.h"
#include "windows/main/frm_Main.h"

#include "imaging/include/KVFPic.h"
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "platform/vbrt/OleDate.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace tvx::test {
namespace {

const QString kVisible = QStringLiteral("(substr(Note,1,1) <> 'X' OR Note IS NULL)");

class ProgramSearchWindowsTest : public ProgramWindowTest {
  protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        // Dates are typed day first, as the German locale writes them.
        savedLocale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override {
        QLocale::setDefault(savedLocale_);
        ProgramWindowTest::TearDown();
    }
    QString sql(const QString& query) const {
        QProcess p;
        p.start(
            QStringLiteral("sqlite3"),
            {QStringLiteral("-readonly"), archive_.folder + QStringLiteral("/QBXDATA.mdb"), query});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    windows::frm_Hitlist& hitlist() {
        auto* h = dynamic_cast<windows::frm_Hitlist*>(window(QStringLiteral("frm_Hitlist")));
        EXPECT_NE(h, nullptr);
        return *h;
    }
    // The rows of the hit list as its status line counts them.
    int listed() {
        settle();
        static const QRegularExpression of(QStringLiteral(" of (\\d+)"));
        const QRegularExpressionMatch m = of.match(hitlist().lbl_data().caption());
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    void type(QLineEdit& box, const QString& text) {
        box.setFocus();
        box.selectAll();
        QTest::keyClicks(&box, text);
        settle();
    }
    // A click on a check box's square.
    void tick(QCheckBox& box) { click(box, Qt::LeftButton, QPoint(8, box.height() / 2)); }
    // A top-level dialog as it is drawn, beside the main window's shots.
    QString shot(QWidget& dialog, const QString& name) {
        const QString folder = QStringLiteral(TVX_BINARY_DIR "/screenshots/program");
        QDir().mkpath(folder);
        const QString file = folder + u'/' + name + QStringLiteral(".png");
        settle();
        EXPECT_TRUE(dialog.grab().save(file)) << file.toStdString();
        return file;
    }
    QWidget* extendedSearch() {
        if (QWidget* open = window(QStringLiteral("frm_ExtSearch")); open && open->isVisible()) {
            click(*find<QWidget>(*open, QStringLiteral("cmd_Close")));
        }
        menu(QStringLiteral("men_search_extended_index"));
        QWidget* ext = window(QStringLiteral("frm_ExtSearch"));
        EXPECT_NE(ext, nullptr);
        EXPECT_TRUE(ext != nullptr && ext->isVisible());
        if (ext != nullptr) {
            click(*find<QWidget>(*ext, QStringLiteral("cmdClearFields")));
        }
        return ext;
    }

    // The window that shows a search's result has the keyboard focus: the
    // keys of the main window's menus work at once (F9 the next record).
    void expectTheResultHasTheFocus() {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no widget has the keyboard focus";
        EXPECT_EQ(QApplication::activeWindow(), static_cast<QWidget*>(&main()));
        EXPECT_TRUE(hitlist().isAncestorOf(focus) ||
                    window(QStringLiteral("frm_Image"))->isAncestorOf(focus))
            << focus->objectName().toStdString();
        const std::int32_t shown = shownRecord();
        keyToFocus(Qt::Key_F9);
        EXPECT_NE(shownRecord(), shown);
    }

    QLocale savedLocale_;
};

TEST_F(ProgramSearchWindowsTest, ExtendedSearchesByDatesUsersPagesAndKeywords) {
    startProgram();
    openDemoArchive();
    // Ctrl+W from a field of the index search window brings it up.
    QWidget* search = window(QStringLiteral("frm_Search"));
    ASSERT_NE(search, nullptr);
    find<QLineEdit>(*search, QStringLiteral("feldsuch0"))->setFocus();
    keyToFocus(Qt::Key_W, Qt::ControlModifier);
    ASSERT_NE(window(QStringLiteral("frm_ExtSearch")), nullptr);
    EXPECT_TRUE(window(QStringLiteral("frm_ExtSearch"))->isVisible());
    EXPECT_TRUE(search->isVisible()); // and closes no window
    QWidget* ext = extendedSearch();
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(clippedCaptions(*ext), QStringList());
    // The field rows follow the archive's fields.
    EXPECT_EQ(find<kvcontrols::KVLabel>(*ext, QStringLiteral("lblFieldname0"))->caption(),
              services::iniAccess().ReadText(QStringLiteral("Archive Settings"),
                                             QStringLiteral("Name Field0"), QString(),
                                             store_.m_IniFile));

    // Scan dates: a range of days, the last one whole.
    const int first =
        sql(QStringLiteral("SELECT min(CAST(ScanDateTime AS INTEGER)) FROM Search")).toInt();
    const QDate from = vbrt::FromOleDate(first).date();
    const QDate to = from.addDays(900);
    type(*find<QLineEdit>(*ext, QStringLiteral("txt_ScanDat0")),
         from.toString(QStringLiteral("dd.MM.yyyy")));
    type(*find<QLineEdit>(*ext, QStringLiteral("txt_ScanDat1")),
         to.toString(QStringLiteral("dd.MM.yyyy")));
    shot(*ext, QStringLiteral("extended-search"));
    click(*find<QPushButton>(*ext, QStringLiteral("cmd_Search")));
    EXPECT_FALSE(ext->isVisible());
    expectTheResultHasTheFocus();
    const int byDate = sql(QStringLiteral("SELECT count(*) FROM Search WHERE ScanDateTime >= %1 "
                                          "AND ScanDateTime < %2 AND ")
                               .arg(first)
                               .arg(first + 901) +
                           kVisible)
                           .toInt();
    ASSERT_GT(byDate, 0);
    EXPECT_EQ(listed(), byDate);
    // "View extended hitlist" shows who scanned and changed, and when.
    for (std::int16_t c = 12; c <= 15; ++c) {
        EXPECT_TRUE(hitlist().grid(0).ColumnVisible(c)) << c;
    }
    screenshot(QStringLiteral("extended-search-hits"));

    // Users: the demo's scanning user, letter case aside; nobody else.
    ext = extendedSearch();
    type(*find<QLineEdit>(*ext, QStringLiteral("txt_ScanUser")), QStringLiteral("demo"));
    key(*find<QLineEdit>(*ext, QStringLiteral("txt_ScanUser")), Qt::Key_Return);
    EXPECT_EQ(listed(),
              sql(QStringLiteral("SELECT count(*) FROM Search WHERE ") + kVisible).toInt());
    ext = extendedSearch();
    type(*find<QLineEdit>(*ext, QStringLiteral("txt_ScanUser")), QStringLiteral("Nobody"));
    messages_.clear();
    click(*find<QPushButton>(*ext, QStringLiteral("cmd_Search")));
    EXPECT_EQ(messages_, QStringList{QStringLiteral("No matches found.")});

    // Page counts: a range, and a range the wrong way round refused.
    ext = extendedSearch();
    type(*find<QLineEdit>(*ext, QStringLiteral("txt_Pages0")), QStringLiteral("2"));
    type(*find<QLineEdit>(*ext, QStringLiteral("txt_Pages1")), QStringLiteral("3"));
    click(*find<QPushButton>(*ext, QStringLiteral("cmd_Search")));
    EXPECT_EQ(listed(),
              sql(QStringLiteral("SELECT count(*) FROM Search WHERE Pages BETWEEN 2 AND 3 AND ") +
                  kVisible)
                  .toInt());
    ext = extendedSearch();
    type(*find<QLineEdit>(*ext, QStringLiteral("txt_Pages0")), QStringLiteral("5"));
    type(*find<QLineEdit>(*ext, QStringLiteral("txt_Pages1")), QStringLiteral("3"));
    messages_.clear();
    click(*find<QPushButton>(*ext, QStringLiteral("cmd_Search")));
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Input invalid.")});
    EXPECT_TRUE(ext->isVisible());
    EXPECT_EQ(ext->focusWidget(), find<QLineEdit>(*ext, QStringLiteral("txt_Pages0")));

    // Keywords: the tags of the keyword panes narrow the search when asked
    // to. The archive window's cell pane is not built yet: its tags are set
    // here as the pane sets them.
    services::ProgramState& s = services::programState();
    store_.CellsInUse = true;
    const int keyword = sql(QStringLiteral("SELECT substr(Cells, 2, instr(substr(Cells, 2), '@') - "
                                           "1) FROM Search WHERE Cells LIKE '@%' LIMIT 1"))
                            .toInt();
    ASSERT_GT(keyword, 0);
    ext = extendedSearch();
    s.KeywordTable.resize(2);
    s.KeywordTable[1].Position = keyword;
    s.KeywordTable[1].Tagged = 1;
    s.KeywordCount = 1;
    s.TaggedCount = 1;
    auto* useCells = find<QCheckBox>(*ext, QStringLiteral("chk_UseExtCells"));
    ASSERT_TRUE(useCells->isEnabled());
    if (!useCells->isChecked()) {
        tick(*useCells);
    }
    type(*find<QLineEdit>(*ext, QStringLiteral("txt_from0")), QStringLiteral("*"));
    click(*find<QPushButton>(*ext, QStringLiteral("cmd_Search")));
    EXPECT_EQ(listed(),
              sql(QStringLiteral("SELECT count(*) FROM Search WHERE Cells LIKE '%@%1@%' AND ")
                      .arg(keyword) +
                  kVisible)
                  .toInt());
}

TEST_F(ProgramSearchWindowsTest, FullTextWordPerPageAndPerRecordByHits) {
    startProgram();
    openDemoArchive();
    // A customer's name: on the pages of a few records.
    const QString word =
        sql(QStringLiteral("SELECT w.Text FROM OCRSearch w JOIN OCRImages i ON i.Connect = "
                           "w.Connect JOIN Search s ON s.Connect = i.[Unique] WHERE w.Text GLOB "
                           "'[a-z]*' AND length(w.Text) > 5 AND ") +
            kVisible +
            QStringLiteral(" GROUP BY w.Connect HAVING count(DISTINCT s.Connect) BETWEEN 2 AND 12 "
                           "ORDER BY count(DISTINCT s.Connect) DESC, w.Connect LIMIT 1"));
    ASSERT_FALSE(word.isEmpty());
    const QString hits = QStringLiteral("FROM OCRImages i JOIN Search s ON s.Connect = i.[Unique] "
                                        "JOIN OCRSearch w ON w.Connect = i.Connect WHERE w.Text = "
                                        "'%1' COLLATE NOCASE AND ")
                             .arg(word) +
                         kVisible;

    menu(QStringLiteral("men_search_fulltext"));
    QWidget* fulltext = window(QStringLiteral("frm_Fulltext"));
    ASSERT_NE(fulltext, nullptr);
    EXPECT_TRUE(fulltext->isVisible());
    EXPECT_EQ(clippedCaptions(*fulltext), QStringList());
    auto* text = find<QLineEdit>(*fulltext, QStringLiteral("txt_search"));
    EXPECT_EQ(fulltext->focusWidget(), text);
    auto* perPage = find<QCheckBox>(*fulltext, QStringLiteral("chk_SearchMode"));
    if (!perPage->isChecked()) {
        tick(*perPage);
    }
    // Typed with blanks and in capitals: the word is found all the same.
    type(*text, QStringLiteral(" ") + word.toUpper() + QStringLiteral(" "));
    shot(*fulltext, QStringLiteral("fulltext-search"));
    key(*text, Qt::Key_Return);
    EXPECT_FALSE(fulltext->isVisible());
    expectTheResultHasTheFocus();
    windows::frm_Hitlist& h = hitlist();
    EXPECT_EQ(h.windowTitle(), QStringLiteral("Hitlist -  ") + word.toUpper() + u' ');
    const QStringList pages =
        sql(QStringLiteral("SELECT i.Hits || ' / ' || i.ImageNumber ") + hits +
            QStringLiteral(" ORDER BY i.Hits DESC, i.ImageNumber, s.Connect"))
            .split(u'\n');
    EXPECT_EQ(listed(), pages.size());
    windows::HitListView& grid = h.grid(0);
    EXPECT_TRUE(grid.ColumnVisible(8));
    EXPECT_EQ(grid.ColumnCaption(8), QStringLiteral("Hits / Page"));
    QStringList shown;
    for (int r = 0; r < grid.model()->rowCount(); ++r) {
        shown << grid.model()->index(r, 8).data().toString();
    }
    EXPECT_EQ(shown, pages);
    screenshot(QStringLiteral("fulltext-hits"));

    // Per record: the hits of its pages added up, most first.
    menu(QStringLiteral("men_search_fulltext"));
    ASSERT_TRUE(fulltext->isVisible());
    EXPECT_EQ(text->selectedText(), text->text()); // the last word, ready to be replaced
    tick(*perPage);
    ASSERT_FALSE(perPage->isChecked());
    click(*find<QPushButton>(*fulltext, QStringLiteral("cmd_Search")));
    const QStringList records =
        sql(QStringLiteral("SELECT sum(i.Hits) ") + hits +
            QStringLiteral(" GROUP BY s.Connect ORDER BY sum(i.Hits) DESC, s.Connect"))
            .split(u'\n');
    EXPECT_EQ(listed(), records.size());
    shown.clear();
    for (int r = 0; r < grid.model()->rowCount(); ++r) {
        shown << grid.model()->index(r, 8).data().toString();
    }
    EXPECT_EQ(shown, records);

    // A word that no page holds: said so, and the window stays for another.
    menu(QStringLiteral("men_search_fulltext"));
    type(*text, QStringLiteral("Zzyzx"));
    messages_.clear();
    key(*text, Qt::Key_Return);
    EXPECT_EQ(messages_, QStringList{QStringLiteral("No matches found.")});
    EXPECT_TRUE(fulltext->isVisible());
    EXPECT_EQ(text->selectedText(), QStringLiteral("Zzyzx"));
    // The hit list still shows the last word's records, not a stale mix.
    EXPECT_EQ(listed(), records.size());
}

// "Phonetic search" starts off. Off, a word lists its own pages; on, the
// word's pages always come, and the pages of every word that sounds like it
// (sharing its phonetic key) with them, each page once. The word typed is
// a later entry of the word table than the word that sounds like it.
TEST_F(ProgramSearchWindowsTest, APhoneticSearchAddsTheWordsThatSoundAlikeToTheWordsOwn) {
    startProgram();
    const demo::DemoOptions options = demoOptions();
    archive_ = makeDemoArchive(options);
    // A word of some visible pages, and a page it is not on.
    const QString found = sql(
        QStringLiteral("SELECT w.Connect, w.Text COLLATE BINARY FROM OCRSearch w JOIN OCRImages "
                       "i ON i.Connect = w.Connect JOIN Search s ON s.Connect = i.[Unique] WHERE "
                       "w.Text COLLATE BINARY GLOB '[A-Za-z][a-z][a-z][a-z]*' AND ") +
        kVisible +
        QStringLiteral(" GROUP BY w.Connect HAVING count(*) BETWEEN 2 AND 20 ORDER BY w.Connect "
                       "LIMIT 1"));
    ASSERT_FALSE(found.isEmpty());
    const std::int32_t wordId = found.section(u'|', 0, 0).toInt();
    const QString word = found.section(u'|', 1, 1);
    const QString elsewhere =
        sql(QStringLiteral("SELECT s.Connect FROM Search s WHERE ") + kVisible +
            QStringLiteral(" AND s.Connect NOT IN (SELECT i.[Unique] FROM OCRImages i WHERE "
                           "i.Connect = %1) ORDER BY s.Connect LIMIT 1")
                .arg(wordId));
    ASSERT_FALSE(elsewhere.isEmpty());
    const int own = sql(QStringLiteral("SELECT count(*) FROM OCRImages i JOIN Search s ON "
                                       "s.Connect = i.[Unique] WHERE i.Connect = %1 AND ")
                            .arg(wordId) +
                        kVisible)
                        .toInt();
    // The word with an "e" added sounds the same: on page 1 of a record
    // the word is not in.
    const QString alike = word + u'e';
    ASSERT_EQ(search::phoneticKey(alike), search::phoneticKey(word));
    {
        dao::Database db =
            dao::Database::Open((archive_.folder + QStringLiteral("/QBXDATA.mdb")).toStdString());
        dao::Recordset words = db.OpenRecordset("OCRSearch", dao::RecordsetType::Table);
        words.AddNew();
        words.SetValue("Connect", dao::Variant::longValue(900000));
        words.SetValue("Text", alike.toStdString());
        words.SetValue("Phonetic", search::phoneticKey(alike).toStdString());
        words.Update();
        dao::Recordset hits = db.OpenRecordset("OCRImages", dao::RecordsetType::Table);
        hits.AddNew();
        hits.SetValue("Connect", dao::Variant::longValue(900000));
        hits.SetValue("Unique", dao::Variant::longValue(elsewhere.toInt()));
        hits.SetValue("ImageNumber", dao::Variant::integer(1));
        hits.SetValue("Hits", dao::Variant::integer(3));
        hits.Update();
    }
    ASSERT_TRUE(openArchive(options.longName)) << messages_.join(u'|').toStdString();

    menu(QStringLiteral("men_search_fulltext"));
    QWidget* fulltext = window(QStringLiteral("frm_Fulltext"));
    ASSERT_NE(fulltext, nullptr);
    auto* phonetic = find<QCheckBox>(*fulltext, QStringLiteral("chk_Phonetic"));
    EXPECT_FALSE(phonetic->isChecked()); // the setting's default
    auto* perPage = find<QCheckBox>(*fulltext, QStringLiteral("chk_SearchMode"));
    ASSERT_TRUE(perPage->isChecked());
    auto* text = find<QLineEdit>(*fulltext, QStringLiteral("txt_search"));
    type(*text, alike);
    key(*text, Qt::Key_Return);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
    EXPECT_EQ(listed(), 1); // its own page

    menu(QStringLiteral("men_search_fulltext"));
    tick(*phonetic);
    ASSERT_TRUE(phonetic->isChecked());
    key(*text, Qt::Key_Return);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
    EXPECT_EQ(listed(), own + 1); // its own page and the pages of the word it sounds like
    EXPECT_EQ(hitlist().windowTitle(), QStringLiteral("Hitlist - ") + alike);
}

// A look-up the database fails is told as a failure, from the text table
// with the engine's reason, not as a word no page holds.
TEST_F(ProgramSearchWindowsTest, AFailedFullTextLookUpSaysItFailed) {
    startProgram();
    openDemoArchive();
    menu(QStringLiteral("men_search_fulltext"));
    QWidget* fulltext = window(QStringLiteral("frm_Fulltext"));
    ASSERT_NE(fulltext, nullptr);
    // The word table goes while the window is open.
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {archive_.folder + QStringLiteral("/QBXDATA.mdb"),
                                        QStringLiteral("DROP TABLE OCRSearch")});
    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    auto* text = find<QLineEdit>(*fulltext, QStringLiteral("txt_search"));
    type(*text, QStringLiteral("Rechnung"));
    messages_.clear();
    key(*text, Qt::Key_Return);
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].startsWith(services::Get_Text(186) + QStringLiteral("\r\n")))
        << messages_[0].toStdString();
    EXPECT_NE(messages_[0], services::Get_Text(12328));
    EXPECT_TRUE(fulltext->isVisible());
}

// A full-text search per page shows the page with the most hits; the
// thumbnails on the screen mark that page, not the record's first.
TEST_F(ProgramSearchWindowsTest, TheThumbnailsMarkThePageAFullTextHitOpens) {
    startProgram();
    openDemoArchive();
    click(*find<QPushButton>(*window(QStringLiteral("frm_Search")), QStringLiteral("OK_CMD")));
    menu(QStringLiteral("men_display_show_zavoduvs"));
    ASSERT_NE(window(QStringLiteral("frm_MiniPics")), nullptr);
    // A word whose page with the most hits is not the first of its record
    // (the texts are compared without the archive's own collation, which
    // the command-line tool does not know).
    const QString word = sql(
        QStringLiteral("SELECT w.Text FROM OCRSearch w JOIN OCRImages i ON i.Connect = w.Connect "
                       "JOIN Search s ON s.Connect = i.[Unique] WHERE i.ImageNumber > 1 AND "
                       "w.Text GLOB '[a-z]*' AND ") +
        kVisible +
        QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM OCRSearch w2 JOIN OCRImages i2 ON "
                       "i2.Connect = w2.Connect WHERE lower(w2.Text) = lower(w.Text) AND "
                       "i2.Connect <> i.Connect AND i2.Hits >= i.Hits) ORDER BY w.Connect "
                       "LIMIT 1"));
    ASSERT_FALSE(word.isEmpty());

    menu(QStringLiteral("men_search_fulltext"));
    QWidget* fulltext = window(QStringLiteral("frm_Fulltext"));
    ASSERT_NE(fulltext, nullptr);
    auto* perPage = find<QCheckBox>(*fulltext, QStringLiteral("chk_SearchMode"));
    if (!perPage->isChecked()) {
        tick(*perPage);
    }
    auto* text = find<QLineEdit>(*fulltext, QStringLiteral("txt_search"));
    type(*text, word);
    key(*text, Qt::Key_Return);
    // The first row's page, as its hit column shows it ("3 / 2": page 2).
    windows::HitListView& grid = hitlist().grid(0);
    const QString hitsAndPage = grid.model()->index(0, 8).data().toString();
    const int page = hitsAndPage.section(u'/', 1).trimmed().toInt();
    ASSERT_GT(page, 1) << hitsAndPage.toStdString();
    EXPECT_EQ(shownPage(), page);
    auto* thumbnails = window(QStringLiteral("frm_MiniPics"));
    ASSERT_NE(thumbnails, nullptr);
    EXPECT_EQ(find<kvscan::controls::KVFPic>(*thumbnails, QStringLiteral("KVFPic1"))->listIndex(),
              page - 1);
}

} // namespace
} // namespace tvx::test
