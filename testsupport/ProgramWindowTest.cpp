/*
 * Drives the real program windows in a test process through menu items, keys and mouse clicks. A
 * test calls startProgram first, which sets main_, and then openDemoArchive, or makeDemoArchive
 * and openArchive; the input helpers let pending events run before they return. Set-up replaces
 * process-wide state such as the message handler, TMPDIR and the program state, and tear-down
 * closes the windows before the store they work on. The remaining helpers read the shown record
 * and page, look for captions that are cut off and save pictures.
 */
#include "testsupport/ProgramWindowTest.h"

#include "app/Startup.h"
#include "archive/store/ArchiveStore.h"
#include "commands/windows/WindowMakers.h"
#include "services/components/IniAccess.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/archive/frm_Archiv.h"
#include "windows/main/frm_Main.h"
#include "windows/openarchive/frm_OpenArchiv.h"

#include "controls/button/KVButton.h"
#include "controls/label/KVLabel.h"
#include "platform/forms/FormRegistry.h"
#include "testsupport/OffscreenApp.h"
#include "testsupport/ProgramMessages.h"
#include "testsupport/QtPath.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace tvx::test {
namespace {

// The offscreen screen of the program tests is a desk's 1600 x 1000 at
// 96 dots per inch, not the platform's default 800 x 600: set before the
// tests' application is made.
[[maybe_unused]] const bool screenChosen = [] {
    // Only an unset platform or plain "offscreen" is replaced, so a run on another platform, or
    // with its own offscreen configuration, keeps its choice. The test environment fills in the
    // variable only when it is empty, so the value set here stands.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TVX_PROGRAM_SCREEN);
    }
    return true;
}();

// A caption as drawn: access-key marks gone, its widest line.
int textWidth(const QFontMetrics& metrics, QString text) {
    // Matches an ampersand that no other ampersand follows: "&File" becomes "File", and "A && B"
    // becomes "A & B", because only the second of the pair is removed.
    static const QRegularExpression accessKey(QStringLiteral("&(?!&)"));
    text.remove(accessKey);
    int widest = 0;
    for (const QString& line : text.split(u'\n')) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

} // namespace

// A starting set that a test can alter before passing it on. The root is left out because
// makeDemoArchive overwrites it.
demo::DemoOptions ProgramWindowTest::demoOptions() {
    demo::DemoOptions o;
    o.records = 24;
    o.maxPages = 7;
    o.colourEvery = 6;
    o.page = demo::PageGeometry{600, 848, 72};
    o.postIndexPages = 0;
    o.library = false;
    return o;
}

void ProgramWindowTest::SetUp() {
    ensureOffscreenApp();
    services::programState() = services::ProgramState{};
    services::archiveChoice() = services::ArchiveChoice{};
    // The interface texts of the language library the build makes.
    services::setTextLibraryPath(TVX_BINARY_DIR "/bin/libkvlang32.so");
    // The handler holds a pointer to this fixture, so tear-down has to put the previous one back
    // before the fixture is destroyed. An unknown text fails the test but does not stop it: the
    // box is still answered with OK.
    previous_ = forms::setMessageBoxHandler([this](const forms::MessageBoxRequest& r) {
        messages_ << r.prompt;
        // Every message the user reads comes from the language table.
        EXPECT_TRUE(isProgramMessage(r.prompt))
            << "a message the language table does not hold: " << r.prompt.toStdString();
        return int(forms::vbOK);
    });
    savedTmpdir_ = qgetenv("TMPDIR");
    QDir().mkpath(folder() + QStringLiteral("/tmp"));
    qputenv("TMPDIR", QFile::encodeName(folder() + QStringLiteral("/tmp")));
    savedCurrent_ = QDir::currentPath();
}

