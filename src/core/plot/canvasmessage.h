#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quorvel {

// A keyed collection that the plot canvas sends to its window (the readout of a line, the
// interface under the pointer). Entries keep the order in which they were added.
class CanvasMessage {
  public:
    using Value = std::variant<double, int, std::string>;

    void add(std::string key, Value value);
    bool has(std::string_view key) const { return find(key) != nullptr; }
    const Value* find(std::string_view key) const;
    // The entry as a Double (an Integer entry is widened); NaN when absent or text.
    double number(std::string_view key) const;
    // The entry as text; empty when absent or a number.
    std::string text(std::string_view key) const;
    std::size_t count() const { return m_entries.size(); }
    const std::vector<std::pair<std::string, Value>>& entries() const { return m_entries; }

  private:
    std::vector<std::pair<std::string, Value>> m_entries;
};

// "App Vel" and "Intercept" of a line.
CanvasMessage lineMessage(double appVel, double intercept);
// The one entry "text" = "": the pointer left a line.
CanvasMessage blankTextMessage();
// The one entry "ID" = "No match": no edge of a polygon lies above or below the pointer.
CanvasMessage noMatchMessage();

} // namespace quorvel
