/*
 * Checks the window collection with small test widgets: lookup by name, unloading with and without
 * refusal, plain destruction and MDI children. The collection outlives a single test, so the
 * fixture unloads whatever is left after each one and runs the pending deletions.
 */
#include "platform/forms/FormRegistry.h"

#include "testsupport/OffscreenApp.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <gtest/gtest.h>

using namespace tvx::forms;

namespace {

// Registers itself in its constructor, as loadForm expects, and can refuse to close so that the
// failing path of unloadForm is reached.
class TestForm : public QWidget {
  public:
    TestForm(const QString& name, bool refuse = false) : refuse_(refuse) {
        registerForm(*this, name);
    }
    bool refuse_;

  protected:
    void closeEvent(QCloseEvent* e) override {
        if (refuse_) {
            e->ignore();
        } else {
            e->accept();
        }
    }
};

// deleteLater only posts an event and no event loop runs in these tests, so the deferred deletions
// are delivered by hand.
void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class FormRegistryTest : public ::testing::Test {
  protected:
    void SetUp() override { tvx::test::ensureOffscreenApp(); }
    void TearDown() override {
        for (QWidget* w : loadedForms()) {
            if (auto* t = dynamic_cast<TestForm*>(w)) {
                // A window that still refused would stay in the collection and show up in the next
                // test.
                t->refuse_ = false;
            }
            unloadForm(w);
        }
        flushDeletes();
    }
};

} // namespace

TEST_F(FormRegistryTest, FindsWindowsByUpperCasedNameInLoadOrder) {
    auto& archive = loadForm<TestForm>("frm_Archiv");
    auto& image1 = loadForm<TestForm>("frm_Image");
    auto& image2 = loadForm<TestForm>("frm_Image");
    EXPECT_EQ(findForm("FRM_ARCHIV"), &archive);
    EXPECT_EQ(findForm("frm_archiv"), &archive);
    EXPECT_EQ(findForm("FRM_IMAGE"), &image1); // the first of that name
    EXPECT_EQ(findForm("FRM_HITLIST"), nullptr);
    EXPECT_EQ(loadedForms(), (QList<QWidget*>{&archive, &image1, &image2}));
    EXPECT_EQ(formName(&image2), "frm_Image");
    EXPECT_EQ(archive.objectName(), "frm_Archiv");
}

TEST_F(FormRegistryTest, UnloadRemovesAndDeletesUnlessTheWindowRefuses) {
    QPointer<QWidget> stays(&loadForm<TestForm>("frm_Memo", true));
    QPointer<QWidget> goes(&loadForm<TestForm>("frm_Search"));
    EXPECT_FALSE(unloadForm(stays));
    EXPECT_TRUE(isLoaded(stays));
    EXPECT_TRUE(unloadForm(goes));
    EXPECT_FALSE(isLoaded(goes));
    EXPECT_EQ(findForm("FRM_SEARCH"), nullptr);
    // The window has left the collection already, but the object itself dies only here.
    flushDeletes();
    EXPECT_TRUE(goes.isNull());
    EXPECT_FALSE(stays.isNull());
    EXPECT_FALSE(unloadForm(nullptr));
}

TEST_F(FormRegistryTest, DestroyedWindowLeavesTheCollection) {
    {
        // Lives on the stack and is not unloaded, so its entry can go only through the destroyed
        // signal.
        TestForm local("frm_Ascent");
        EXPECT_EQ(findForm("FRM_ASCENT"), &local);
    }
    EXPECT_EQ(findForm("FRM_ASCENT"), nullptr);
    EXPECT_TRUE(loadedForms().isEmpty());
}

TEST_F(FormRegistryTest, MdiChildIsUnloadedWithItsFrame) {
    QMdiArea area;
    auto& child = loadForm<TestForm>("frm_Hitlist");
    // addSubWindow puts the child into a frame, which becomes its parent; unloadForm finds the
    // frame that way and closes it instead.
    QPointer<QMdiSubWindow> frame(area.addSubWindow(&child));
    frame->show();
    EXPECT_TRUE(unloadForm(&child));
    flushDeletes();
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());
}
