#pragma once
// The Qt widgets of kvscan (viewer, thumbnail list, print jobs) live in the
// namespace tvx::kvscan::controls; their classes carry KVSCAN_WIDGET and are
// the only C++ symbols the library shows beside its C functions.

#ifndef KVSCAN_WIDGET
#define KVSCAN_WIDGET __attribute__((visibility("default")))
#endif
