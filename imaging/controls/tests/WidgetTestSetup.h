#pragma once
// Widget tests of the controls run offscreen, in the Fusion style, at a
// fixed 96 dpi, so pictures and sizes are the same on every machine.

namespace tvx::kvscan::test {

void prepareWidgetTests();

} // namespace tvx::kvscan::test