void ProgramWindowTest::TearDown() {
    // As the program ends: the main window unloads the archive window first,
    // then every other window.
    if (main_ != nullptr && forms::isLoaded(main_)) {
        // A test may have closed the main window itself, hence the check that it is still loaded.
        forms::unloadForm(main_);
    }
    for (QWidget* w : forms::loadedForms()) {
        forms::unloadForm(w);
    }
    // Carries out pending deleteLater() calls now, so those widgets are gone before the store is
    // closed and the message handler is restored.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    commands::clearWindowMakers();
    store_.Close_DB();
    forms::setMessageBoxHandler(previous_);
    if (savedTmpdir_.isEmpty()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", savedTmpdir_);
    }
    // The current directory belongs to the whole process, so a change made during this test would
    // otherwise reach the next one.
    QDir::setCurrent(savedCurrent_);
}

QString ProgramWindowTest::folder() const {
    return qpath(dir_.path());
}

void ProgramWindowTest::startProgram(int language) {
    const QString ini = folder() + QStringLiteral("/Torvanex2000.INI");
    // The language has to be in the INI file before Init_Program runs. A failed start leaves main_
    // unset, which openDemoArchive and openArchive check.
    services::iniAccess().WriteValue(QStringLiteral("Diverses"), QStringLiteral("Language"),
                                     QString::number(language), ini);
    const app::StartupEnvironment environment{folder(), {QStringLiteral("Torvanex2000")}};
    ASSERT_FALSE(app::Init_Program(environment)) << messages_.join(u'|').toStdString();
    main_ = &app::Show_MainWindow(store_, hitList_);
    main_->activateWindow();
    settle();
}

void ProgramWindowTest::openDemoArchive(demo::DemoOptions options) {
    ASSERT_NE(main_, nullptr) << "start the program first";
    // The archive is built before the dialog opens, and its long name is then the text looked for
    // in the dialog's list.
    archive_ = makeDemoArchive(options);
    ASSERT_TRUE(openArchive(options.longName))
        << "the archive did not open: " << messages_.join(u'|').toStdString();
}

QString ProgramWindowTest::archivesFolder() const {
    return folder() + QStringLiteral("/archives");
}

demo::DemoResult ProgramWindowTest::makeDemoArchive(demo::DemoOptions options) {
    const QString root = archivesFolder();
    QDir().mkpath(root);
    options.root = root;
    return demo::buildDemoArchive(options);
}

bool ProgramWindowTest::openArchive(const QString& entry) {
    EXPECT_NE(main_, nullptr) << "start the program first";
    if (main_ == nullptr) {
        return false;
    }
    // The open dialog starts in the folder of the archives, as a user who
    // chose it there before finds it.
    services::programState().Settings.ArchivDrive = archivesFolder();
    bool answered = false;
    // Queued before the menu item is triggered, because a modal dialog keeps trigger() from
    // returning until it is closed. The timer fires inside the dialog's own event loop, picks the
    // row and presses OK, which lets the menu call go on.
    QTimer::singleShot(0, [&answered, entry] {
        auto* dialog = qobject_cast<windows::frm_OpenArchiv*>(
            QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget()
                                                         : forms::findForm("FRM_OPENARCHIV"));
        ASSERT_NE(dialog, nullptr) << "File > Open folder showed no dialog";
        QListWidget* list = dialog->lst_archives();
        for (int i = 0; i < list->count(); ++i) {
            // The entry need only be part of the row's text, in upper or lower case. The loop runs
            // to the end, so of several matching rows the last stays selected.
            if (list->item(i)->text().contains(entry, Qt::CaseInsensitive)) {
                list->setCurrentRow(i);
            }
        }
        // Set before the click, so it records that the dialog was found and not that the archive
        // opened; the return value tells that by looking for the archive window.
        answered = true;
        QTest::mouseClick(dialog->cmd_OK(), Qt::LeftButton);
    });
    menu(QStringLiteral("men_file_open_archive"));
    EXPECT_TRUE(answered);
    settle();
    return window(QStringLiteral("FRM_ARCHIV")) != nullptr;
}

QWidget* ProgramWindowTest::window(const QString& formName) {
    return forms::findForm(formName);
}

QMdiSubWindow* ProgramWindowTest::frameOf(const QWidget& window) {
    return qobject_cast<QMdiSubWindow*>(window.parentWidget());
}

