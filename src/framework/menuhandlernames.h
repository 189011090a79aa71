#pragma once

// The names a table of menu handlers holds, in name order (what a window or the application registered).

#include <QString>

#include <vector>

namespace quorvel::fw {

template <class Handlers> std::vector<QString> menuHandlerNamesOf(const Handlers& handlers)
{
    std::vector<QString> names;
    names.reserve(handlers.size());
    for (const auto& entry : handlers)
        names.push_back(entry.first);
    return names;
}

} // namespace quorvel::fw
