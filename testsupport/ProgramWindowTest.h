#pragma once
// Program tests: the real program, as a user meets it. Start-up's own steps
// (Init_Program on a program folder of the test's own, the run's user, every
// window's maker, the main window loaded and shown) on a screen of
// 1600 x 1000, a fresh demo archive opened through File > Open folder, and
// helpers that find widgets where they sit in the main window's frame, drive
// them with QTest keys and clicks, find captions that do not fit and save
// screenshots of the whole main window. No window is stood in for.

#include "archive/store/ArchiveStore.h"
#include "search/HitList.h"
#include "tools/demo-archive/DemoArchive.h"

#include "platform/forms/MessageBox.h"
#include "testsupport/TempDir.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

class QMdiSubWindow;

// Texts in a failed expectation read as texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '{' << texts.join(QStringLiteral(" | ")).toStdString() << '}';
}

namespace tvx::windows {
class frm_Main;
}

namespace tvx::test {

class ProgramWindowTest : public ::testing::Test {
  public:
    // A demo archive small enough to make in a test, with records of up to
    // seven pages.
    static demo::DemoOptions demoOptions();

  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program in `language` (1 German, 2 English …).
    void startProgram(int language = 2);
    // Makes a demo archive and opens it with File > Open folder, choosing it
    // in the open-archive dialog and pressing OK.
    void openDemoArchive(demo::DemoOptions options = demoOptions());
    // The two halves of it: a demo archive made below the test's folder,
    // and an archive there opened with File > Open folder (the entry whose
    // text holds `entry`); true when the archive window loaded.
    demo::DemoResult makeDemoArchive(demo::DemoOptions options = demoOptions());
    bool openArchive(const QString& entry);
    // The folder the archives of the test are made in.
    QString archivesFolder() const;

    windows::frm_Main& main() const { return *main_; }
    // A loaded window by its form name ("FRM_ARCHIV" …), nullptr when none.
    static QWidget* window(const QString& formName);
    // The MDI frame a window sits in, nullptr when it stands alone.
    static QMdiSubWindow* frameOf(const QWidget& window);
    // A widget by object name inside `in`; fails the test when it is missing.
    template <class W = QWidget> W* find(const QWidget& in, const QString& name) const {
        W* found = in.findChild<W*>(name);
        EXPECT_NE(found, nullptr) << "no " << name.toStdString() << " in "
                                  << in.objectName().toStdString();
        return found;
    }
    // Triggers a menu item of the main window by its name, as a click on it.
    void menu(const QString& itemName);
    // Keys and clicks where the widget sits; events run afterwards.
    void key(QWidget& to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void keyToFocus(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void click(QWidget& on, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint());
    // Lets posted events and deferred work run.
    static void settle();
    // The record the archive window shows (its Connect) and its page shown
    // (from 1); 0 when it shows none or is not loaded.
    static std::int32_t shownRecord();
    static std::int16_t shownPage();

    // The captions and labels inside `window` whose text is wider than the
    // widget shows (QFontMetrics against the width), as "name: text".
    static QStringList clippedCaptions(const QWidget& window);
    // The whole main window as a user sees it, saved as
    // <build>/screenshots/program/<name>.png; the file's path.
    QString screenshot(const QString& name);

    // The program's open archive, as start-up owns it.
    archive::ArchiveStore store_;
    // Its hit list, as start-up holds it.
    search::HitList hitList_{store_};
    // Message boxes shown so far, their texts.
    QStringList messages_;
    demo::DemoResult archive_;
    TempDir dir_{"tvx-program-run"};

  private:
    QString folder() const;

    windows::frm_Main* main_ = nullptr;
    forms::MessageBoxHandler previous_;
    QByteArray savedTmpdir_;
    QString savedCurrent_;
};

} // namespace tvx::test
