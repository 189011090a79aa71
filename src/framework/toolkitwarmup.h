#pragma once

// Parts of the toolkit that load at their first use, on the thread that first uses them, are made
// ready sooner, so that the first window does not wait for them:
//   - the session bus, which the toolkit connects to at the first window (for a desktop that shows
//     the menus itself, for accessibility). Where a bus is configured it is connected on a thread of
//     its own. Where none is configured and none can be started (no bus launcher is installed), the
//     bus library would still start a process to look for a launcher before it fails; the attempt
//     fails at once instead, with the same outcome;
//   - the list of the system's fonts, which the first font looked up needs;
//   - the image format plugins, which the first picture read from a file loads, every one of them.
//
//   fw::ToolkitWarmUp warmUp;  // first in main, before any thread is started
//   QApplication qtApp(argc, argv);
//   warmUp.start();            // after the QApplication
//   ...                        // the first window shown
//   warmUp.wait();             // before the QApplication ends
//
// Nothing is made here that the toolkit would not make itself, and nothing differently: only sooner.

#include <thread>

namespace quorvel::fw {

class ToolkitWarmUp {
  public:
    ToolkitWarmUp();
    ~ToolkitWarmUp();
    ToolkitWarmUp(const ToolkitWarmUp&) = delete;
    ToolkitWarmUp& operator=(const ToolkitWarmUp&) = delete;

    void start();
    // Returns once the threads are done; the address set for the bus's first attempt is taken out again,
    // so that the programs this one starts do not inherit it.
    void wait();

  private:
    // The session bus's address was set here for the toolkit's first attempt.
    bool m_closedBus = false;
    std::thread m_bus;
    std::thread m_fontsAndImages;
};

} // namespace quorvel::fw
