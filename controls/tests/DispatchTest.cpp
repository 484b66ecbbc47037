// Late binding: every dispatch number names a real member, hosts read, set,
// call and connect by number, and the factory creates controls by class name.

#include "controls/button/KVButton.h"
#include "controls/core/ControlError.h"
#include "controls/core/DispatchTable.h"
#include "controls/factory/ControlFactory.h"
#include "controls/floodbar/KVFloodBar.h"
#include "controls/label/KVLabel.h"
#include "controls/maskedtext/KVMaskedText.h"

#include <QMetaProperty>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kvcontrols;

// The loop walks the factory's own class list, so a class added there is checked without touching
// this test. Properties and methods are looked up in the Qt meta-object, events through
// eventByDispid, which throws when the number is unknown.
TEST(DispatchTable, EveryMemberExistsOnItsControl) {
    QWidget form;
    for (const QString& progId : controlClassNames()) {
        KVControl* control = createControl(progId, &form);
        ASSERT_NE(control, nullptr) << progId.toStdString();
        EXPECT_EQ(control->progId(), progId);
        // The name is kept in a local because the string_views below only borrow its bytes; a view
        // of a temporary would dangle.
        const QByteArray cls = control->controlClass().toLatin1();
        const auto members = dispatchMembers(std::string_view(cls.constData(), size_t(cls.size())));
        // An empty table would let the member loop pass without checking anything, so it stops the
        // test here.
        ASSERT_FALSE(members.empty());
        const QMetaObject* mo = control->metaObject();
        for (const auto& m : members) {
            switch (m.kind) {
            case MemberKind::Property:
                EXPECT_GE(mo->indexOfProperty(m.name), 0) << cls.constData() << "." << m.name;
                break;
            case MemberKind::Method:
                // indexOfMethod matches a full signature, so the added "()" finds only methods
                // that can be called without arguments.
                EXPECT_GE(mo->indexOfMethod(QByteArray(m.name) + "()"), 0) << m.name;
                break;
            case MemberKind::Event:
                EXPECT_NO_THROW(control->eventByDispid(m.dispid)) << m.name;
                break;
            }
            // Numbers are unique within a kind.
            EXPECT_EQ(
                findMember(std::string_view(cls.constData(), size_t(cls.size())), m.kind, m.dispid),
                &m);
        }
    }
    // A name the factory does not know gives a null pointer, not an exception.
    EXPECT_EQ(createControl("KVControlCollection.KVRollUp", &form), nullptr);
}

TEST(DispatchTable, HostsBindByNumber) {
    QWidget form;
    KVLabel label(&form);
    // Number 0 reaches a different property on each control: the caption here, the text on the
    // masked field below.
    label.setPropertyByDispid(0, QString("Name:"));
    EXPECT_EQ(label.caption(), "Name:");
    EXPECT_EQ(label.propertyByDispid(0).toString(), "Name:");
    // 0x80000005 does not fit a positive int, so it travels as -2147483643. The getter must give
    // back the same 32 bits as an unsigned value.
    label.setPropertyByDispid(propertyDispid(5), int(0x80000005u)); // a colour as a signed Long
    EXPECT_EQ(label.backColor(), 0x80000005u);

    KVMaskedText field(&form);
    field.setPropertyByDispid(propertyDispid(9), QString("##.##"));
    field.setPropertyByDispid(0, QString("12.05"));
    EXPECT_EQ(field.propertyByDispid(0).toString(), "12.05");
    // propertyDispid(0) is not the plain number 0: the line above reads the text with 0, this one
    // reads the integer 5.
    EXPECT_EQ(field.propertyByDispid(propertyDispid(0)).toInt(), 5);
    auto* font = field.propertyByDispid(kDispidStdFont).value<FontObject*>();
    ASSERT_NE(font, nullptr);
    font->setName("DejaVu Serif"); // changed in place, in effect at once
    EXPECT_EQ(field.innerTextBox()->font().family(), "DejaVu Serif");

    KVButton button(&form);
    int clicks = 0;
    // The number resolves to a QMetaMethod, which is what lets the spy below connect without
    // naming the signal in code.
    QMetaMethod click = button.eventByDispid(kDispidStdClick);
    EXPECT_EQ(click.name(), "Click");
    QSignalSpy spy(&button, click); // a host connects by the event's number
    QObject::connect(&button, &KVButton::Click, [&] { ++clicks; });
    // Setting the property to true raises Click once. The spy and the typed connection must both
    // see it, so each count is 1.
    button.setPropertyByDispid(0, true);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(spy.count(), 1);
    // With this setting at 1 the value follows the button state: putting the button down makes it
    // true and ButtonUp makes it false.
    button.setPropertyByName("mechanicalaction", 1);
    button.setPropertyByDispid(propertyDispid(1), 0); // ButtonState down
    EXPECT_TRUE(button.value());
    button.invokeByDispid(0x60030018); // ButtonUp
    EXPECT_FALSE(button.value());
    // Nothing is checked afterwards; the call only has to get through without throwing.
    button.invokeByDispid(0x60030017); // Refresh

    KVFloodBar bar(&form);
    // The write and the read use different numbers, so this also shows that setting one property
    // updates another.
    bar.setPropertyByDispid(propertyDispid(7), 42.0);
    EXPECT_FLOAT_EQ(bar.propertyByDispid(propertyDispid(4)).toFloat(), 42);
}

TEST(DispatchTable, UnknownAndReadOnlyMembersAreErrors) {
    QWidget form;
    KVFloodBar bar(&form);
    auto expectError = [](const std::function<void()>& call, int32_t number) {
        try {
            call();
            // Reached only when the call returned normally. An exception of another type is not
            // caught here and fails the test by itself.
            ADD_FAILURE() << "no error";
        } catch (const ControlError& e) {
            EXPECT_EQ(e.number(), number);
        }
    };
    expectError([&] { bar.propertyByDispid(propertyDispid(40)); }, kErrMemberNotFound);
    expectError([&] { bar.invokeByDispid(0x60030099); }, kErrMemberNotFound);
    expectError([&] { bar.eventByDispid(-600); }, kErrMemberNotFound); // no Click on a bar
    // This number does exist, so the error must differ from the one for unknown members.
    expectError([&] { bar.setPropertyByDispid(propertyDispid(15), 1); }, kErrReadOnlyProperty);
}

TEST(FontObjects, SharedByReferenceAndChangedInPlace) {
    QWidget form;
    KVLabel a(&form), b(&form);
    FontObject* shared = a.fontObject();
    b.setFontObject(shared);
    // The change is made after sharing and through the object alone, so both labels have to pick
    // it up without another setFontObject call.
    shared->setBold(true);
    EXPECT_TRUE(a.currentFont().bold());
    EXPECT_TRUE(b.currentFont().bold());
    {
        // The object lives on the stack and dies at the closing brace, so the label may neither
        // delete it nor go on using its address.
        FontObject temporary(tvx::FontValue{"DejaVu Sans", 12, 400, true, false, false, 0},
                             nullptr);
        a.setFontObject(&temporary);
        EXPECT_TRUE(a.currentFont().italic());
    }
    // The object went away: the label keeps a copy of what it showed.
    EXPECT_TRUE(a.currentFont().italic());
    // fontObject() must still return a usable object, now holding the size 12 taken from the one
    // that was destroyed.
    EXPECT_EQ(a.fontObject()->size(), 12);
}
