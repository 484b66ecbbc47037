// The grids' layout from the archive INI: widths in twips (capped), widths
// not stored, index fields without a name, the older letter counts, and the
// layout written back in twips.

#include "windows/hitlist/tests/HitlistFixture.h"

#include "archive/store/ArchiveStore.h"
#include "search/HitListColumns.h"
#include "services/components/IniAccess.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>

#include <cmath>

namespace tvx::windows {
namespace {

class HitlistLayoutTest : public HitlistFixture {
  protected:
    QString ini() const { return store_->m_IniFile; }
    QString section(const char* name) const {
        return services::programState().ArchiveUserPrefix + QString::fromLatin1(name);
    }
    // A Column45X value: every column `twips` wide, with some set apart.
    static QString column45X(double twips, const std::map<int, double>& apart = {}) {
        QString value;
        for (int c = 0; c < 22; ++c) {
            const auto found = apart.find(c);
            const double w = found != apart.end() ? found->second : twips;
            value +=
                (QStringLiteral("0000000000") + QString::number(std::llround(w * 100))).right(10);
        }
        return value;
    }
    static int lettersWide(const HitListView& grid, int letters) {
        return QFontMetrics(grid.font()).horizontalAdvance(QString(letters, u'A'));
    }
};

TEST_F(HitlistLayoutTest, WidthsComeFromTheArchiveIni) {
    services::IniAccess& access = services::iniAccess();
    // Column 6 too wide, column 12 and field column 2 without a width, field
    // 4 without a name.
    access.WriteValue(section("Column Settings"), QStringLiteral("Column45X"),
                      column45X(1500, {{6, 9000}, {12, 0}, {2, 0}}), ini());
    access.WriteValue(section("Hitlist"), QStringLiteral("RowHeight Normal"), QStringLiteral("450"),
                      ini());
    access.WriteValue(QStringLiteral("Archive Settings"), QStringLiteral("Name Field3"), QString(),
                      ini());
    frm_Hitlist& list = search();
    HitListView& grid = list.grid(0);
    const double tpp = grid.twipsPerPixel();
    EXPECT_EQ(grid.columnWidth(1), std::lround(1500 / tpp));
    EXPECT_EQ(grid.columnWidth(search::PagesColumn), std::lround(8500 / tpp));
    // The archive window hides the scan columns after an index search;
    // shown, the column has the width the layout gave it.
    grid.SetColumnVisible(search::ScannedByColumn, true);
    EXPECT_NEAR(grid.columnWidth(search::ScannedByColumn), lettersWide(grid, 6), 1);
    // A named field without a width gets twice its length (10) in letters.
    EXPECT_NEAR(grid.columnWidth(2), lettersWide(grid, 20), 1);
    EXPECT_FALSE(grid.ColumnVisible(4));
    EXPECT_TRUE(grid.ColumnCaption(4).isEmpty());
    EXPECT_EQ(grid.ColumnCaption(1), QStringLiteral("Customer"));
    // The personal grid shows the unnamed field under a caption of its own.
    EXPECT_TRUE(list.grid(1).ColumnVisible(4));
    EXPECT_TRUE(list.grid(1).ColumnCaption(4).endsWith(u'4'));
    EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), std::lround(450 / tpp));
}

TEST_F(HitlistLayoutTest, OlderLetterCountsComeBackAsTwips) {
    services::IniAccess& access = services::iniAccess();
    QString letters;
    for (int c = 0; c < 22; ++c) {
        letters += c == 1 ? QStringLiteral("0030") : QStringLiteral("0008");
    }
    access.WriteValue(section("Column Settings"), QStringLiteral("ColumnX"), letters, ini());
    services::programState().Settings.SaveColumnsettings = true;
    frm_Hitlist& list = search();
    HitListView& grid = list.grid(0);
    EXPECT_NEAR(grid.columnWidth(1), lettersWide(grid, 30), 1);
    grid.setColumnWidth(search::PagesColumn, 77);
    list.Save_ColumnSettings();

    const QString saved =
        access.ReadText(section("Column Settings"), QStringLiteral("Column45X"), QString(), ini());
    ASSERT_EQ(saved.size(), 220);
    const double pagesTwips = saved.mid(10 * search::PagesColumn, 10).toDouble() / 100;
    EXPECT_NEAR(pagesTwips, 77 * grid.twipsPerPixel(), 0.01);
    EXPECT_EQ(access.ReadText(section("Hitlist"), QStringLiteral("FontBold"), QString(), ini()),
              QStringLiteral("FALSE"));
    EXPECT_FALSE(access
                     .ReadText(section("Column Settings Privat"), QStringLiteral("Column45X"),
                               QString(), ini())
                     .isEmpty());

    // The twips form wins from now on: the next load takes the saved widths.
    list.Action(1);
    EXPECT_EQ(grid.columnWidth(search::PagesColumn), 77);
}

// A width or a column shown by the program is laid out at once, not at a
// later turn of the event loop: once the window painted, the grid is not
// painted a second time for it.
TEST_F(HitlistLayoutTest, AColumnTheProgramSizesIsLaidOutAtOnce) {
    frm_Hitlist& list = search();
    HitListView& grid = list.grid(0);
    list.resize(500, 300);
    list.show();
    QCoreApplication::processEvents();
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            count += e->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } paints;
    grid.viewport()->installEventFilter(&paints);
    // Paints the window as the event loop does first, then lets the rest of
    // the turn run: nothing is left to paint.
    auto paintedAgain = [&] {
        list.repaint();
        paints.count = 0;
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
        return paints.count;
    };
    grid.SetColumnWidth(1, grid.columnWidth(1) + 600);
    EXPECT_EQ(paintedAgain(), 0);
    grid.SetColumnVisible(search::ScannedByColumn, true);
    EXPECT_EQ(paintedAgain(), 0);
    grid.SetColumnVisible(search::ScannedByColumn, false);
    EXPECT_EQ(paintedAgain(), 0);
}

} // namespace
} // namespace tvx::windows
