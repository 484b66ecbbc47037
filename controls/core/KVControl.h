#pragma once
// What the six controls share as ActiveX-style controls inside a Qt form:
//  - change notification: every setter of a persisted property emits
//    PropertyChanged(name), so a designer marks the form modified;
//  - late binding: members are reached by dispatch number (or name) through
//    the table in DispatchTable.cpp; properties are Q_PROPERTYs, methods
//    Q_INVOKABLE, events signals;
//  - persistence: initProperties() for a newly placed control (the
//    constructor runs it), readProperties()/writeProperties() for the form's
//    property bag;
//  - the font object held by reference (Font);
//  - the ambient values of the host: its font and text alignment.
// Errors reach the caller as ControlError exceptions.

#include "controls/core/DispatchTable.h"
#include "controls/core/FontObject.h"

#include "platform/propertybag/PropertyBag.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <cstdint>

namespace kvcontrols {

class KVControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(kvcontrols::FontObject* Font READ fontObject WRITE setFontObject)

  public:
    // The class name without namespace: "KVButton" ...
    QString controlClass() const;
    // The name a host creates the control by: "KVControlCollection.KVButton".
    QString progId() const { return QStringLiteral("KVControlCollection.") + controlClass(); }

    // Late binding. Unknown numbers and names throw ControlError
    // (kErrMemberNotFound); errors of the member itself pass through.
    QVariant propertyByDispid(int32_t dispid) const;
    void setPropertyByDispid(int32_t dispid, const QVariant& value);
    QVariant propertyByName(const QString& name) const;
    void setPropertyByName(const QString& name, const QVariant& value);
    void invokeByDispid(int32_t dispid);
    // The signal of an event, for the host to connect to. Event arguments are
    // passed by reference; connect with a direct connection.
    QMetaMethod eventByDispid(int32_t dispid) const;

    virtual void initProperties() = 0;
    virtual void readProperties(const tvx::PropertyBag& bag) = 0;
    virtual void writeProperties(tvx::PropertyBag& bag) const = 0;

    // The font object, held by reference: changes made to it in place reach
    // the control. Setting another object makes the control follow that one.
    FontObject* fontObject() const;
    void setFontObject(FontObject* font);
    QFont currentFont() const { return fontObject()->font(); }

  signals:
    void PropertyChanged(const QString& name);
    // The extender's focus events: the control (or its inner text box) got
    // or lost the keyboard focus. Not dispatch members of the control.
    void GotFocus();
    void LostFocus();

  protected:
    explicit KVControl(QWidget* parent);

    void reportChanged(const QString& name) { emit PropertyChanged(name); }

    // The host's font and text alignment. A host form may set the dynamic
    // property "TextAlign" to give its alignment; without it, 0.
    QFont ambientFont() const;
    int ambientTextAlign() const;

    // Makes the control's own font object current with `value`, without any
    // report (loading and defaults).
    void resetFont(const tvx::FontValue& value);
    tvx::FontValue ambientFontValue() const { return FontObject::fromQFont(ambientFont()); }

    // Called whenever the current font changes, by reference or in place.
    virtual void fontChanged() { update(); }

  private:
    void followFont(FontObject* font);
    const DispatchMember& memberOrThrow(MemberKind kind, int32_t dispid) const;
    QMetaProperty propertyOrThrow(const QString& name) const;

    FontObject* ownFont_;
    QPointer<FontObject> font_;
    tvx::FontValue lastFontValue_; // kept for when a shared font object goes away
    QMetaObject::Connection fontConnection_;
    QMetaObject::Connection fontGoneConnection_;
};

} // namespace kvcontrols
