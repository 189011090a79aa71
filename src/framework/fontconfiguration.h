#pragma once

// The system's font configuration (every configuration file of the font library, read and parsed)
// is read on a thread of its own while the program connects to the window system, which needs no
// fonts; the first window's text then finds it read instead of waiting for it.
//
//   fw::FontConfigurationReader fonts; // before the QApplication
//   QApplication qtApp(argc, argv);
//   fonts.wait();                      // before the first font is looked up
//
// Where the platform's fonts are not configured that way, it does nothing.

#include <thread>

namespace quorvel::fw {

class FontConfigurationReader {
  public:
    FontConfigurationReader();
    ~FontConfigurationReader();
    FontConfigurationReader(const FontConfigurationReader&) = delete;
    FontConfigurationReader& operator=(const FontConfigurationReader&) = delete;

    // Returns once the configuration is read (at once when it was, or is not read here).
    void wait();

  private:
    std::thread m_thread;
};

} // namespace quorvel::fw
