#pragma once
// Small edits of field texts.

#include <QString>

namespace tvx::services {

// Counts a text up by one from its last character: 0-8, A-Y and a-y step
// to the next character; 9, Z and z wrap to 0, A and a and carry to the
// character before; other characters are passed over by the carry. A carry
// past the first character is lost (99 gives 00). "" stays "".
void Inc_AlnumValue(QString& Value);

// Replaces the first character of Text that occurs in FromSet by the
// character at the same place of ToSet; nothing when the sets differ in
// length.
void Replace_Chars(QString& Text, const QString& FromSet, const QString& ToSet);

} // namespace tvx::services
