/*
 * Builds and reads the keyed messages that the plot canvas hands on: add appends a key with a
 * double, int or string value, and every reader goes through find, a linear scan from the oldest
 * entry. number and text return NaN or an empty string for a missing key or an entry of the other
 * kind, rather than failing.
 */
#include "core/plot/canvasmessage.h"

#include <cmath>
#include <limits>

namespace quorvel {

void CanvasMessage::add(std::string key, Value value)
{
    m_entries.emplace_back(std::move(key), std::move(value));
}

const CanvasMessage::Value* CanvasMessage::find(std::string_view key) const
{
    // Nothing replaces a key, so when a key was added twice, its first entry is found.
    for (const auto& [k, v] : m_entries)
        if (k == key)
            return &v;
    return nullptr;
}

double CanvasMessage::number(std::string_view key) const
{
    const Value* v = find(key);
    if (v == nullptr)
        return std::numeric_limits<double>::quiet_NaN();
    if (const double* d = std::get_if<double>(v))
        return *d;
    if (const int* i = std::get_if<int>(v))
        return *i;
    return std::numeric_limits<double>::quiet_NaN();
}

std::string CanvasMessage::text(std::string_view key) const
{
    const Value* v = find(key);
    if (v == nullptr)
        return {};
    if (const std::string* s = std::get_if<std::string>(v))
        return *s;
    return {};
}

CanvasMessage lineMessage(double appVel, double intercept)
{
    CanvasMessage m;
    m.add("App Vel", appVel);
    m.add("Intercept", intercept);
    return m;
}

CanvasMessage blankTextMessage()
{
    CanvasMessage m;
    m.add("text", std::string());
    return m;
}

CanvasMessage noMatchMessage()
{
    CanvasMessage m;
    m.add("ID", std::string("No match"));
    return m;
}

} // namespace quorvel
