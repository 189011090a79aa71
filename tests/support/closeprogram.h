#pragma once

#include <memory>

namespace quorvel {
class App;
}

namespace quorvel::test {

// Ends a program that a test started: quitting and writing preferences are heard of no more, every
// window (a hidden model window too) is deleted with what it left for deferred deletion, and the
// program object goes.
void closeProgram(std::unique_ptr<App>& app);

} // namespace quorvel::test
