#pragma once

// Writing a whole file so that a failed write never destroys the old one: the bytes go to a
// temporary file beside it, which is renamed over the old file only when everything was written.
//
//   QString error;
//   if (!fw::saveFileAtomically(path, bytes, error))
//       ... report error (the reason the system gave) ...

#include <QString>

#include <string>

namespace quorvel::fw {

// Writes `bytes` to `path` in place of its old contents. Returns false, with the reason in `error`,
// when the file could not be opened, written or renamed; the old file is then left as it was.
bool saveFileAtomically(const QString& path, const std::string& bytes, QString& error);

} // namespace quorvel::fw
