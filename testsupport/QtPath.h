#pragma once
// A test folder's path as Qt takes it.

#include <QString>

#include <filesystem>

namespace tvx::test {

inline QString qpath(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

} // namespace tvx::test
