#pragma once
// kvscan is built with hidden symbols: the functions that its public
// headers mark with KVSCAN_API are the only ones the library exports.

#ifndef KVSCAN_API
#define KVSCAN_API __attribute__((visibility("default")))
#endif
