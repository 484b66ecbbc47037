// The windows set their buttons and labels after every record shown: a value
// set again as it was draws nothing anew, a changed one draws the control once.

#include "controls/button/KVButton.h"
#include "controls/label/KVLabel.h"

#include <QApplication>
#include <QEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace kvcontrols;

namespace {

// Paint events that reach one widget.
class Paints : public QObject {
  public:
    explicit Paints(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

TEST(Repaint, AValueSetAgainAsItWasDrawsNothingAnew) {
    QWidget form;
    form.resize(200, 100);
    auto* button = new KVButton(&form);
    button->setGeometry(10, 10, 60, 24);
    auto* label = new KVLabel(&form);
    label->setGeometry(10, 50, 80, 20);
    label->setCaption(QStringLiteral("3"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    Paints buttonPaints(*button);
    Paints labelPaints(*label);

    button->setButtonEnabled(true);
    label->setCaption(QStringLiteral("3"));
    QApplication::processEvents();
    EXPECT_EQ(buttonPaints.count, 0);
    EXPECT_EQ(labelPaints.count, 0);

    button->setButtonEnabled(false);
    label->setCaption(QStringLiteral("4"));
    QApplication::processEvents();
    EXPECT_EQ(buttonPaints.count, 1);
    EXPECT_EQ(labelPaints.count, 1);
    EXPECT_FALSE(button->buttonEnabled());
    EXPECT_EQ(label->caption(), QStringLiteral("4"));
}

} // namespace
