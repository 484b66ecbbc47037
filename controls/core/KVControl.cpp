/*
 * Carries out late binding and font tracking for the controls. A dispatch number is looked up in
 * the table of the control's class, the name found there leads to the Qt property, method or
 * signal, and a failed lookup throws ControlError. For fonts, the control owns one FontObject and
 * follows either that one or a shared one. followFont() is the single place where the followed
 * object changes; it keeps a copy of the last value, so the control can outlive a shared font.
 */
#include "controls/core/KVControl.h"

#include "controls/core/ControlError.h"
#include "controls/core/DispatchTable.h"

#include <QApplication>
#include <QMetaProperty>

namespace kvcontrols {

namespace {

ControlError memberNotFound(const QString& what) {
    return {kErrMemberNotFound, QStringLiteral("Member not found: %1").arg(what)};
}

} // namespace

// followFont() ends in the virtual fontChanged(), which during this constructor runs the base
// version, so a derived class's override is not told of this first font.
KVControl::KVControl(QWidget* parent) : QWidget(parent), ownFont_(new FontObject(this)) {
    ownFont_->setValue(ambientFontValue());
    followFont(ownFont_);
}

// The meta-object's class name includes the namespace, as in kvcontrols::KVButton; the part after
// the last colon is the key into the dispatch table.
QString KVControl::controlClass() const {
    QString name = QString::fromLatin1(metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

const DispatchMember& KVControl::memberOrThrow(MemberKind kind, int32_t dispid) const {
    const QByteArray cls = controlClass().toLatin1();
    const DispatchMember* m =
        findMember(std::string_view(cls.constData(), size_t(cls.size())), kind, dispid);
    if (!m)
        throw memberNotFound(QStringLiteral("%1 dispid %2").arg(controlClass()).arg(dispid));
    return *m;
}

QVariant KVControl::propertyByDispid(int32_t dispid) const {
    return propertyByName(QString::fromLatin1(memberOrThrow(MemberKind::Property, dispid).name));
}

void KVControl::setPropertyByDispid(int32_t dispid, const QVariant& value) {
    setPropertyByName(QString::fromLatin1(memberOrThrow(MemberKind::Property, dispid).name), value);
}

// The table decides which names can be reached, so a QWidget property that is not listed counts as
// not found. Its spelling is then used for Qt's case-sensitive lookup: "forecolor" finds the entry
// "ForeColor".
QMetaProperty KVControl::propertyOrThrow(const QString& name) const {
    const QByteArray cls = controlClass().toLatin1();
    const QByteArray key = name.toLatin1();
    const DispatchMember* m = findMemberByName(
        std::string_view(cls.constData(), size_t(cls.size())), MemberKind::Property,
        std::string_view(key.constData(), size_t(key.size())));
    if (!m)
        throw memberNotFound(name);
    return metaObject()->property(metaObject()->indexOfProperty(m->name));
}

QVariant KVControl::propertyByName(const QString& name) const {
    return propertyOrThrow(name).read(this);
}

void KVControl::setPropertyByName(const QString& name, const QVariant& value) {
    const QMetaProperty prop = propertyOrThrow(name);
    if (!prop.isWritable())
        throw ControlError(kErrReadOnlyProperty,
                           QStringLiteral("Property is read-only: %1").arg(name));
    QVariant v = value;
    if (prop.metaType() == QMetaType::fromType<FontObject*>() && !v.value<FontObject*>()) {
        // A font given by value: the control takes a font object of its own.
        tvx::FontValue fv = v.canConvert<tvx::FontValue>()
                                ? v.value<tvx::FontValue>()
                                : FontObject::fromQFont(v.value<QFont>());
        auto* fresh = new FontObject(fv, this);
        v = QVariant::fromValue(fresh);
    } else if (prop.metaType().id() == QMetaType::UInt && v.metaType().id() == QMetaType::Int) {
        // The bits are kept: -2147483633 becomes 0x8000000F.
        v = QVariant(quint32(v.toInt())); // colours given as signed 32-bit values
    }
    // write() returns false when Qt cannot convert the value to the property's type.
    if (!prop.write(this, v))
        throw ControlError(kErrTextBoxInvalidValue, QStringLiteral("Invalid property value"));
}

void KVControl::invokeByDispid(int32_t dispid) {
    const DispatchMember& m = memberOrThrow(MemberKind::Method, dispid);
    // The direct connection makes the method run in this call, so it has finished on return.
    if (!QMetaObject::invokeMethod(this, m.name, Qt::DirectConnection))
        throw memberNotFound(QString::fromLatin1(m.name));
}

QMetaMethod KVControl::eventByDispid(int32_t dispid) const {
    const DispatchMember& m = memberOrThrow(MemberKind::Event, dispid);
    const QMetaObject* mo = metaObject();
    // Starting at methodOffset() limits the search to what the concrete class declares itself, so
    // inherited signals such as GotFocus are not considered.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod method = mo->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.name() == m.name)
            return method;
    }
    throw memberNotFound(QString::fromLatin1(m.name));
}

// The QPointer turns null when a shared font object is deleted; the own font fills in until
// followFont() has switched over.
FontObject* KVControl::fontObject() const {
    return font_ ? font_.data() : ownFont_;
}

// Null is ignored and the current font stays. The control takes no ownership of the object it is
// given.
void KVControl::setFontObject(FontObject* font) {
    if (!font)
        return;
    followFont(font);
    reportChanged(QStringLiteral("Font"));
}

// The control may already be following ownFont_. Without the block, setValue() would trigger
// fontChanged() once and followFont() a second time.
void KVControl::resetFont(const tvx::FontValue& value) {
    ownFont_->blockSignals(true);
    ownFont_->setValue(value);
    ownFont_->blockSignals(false);
    followFont(ownFont_);
}

// The old connections are dropped first; otherwise the control would still react to a font it has
// left, and setting the same object twice would make each change count double.
void KVControl::followFont(FontObject* font) {
    disconnect(fontConnection_);
    disconnect(fontGoneConnection_);
    font_ = font;
    lastFontValue_ = font->value();
    fontConnection_ = connect(font, &FontObject::FontChanged, this, [this, font] {
        lastFontValue_ = font->value();
        fontChanged();
    });
    // ownFont_ is a child of the control and needs no such handler. The copy comes from
    // lastFontValue_ because the font's own members are already gone when destroyed is emitted.
    if (font != ownFont_) {
        // A shared font object that goes away leaves the control with a copy.
        fontGoneConnection_ = connect(font, &QObject::destroyed, this, [this] {
            ownFont_->blockSignals(true);
            ownFont_->setValue(lastFontValue_);
            ownFont_->blockSignals(false);
            followFont(ownFont_);
        });
    }
    fontChanged();
}

QFont KVControl::ambientFont() const {
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

int KVControl::ambientTextAlign() const {
    const QVariant v = parentWidget() ? parentWidget()->property("TextAlign") : QVariant();
    return v.isValid() ? v.toInt() : 0;
}

} // namespace kvcontrols
