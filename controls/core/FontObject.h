/*
 * Wraps a tvx::FontValue in a QObject so that edits to it can be observed. The setters store
 * through change(), which signals only a real difference; setSize() first drops unusable sizes,
 * and setValue() swaps the whole value under a single signal. FontChanged carries no argument, so
 * listeners read the new state back through value() or font().
 */
#pragma once
// A font object that controls hold by reference, as the forms runtime hands
// fonts around: a window that changes Name, Size, Bold or Charset of the
// object it got from a control's Font changes that control's font. Several
// controls may share one object.

#include "platform/propertybag/FontValue.h"

#include <QFont>
#include <QObject>

#include <algorithm>

namespace kvcontrols {

class FontObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ name WRITE setName NOTIFY FontChanged)
    Q_PROPERTY(double Size READ size WRITE setSize NOTIFY FontChanged)
    Q_PROPERTY(bool Bold READ bold WRITE setBold NOTIFY FontChanged)
    Q_PROPERTY(bool Italic READ italic WRITE setItalic NOTIFY FontChanged)
    Q_PROPERTY(bool Underline READ underline WRITE setUnderline NOTIFY FontChanged)
    Q_PROPERTY(bool Strikethrough READ strikethrough WRITE setStrikethrough NOTIFY FontChanged)
    Q_PROPERTY(int Weight READ weight WRITE setWeight NOTIFY FontChanged)
    Q_PROPERTY(int Charset READ charset WRITE setCharset NOTIFY FontChanged)

  public:
    explicit FontObject(QObject* parent = nullptr) : QObject(parent) {}
    FontObject(const tvx::FontValue& value, QObject* parent) : QObject(parent), value_(value) {}

    QString name() const { return value_.name; }
    double size() const { return value_.size; }
    bool bold() const { return value_.bold(); }
    bool italic() const { return value_.italic; }
    bool underline() const { return value_.underline; }
    bool strikethrough() const { return value_.strikethrough; }
    int weight() const { return value_.weight; }
    int charset() const { return value_.charset; }

    void setName(const QString& v) { change(value_.name, v); }
    void setSize(double v);
    // Bold is stored as a weight, so this overwrites any finer setting: setBold(false) on a font
    // of weight 300 raises it to 400.
    void setBold(bool v) { change(value_.weight, v ? 700 : 400); }
    void setItalic(bool v) { change(value_.italic, v); }
    void setUnderline(bool v) { change(value_.underline, v); }
    void setStrikethrough(bool v) { change(value_.strikethrough, v); }
    // Limited to 1..1000, the range toQFont() also keeps to: 0 becomes 1 and 1200 becomes 1000.
    void setWeight(int v) { change(value_.weight, std::clamp(v, 1, 1000)); }
    void setCharset(int v) { change(value_.charset, v); }

    const tvx::FontValue& value() const { return value_; }
    void setValue(const tvx::FontValue& v);
    QFont font() const { return toQFont(value_); }

    static QFont toQFont(const tvx::FontValue& v);
    static tvx::FontValue fromQFont(const QFont& f);

  signals:
    void FontChanged();

  private:
    // The field is stored before the signal goes out, so a slot that reads value() sees the new
    // state. An equal value emits nothing, which also stops listeners that set each other's fonts
    // from going round in circles.
    template <typename T> void change(T& field, const T& v) {
        if (field == v)
            return;
        field = v;
        emit FontChanged();
    }

    tvx::FontValue value_;
};

} // namespace kvcontrols
