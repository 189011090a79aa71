#pragma once

#include <QString>

namespace quorvel {

// File > Open File reads regular files only: a device such as /dev/zero never ends and opening a named
// pipe blocks until a writer comes. For anything but a regular file (or a path that names nothing, whose
// reading reports itself) shows why it is refused and returns false, without opening the path; so too for a
// file far larger than any model or data file, whose size the message gives.
bool acceptedForOpening(const QString& path);

} // namespace quorvel
