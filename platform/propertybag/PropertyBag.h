#pragma once
// Named values that a host form saves with itself for each control on it.
// Names match without regard to case; a value equal to the default the writer
// gives is not stored, so a form file only carries what differs from a fresh
// control. Entries keep the order in which they were first written.

#include <QString>
#include <QVariant>

#include <vector>

namespace tvx {

// The kinds of value a bag holds. Anything else is refused by write().
enum class PropertyType : quint8 {
    Bool = 1,
    Int32 = 2,
    Single = 3,
    Double = 4,
    String = 5,
    Font = 6,    // tvx::FontValue
    Picture = 7, // QImage; a null image means "no picture"
};

struct PropertyEntry {
    QString name;
    QVariant value;
};

class PropertyBag {
  public:
    // Stores `value` under `name`, or drops the stored entry when the value
    // equals `defaultValue`. Returns false (and stores nothing) for a value
    // of a kind the bag cannot hold.
    bool write(const QString& name, const QVariant& value, const QVariant& defaultValue);

    // The stored value, or `defaultValue` when nothing is stored under `name`.
    QVariant read(const QString& name, const QVariant& defaultValue) const;

    bool contains(const QString& name) const;
    bool remove(const QString& name);
    void clear() { entries_.clear(); }

    const std::vector<PropertyEntry>& entries() const { return entries_; }
    QStringList names() const;
    bool isEmpty() const { return entries_.empty(); }

    // Adds an entry as a decoder found it, without the default rule.
    void insertRaw(const QString& name, const QVariant& value);

    // The kind of a value, when the bag can hold it.
    static bool typeOf(const QVariant& value, PropertyType& type);
    // Equality as the default rule sees it: numbers by value, fonts and
    // pictures by content, a null picture equal to an invalid variant.
    static bool sameValue(const QVariant& a, const QVariant& b);

  private:
    std::vector<PropertyEntry>::iterator find(const QString& name);
    std::vector<PropertyEntry>::const_iterator find(const QString& name) const;

    std::vector<PropertyEntry> entries_;
};

} // namespace tvx
