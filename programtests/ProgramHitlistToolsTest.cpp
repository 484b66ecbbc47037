// The hit list's context menu in the whole program, chosen with the right
// mouse button on the grid and clicks on its items: selections, the grid
// font kept in the archive INI, export to a file and to the clipboard read
// back, the total of a column of 50,000 rows, combining neighbouring rows
// checked in the database and in every page file, and the personal hit
// list filled by dragging rows onto its button.

#include "testsupport/ProgramWindowTest.h"

#include "archive/location/PagePaths.h"
#include "archive/records/PersonalList.h"
#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "controls/label/KVLabel.h"
#include "imaging/include/KVView.h"
#include "pages/PageIndexRecord.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/hitlist/HitListView.h"
#include "windows/hitlist/frm_Hitlist.h"
#include "windows/popup/frm_PopUp.h"

#include "platform/forms/FormRegistry.h"
#include "platform/forms/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <clocale>
#include <functional>
#include <string>

namespace tvx::test {
namespace {

class ProgramHitlistToolsTest : public ProgramWindowTest {
  protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        savedLocale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override {
        QLocale::setDefault(savedLocale_);
        ProgramWindowTest::TearDown();
    }

    QString sql(const QString& query, const QString& database = QString()) const {
        QProcess p;
        p.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-readonly"),
                 database.isEmpty() ? archive_.folder + QStringLiteral("/QBXDATA.mdb") : database,
                 query});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    windows::frm_Hitlist& hitlist() {
        auto* h = dynamic_cast<windows::frm_Hitlist*>(window(QStringLiteral("frm_Hitlist")));
        EXPECT_NE(h, nullptr);
        return *h;
    }
    // The index search with nothing typed: every record a user may see.
    void searchAll() {
        QWidget* search = window(QStringLiteral("frm_Search"));
        ASSERT_NE(search, nullptr);
        click(*find<QPushButton>(*search, QStringLiteral("OK_CMD")));
        ASSERT_NE(window(QStringLiteral("frm_Hitlist")), nullptr);
    }
    QString status() {
        settle();
        return hitlist().lbl_data().caption();
    }
    // The status line once it holds `part`: the whole count of a large
    // result comes in from its own thread after the first rows show.
    QString statusWith(const QString& part) {
        QElapsedTimer clock;
        clock.start();
        while (!status().contains(part) && clock.elapsed() < 10000) {
            QThread::msleep(10);
        }
        return status();
    }
    int selected() {
        static const QRegularExpression count(QStringLiteral("Selected: (\\d+)"));
        const QRegularExpressionMatch m = count.match(status());
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    QPoint cell(windows::HitListView& grid, int row, int column) {
        return grid.visualRect(grid.model()->index(row, column)).center();
    }
    // The right mouse button on a cell: the hit list's context menu opens.
    QMenu& menuOn(int row, int column) {
        windows::HitListView& grid = hitlist().grid(0);
        grid.scrollTo(grid.model()->index(row, column));
        QTest::mouseClick(grid.viewport(), Qt::RightButton, Qt::NoModifier,
                          cell(grid, row, column));
        settle();
        QMenu& menu = popup().men_hitlist();
        EXPECT_TRUE(menu.isVisible());
        return menu;
    }
    windows::frm_PopUp& popup() {
        return *qobject_cast<windows::frm_PopUp*>(forms::findForm(commands::kPopUpWindow));
    }
    // A click on an item of the open menu (on its submenu first when it
    // sits in one).
    void choose(const QString& name) {
        QAction* item = popup().menuItem(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        ASSERT_TRUE(item->isVisible() && item->isEnabled()) << name.toStdString() << " is off";
        QMenu& top = popup().men_hitlist();
        auto* owner = qobject_cast<QMenu*>(item->parent());
        ASSERT_NE(owner, nullptr);
        if (owner != &top) {
            // The pointer rests on the submenu's item until it opens.
            const QPoint on = top.actionGeometry(owner->menuAction()).center();
            QTest::mouseMove(&top, on);
            QTest::mouseClick(&top, Qt::LeftButton, Qt::NoModifier, on);
            for (int i = 0; i < 50 && !owner->isVisible(); ++i) {
                QTest::qWait(20);
            }
            ASSERT_TRUE(owner->isVisible());
        }
        QTest::mouseClick(owner, Qt::LeftButton, Qt::NoModifier,
                          owner->actionGeometry(item).center());
        settle();
    }
    // Runs `answer` on the next modal window that comes up (a dialog the
    // command opens and waits on).
    void onNextDialog(std::function<void(QWidget&)> answer) {
        QTimer::singleShot(50, [this, answer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) {
                onNextDialog(answer); // not up yet
                return;
            }
            answer(*modal);
        });
    }
    QStringList gridRows(windows::HitListView& grid, QChar separator, bool trimmed) {
        QStringList rows;
        auto* model = grid.model();
        while (model->canFetchMore({})) {
            model->fetchMore({});
        }
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c) {
                if (!grid.isColumnHidden(c)) {
                    const QString text = model->index(r, c).data().toString();
                    cells << (trimmed ? text.trimmed() : text);
                }
            }
            rows << (separator == u',' ? u'"' + cells.join(QStringLiteral("\",\"")) + u'"'
                                       : cells.join(separator));
        }
        return rows;
    }
    QString shotsFolder() const {
        const QString folder = QStringLiteral(TVX_BINARY_DIR "/screenshots/program");
        QDir().mkpath(folder);
        return folder;
    }

