#pragma once

#include <QString>
#include <filesystem>

namespace brindal::window {

// File names cross from Qt to the standard library in the local 8-bit encoding, the bytes the
// file system itself holds, so that no name is changed on the way.
std::filesystem::path ToPath(const QString& name);

}  // namespace brindal::window
