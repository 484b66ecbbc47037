#pragma once
// A font as a form stores it: the description of a font object, not a live
// font. Controls turn it into their font object when the form loads.

#include <QMetaType>
#include <QString>

namespace tvx {

struct FontValue {
    QString name;
    double size = 8.25; // points
    int weight = 400;   // 100-900, 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    int charset = 0; // kept for the forms that set it; Qt picks glyphs itself

    bool bold() const { return weight >= 600; }
    friend bool operator==(const FontValue&, const FontValue&) = default;
};

} // namespace tvx

Q_DECLARE_METATYPE(tvx::FontValue)