    QLocale savedLocale_;
};

TEST_F(ProgramHitlistToolsTest, SelectAllToggleAndRemoveFromTheMenu) {
    startProgram();
    openDemoArchive();
    searchAll();
    const int rows = sql(QStringLiteral("SELECT count(*) FROM Search WHERE substr(Note,1,1) <> "
                                        "'X' OR Note IS NULL"))
                         .toInt();
    menuOn(0, 1);
    choose(QStringLiteral("men_hitlist_select_all"));
    EXPECT_EQ(selected(), rows);
    menuOn(0, 1);
    choose(QStringLiteral("men_hitlist_change_selections"));
    EXPECT_EQ(selected(), 0);
    // Rows 2 and 5 picked with Ctrl, then inverted: the other rows.
    windows::HitListView& grid = hitlist().grid(0);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cell(grid, 1, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cell(grid, 4, 1));
    EXPECT_EQ(selected(), 2);
    menuOn(6, 1);
    choose(QStringLiteral("men_hitlist_change_selections"));
    EXPECT_EQ(selected(), rows - 2);
    EXPECT_FALSE(grid.selectionModel()->isRowSelected(1, {}));
    EXPECT_FALSE(grid.selectionModel()->isRowSelected(4, {}));
    menuOn(6, 1);
    choose(QStringLiteral("men_hitlist_change_selections"));
    EXPECT_EQ(selected(), 2);
    menuOn(6, 1);
    choose(QStringLiteral("men_hitlist_delete_selections"));
    EXPECT_EQ(selected(), 0);
}

TEST_F(ProgramHitlistToolsTest, TheChosenFontIsKeptInTheArchiveIni) {
    startProgram();
    services::programState().Settings.SaveColumnsettings = true;
    openDemoArchive();
    searchAll();
    menuOn(0, 1);
    onNextDialog([](QWidget& dialog) {
        auto* fonts = qobject_cast<QFontDialog*>(&dialog);
        ASSERT_NE(fonts, nullptr);
        // The size box: 14 points, then OK.
        QList<QLineEdit*> boxes = fonts->findChildren<QLineEdit*>();
        QLineEdit* size = nullptr;
        for (QLineEdit* box : boxes) {
            bool number = false;
            box->text().toDouble(&number);
            size = number ? box : size;
        }
        ASSERT_NE(size, nullptr);
        size->selectAll();
        QTest::keyClicks(size, QStringLiteral("14"));
        QTest::keyClick(size, Qt::Key_Return);
    });
    choose(QStringLiteral("men_hitlist_set_fontsize"));
    EXPECT_EQ(hitlist().grid(0).font().pointSize(), 14);
    EXPECT_EQ(hitlist().grid(1).font().pointSize(), 14); // the personal grid too
    // Closing the window keeps the layout: the font with it.
    hitlist().close();
    settle();
    const QString section = services::programState().ArchiveUserPrefix + QStringLiteral("Hitlist");
    EXPECT_EQ(services::iniAccess().ReadText(section, QStringLiteral("FontSize"), QString(),
                                             store_.m_IniFile),
              QStringLiteral("14"));
}

