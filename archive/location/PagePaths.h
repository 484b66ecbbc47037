#pragma once
// Where page files lie. Page-file number n lives at
// <base>/AA/BB/CC/AABBCCDD.TIF, AABBCCDD being n with eight digits; inside an
// archive the base is the folder <archive>.QBX.

#include <QString>

#include <cstdint>

namespace tvx::archive {

// The highest page-file number the eight-digit names can hold.
inline constexpr std::int32_t kMaxPageFileNumber = 99'999'999;

// Base & "/AA/BB/CC/AABBCCDD.TIF"; creates and checks nothing. A number
// outside 0 to 99,999,999 is a run-time error 5: cutting it to eight digits
// would name another page's file.
QString Get_ImagePath(const QString& Base, std::int32_t Number);

// The page path inside the archive folder of ArchivePath (with or without
// its ".QBX" or ".QBF"), creating the missing folder levels; for Number 0 the
// archive's temporary page file "tempimage.$$$". "" when a folder cannot be
// made or the number has no page path.
QString Get_ContainerImagePath(const QString& ArchivePath, std::int32_t Number);

} // namespace tvx::archive
