#pragma once
// Window tests link this: a QApplication exists from the first test on.

namespace tvx::test {

// Forces the environment's creation; the environment registers itself, so
// calling this is only needed where nothing else refers to the library.
void ensureOffscreenApp();

} // namespace tvx::test