TEST_F(ProgramHitlistToolsTest, ExportToAFileAndToTheClipboardAndReadBack) {
    startProgram();
    openDemoArchive();
    searchAll();
    // A guest may not take the hit list out of the program.
    menuOn(0, 1);
    EXPECT_FALSE(popup().menuItem(u"men_hitlist_export")->isEnabled());
    EXPECT_FALSE(popup().menuItem(u"men_hitlist_export_clipboard")->isEnabled());
    popup().men_hitlist().close();
    services::programState().UserLevel = 80;

    const QString path = archivesFolder() + QStringLiteral("/hits.txt");
    const auto saveAs = [path](QWidget& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(files, nullptr);
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    };
    menuOn(0, 1);
    onNextDialog(saveAs);
    choose(QStringLiteral("men_hitlist_export"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromLatin1(file.readAll());
    file.close();
    const QStringList rows = gridRows(hitlist().grid(0), u',', false);
    EXPECT_EQ(written, rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

    // Again to the same file: replaced only after the user agreed.
    QFile::resize(path, 3);
    bool asked = false;
    menuOn(0, 1);
    onNextDialog([&](QWidget& dialog) {
        onNextDialog([&](QWidget& question) {
            auto* box = qobject_cast<QMessageBox*>(&question);
            ASSERT_NE(box, nullptr);
            asked = true;
            box->button(QMessageBox::Yes)->click();
        });
        saveAs(dialog);
    });
    choose(QStringLiteral("men_hitlist_export"));
    EXPECT_TRUE(asked);
    EXPECT_EQ(QFileInfo(path).size(), written.size());

    menuOn(0, 1);
    choose(QStringLiteral("men_hitlist_export_clipboard"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              gridRows(hitlist().grid(0), u'\t', true).join(QStringLiteral("\r\n")) +
                  QStringLiteral("\r\n"));
}

TEST_F(ProgramHitlistToolsTest, TheSumOfAColumnOf50000Rows) {
    startProgram();
    demo::LargeOptions large;
    large.root = archivesFolder();
    large.records = 50'000;
    QDir().mkpath(large.root);
    archive_ = demo::buildLargeArchive(large);
    ASSERT_TRUE(openArchive(QStringLiteral("Large archive")));
    searchAll();
    EXPECT_TRUE(statusWith(QStringLiteral("of 50000")).contains(QStringLiteral("of 50000")));
    // The total of the amounts, by hand, in cents.
    const qlonglong cents =
        sql(QStringLiteral("SELECT sum(CAST(round(Field5 * 100) AS INTEGER)) FROM Search"))
            .toLongLong();
    const QString expected = QLocale().toString(cents / 100) + u'.' +
                             QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));

    // The message as a user sees it, kept as a screenshot.
    QString shown;
    forms::MessageBoxHandler previous =
        forms::setMessageBoxHandler([&](const forms::MessageBoxRequest& r) {
            shown = r.prompt;
            QMessageBox box(QMessageBox::NoIcon, r.title, r.prompt, QMessageBox::Ok);
            box.show();
            settle();
            box.grab().save(shotsFolder() + QStringLiteral("/column-sum.png"));
            return int(forms::vbOK);
        });
    menuOn(3, 5);
    choose(QStringLiteral("men_hitlist_add_column"));
    forms::setMessageBoxHandler(previous);
    EXPECT_EQ(shown, QStringLiteral("Addition of column Amount results in: ") + expected);
}

TEST_F(ProgramHitlistToolsTest, ASumSaysWhenCellsOfTheColumnAreNoNumbers) {
    startProgram();
    // Two amounts that are no numbers: they stay out of the total, and the
    // message says so.
    const demo::DemoOptions options = demoOptions();
    archive_ = makeDemoArchive(options);
    // The records a guest sees (the archive's own collation is unknown to
    // the sqlite3 shell, hence the binary compare).
    const QString kShown =
        QStringLiteral("(Note IS NULL OR upper(substr(Note, 1, 1)) COLLATE BINARY <> 'X')");
    QProcess p;
    p.start(QStringLiteral("sqlite3"),
            {archive_.folder + QStringLiteral("/QBXDATA.mdb"),
             QStringLiteral("UPDATE Search SET Field5 = 'n/a' WHERE Connect IN (SELECT Connect "
                            "FROM Search WHERE ") +
                 kShown + QStringLiteral(" ORDER BY Connect LIMIT 2)")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    ASSERT_EQ(
        sql(QStringLiteral("SELECT count(*) FROM Search WHERE Field5 COLLATE BINARY = 'n/a'")),
        QStringLiteral("2"));
    ASSERT_TRUE(openArchive(options.longName));
    searchAll();
    const QString rows = sql(QStringLiteral("SELECT count(*) FROM Search WHERE ") + kShown);

    QString shown;
    forms::MessageBoxHandler previous =
        forms::setMessageBoxHandler([&](const forms::MessageBoxRequest& r) {
            shown = r.prompt;
            return int(forms::vbOK);
        });
    menuOn(3, 5);
    choose(QStringLiteral("men_hitlist_add_column"));
    forms::setMessageBoxHandler(previous);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Addition of column Amount results in: ")))
        << qPrintable(shown);
    // The note in words of the text table, not the run-time's English error.
    EXPECT_TRUE(shown.endsWith(
        QStringLiteral("\r\n") +
        services::Get_Text(178, QStringLiteral("2/") + rows + QStringLiteral(" \"n/a\""))))
        << qPrintable(shown);
    EXPECT_FALSE(shown.contains(QStringLiteral("Error ("))) << qPrintable(shown);
}

// Under German the amounts are read as the archive stores them (5734.87 is
// five thousand and some, not 573,487): the total is the exact sum, shown
// in the German form, with no note.
TEST_F(ProgramHitlistToolsTest, ASumReadsTheArchivesNumbersInAGermanLocale) {
    struct CLocale {
        std::string saved;
        CLocale() {
            const char* before = std::setlocale(LC_ALL, nullptr);
            saved = before != nullptr ? before : "C";
        }
        ~CLocale() { std::setlocale(LC_ALL, saved.c_str()); }
    } keep;
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "de_DE.UTF-8 is missing: scripts/install-deps generates it";
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    startProgram();
    openDemoArchive();
    searchAll();
    const QString kShown =
        QStringLiteral("(Note IS NULL OR upper(substr(Note, 1, 1)) COLLATE BINARY <> 'X')");
    const qlonglong cents =
        sql(QStringLiteral("SELECT sum(CAST(round(Field5 * 100) AS INTEGER)) FROM Search WHERE ") +
            kShown)
            .toLongLong();
    ASSERT_GT(cents, 100000);
    const QString expected = german.toString(cents / 100) + u',' +
                             QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    QString shown;
    forms::MessageBoxHandler previous =
        forms::setMessageBoxHandler([&](const forms::MessageBoxRequest& r) {
            shown = r.prompt;
            return int(forms::vbOK);
        });
    menuOn(3, 5);
    choose(QStringLiteral("men_hitlist_add_column"));
    forms::setMessageBoxHandler(previous);
    EXPECT_EQ(shown, services::Get_Text(12791, QStringLiteral("Amount")) + u' ' + expected);
}

TEST_F(ProgramHitlistToolsTest, CombiningNeighbouringRowsByTheirDepartment) {
    startProgram();
    openDemoArchive();
    services::programState().UserLevel = 80;
    searchAll();
    const QString pagesBefore = sql(
        QStringLiteral("SELECT (SELECT sum(Pages) FROM Search), (SELECT count(*) FROM Images)"));
    const int departments =
        sql(QStringLiteral("SELECT count(DISTINCT upper(trim(Field4))) FROM Search")).toInt();
    ASSERT_LT(departments, sql(QStringLiteral("SELECT count(*) FROM Search")).toInt());
    // The page count is no key.
    menuOn(0, 6);
    EXPECT_FALSE(popup().menuItem(u"men_hitlist_combine_rows")->isEnabled());
    popup().men_hitlist().close();

    QStringList asked;
    forms::MessageBoxHandler previous =
        forms::setMessageBoxHandler([&](const forms::MessageBoxRequest& r) {
            asked << r.prompt;
            return int(forms::vbYes);
        });
    menuOn(0, 4);
    choose(QStringLiteral("men_hitlist_combine_rows"));
    forms::setMessageBoxHandler(previous);
    EXPECT_EQ(asked, QStringList{QStringLiteral("This action cannot be undone. Continue anyway?")});

    // One record per department, every page still there, in the hit list too.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM Search")).toInt(), departments);
    EXPECT_EQ(sql(QStringLiteral(
                  "SELECT (SELECT sum(Pages) FROM Search), (SELECT count(*) FROM Images)")),
              pagesBefore);
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM Search s WHERE Pages <> (SELECT count(*) "
                                 "FROM Images i WHERE i.Connect = s.Connect)")),
              QStringLiteral("0"));
    EXPECT_TRUE(status().contains(QStringLiteral(" of %1").arg(departments)));
    // Every page file's index record names its record and its place.
    const QStringList pageRows =
        sql(QStringLiteral("SELECT Connect, Number, ImageFile FROM Images")).split(u'\n');
    for (const QString& line : pageRows) {
        const QStringList p = line.split(u'|');
        pages::ImageIndexData r;
        ASSERT_EQ(pages::readPageIndex(archive::Get_ImagePath(archive_.folder, p[2].toInt()), r),
                  1);
        EXPECT_EQ(r.Connect, p[0].toInt()) << line.toStdString();
        EXPECT_EQ(r.Number, p[1].toInt()) << line.toStdString();
    }
}

TEST_F(ProgramHitlistToolsTest, RowsDraggedOntoThePersonalHitlist) {
    startProgram();
    openDemoArchive();
    searchAll();
    windows::frm_Hitlist& h = hitlist();
    QToolButton& personal = h.cmdScratchPad();
    ASSERT_TRUE(personal.isVisible());
    ASSERT_TRUE(h.cmdHitlist().isVisible());
    windows::HitListView& grid = h.grid(0);
    // Rows are selected on purpose, with Ctrl.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cell(grid, 1, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cell(grid, 2, 1));
    ASSERT_EQ(selected(), 2);
    QStringList chosen; // the invoice numbers of the rows selected
    for (const QModelIndex& row : grid.selectionModel()->selectedRows(3)) {
        chosen << row.data().toString();
    }
    chosen.sort();

    // Press on a selected row and move past the drag threshold: the rows
    // are dragged (this screen has no drag and drop of its own, so the drop
    // on the personal list's button follows by hand, with what is dragged).
    bool dragged = false;
    QObject::connect(&h, &windows::frm_Hitlist::rowDragStarted, [&dragged] { dragged = true; });
    const QPoint start = cell(grid, 2, 1);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(grid.viewport(), start + QPoint(2, 1)); // within the threshold
    EXPECT_FALSE(dragged);
    QTest::mouseMove(grid.viewport(), start + QPoint(30, 12));
    settle();
    EXPECT_TRUE(dragged);
    EXPECT_EQ(selected(), 2);
    const std::unique_ptr<QMimeData> rows = h.rowDragData();
    const QPointF at = personal.rect().center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, rows.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&personal, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, rows.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&personal, &drop);
    EXPECT_TRUE(drop.isAccepted());
    QTest::mouseRelease(&personal, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    settle();
    // Rows another program offers are refused.
    QMimeData foreign;
    foreign.setData(QStringLiteral("application/x-torvanex-hitlist-rows"), "forged");
    QDragEnterEvent stranger(at.toPoint(), Qt::CopyAction, &foreign, Qt::LeftButton,
                             Qt::NoModifier);
    QApplication::sendEvent(&personal, &stranger);
    EXPECT_FALSE(stranger.isAccepted());

    const QString list = archive::personalListArchive(
        archive::personalListFolder(services::programState().ProgramIniPath),
        services::programState().UserName);
    const QString db = list + QStringLiteral(".QBX/QBXDATA.mdb");
    ASSERT_TRUE(QFileInfo::exists(db));
    EXPECT_EQ(sql(QStringLiteral("SELECT Field3 FROM Search ORDER BY Field3 COLLATE NOCASE"), db)
                  .split(u'\n'),
              chosen);

    // To the personal list and back.
    click(personal);
    EXPECT_EQ(h.windowTitle(), QStringLiteral("Personal Hitlist"));
    EXPECT_TRUE(h.grid(1).isVisible());
    EXPECT_FALSE(grid.isVisible());
    EXPECT_TRUE(status().contains(QStringLiteral("of 2")));
    QWidget* image = window(QStringLiteral("frm_Image"));
    ASSERT_NE(image, nullptr);
    EXPECT_GT(find<KVView>(*image, QStringLiteral("KVView1"))->hBmp(), 0); // its own copy
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM Search WHERE ReadRec <> 0"), db), "1");
    click(h.cmdHitlist());
    EXPECT_EQ(h.windowTitle(), QStringLiteral("Hitlist"));
    EXPECT_TRUE(grid.isVisible());
    EXPECT_EQ(store_.m_FullArchivName, archive_.archivePath);
}

} // namespace
} // namespace tvx::test