// Needs a started program, as main_ is used without a check. A missing or disabled item is a test
// failure, since trigger() does nothing on a disabled action.
void ProgramWindowTest::menu(const QString& itemName) {
    QAction* item = main_->menuItem(itemName);
    ASSERT_NE(item, nullptr) << "no menu item " << itemName.toStdString();
    ASSERT_TRUE(item->isEnabled()) << itemName.toStdString() << " is disabled";
    item->trigger();
    settle();
}

void ProgramWindowTest::key(QWidget& to, int key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(&to, static_cast<Qt::Key>(key), modifiers);
    settle();
}

void ProgramWindowTest::keyToFocus(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no widget has the keyboard focus";
    QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
    settle();
}

void ProgramWindowTest::click(QWidget& on, Qt::MouseButton button, QPoint at) {
    // QPoint(0, 0) counts as null and so means the centre of the widget, not its top left corner.
    QTest::mouseClick(&on, button, Qt::NoModifier, at.isNull() ? on.rect().center() : at);
    settle();
}

void ProgramWindowTest::settle() {
    // Handling one event can post others, such as a layout request followed by a repaint, so a
    // single pass may not be enough. Three rounds also keep the wait bounded if events go on
    // arriving.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

std::int32_t ProgramWindowTest::shownRecord() {
    auto* archive = qobject_cast<windows::frm_Archiv*>(window(QStringLiteral("frm_Archiv")));
    // Without an archive window the answer is 0, the same as for shownPage.
    return archive != nullptr ? archive->m_AktConnect() : 0;
}

std::int16_t ProgramWindowTest::shownPage() {
    auto* archive = qobject_cast<windows::frm_Archiv*>(window(QStringLiteral("frm_Archiv")));
    return archive != nullptr ? archive->m_AktImage() : 0;
}

QStringList ProgramWindowTest::clippedCaptions(const QWidget& window) {
    QStringList clipped;
    auto check = [&](const QWidget& w, const QString& text, int room) {
        // isVisibleTo asks whether the widget would show if the window did, so a window not yet on
        // screen can be checked too, while widgets hidden within it are skipped.
        if (text.trimmed().isEmpty() || !w.isVisibleTo(&window)) {
            return;
        }
        const int needed = textWidth(QFontMetrics(w.font()), text);
        if (needed > room) {
            clipped << QStringLiteral("%1: \"%2\" needs %3 px, has %4")
                           .arg(w.objectName(), text)
                           .arg(needed)
                           .arg(room);
        }
    };
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            // Labels that wrap or show a picture are left out, as the width of one text line says
            // nothing about their fit.
            if (!label->wordWrap() && label->pixmap().isNull()) {
                check(*label, label->text(), label->contentsRect().width());
            }
        } else if (const auto* kvLabel = qobject_cast<const kvcontrols::KVLabel*>(w)) {
            check(*kvLabel, kvLabel->caption(), kvLabel->width() - 2);
        } else if (const auto* kvButton = qobject_cast<const kvcontrols::KVButton*>(w)) {
            check(*kvButton, kvButton->caption(), kvButton->width() - 4);
        } else if (qobject_cast<const QCheckBox*>(w) != nullptr ||
                   qobject_cast<const QRadioButton*>(w) != nullptr) {
            const auto* box = static_cast<const QAbstractButton*>(w);
            // What the size hint has beyond the text is taken as the room for the box or circle
            // and its spacing. With a hint of 90 and a text of 70 that is 20, so a button 100 wide
            // has 80 left for its caption.
            const int indicator =
                box->sizeHint().width() - textWidth(box->fontMetrics(), box->text());
            check(*box, box->text(), box->width() - indicator);
        } else if (const auto* button = qobject_cast<const QPushButton*>(w)) {
            check(*button, button->text(), button->width() - 6);
        }
    }
    return clipped;
}

QString ProgramWindowTest::screenshot(const QString& name) {
    // Pictures go to the build folder, not the test's temporary one, so they outlast the test. The
    // same name overwrites the earlier picture.
    const QString folder = QStringLiteral(TVX_BINARY_DIR "/screenshots/program");
    QDir().mkpath(folder);
    const QString file = folder + u'/' + name + QStringLiteral(".png");
    settle();
    EXPECT_TRUE(main_->grab().save(file)) << file.toStdString();
    return file;
}

} // namespace tvx::test
