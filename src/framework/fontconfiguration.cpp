#include "framework/fontconfiguration.h"

#ifdef QUORVEL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <system_error>

namespace quorvel::fw {

FontConfigurationReader::FontConfigurationReader()
{
#ifdef QUORVEL_HAVE_FONTCONFIG
    // The library keeps the first configuration made; the toolkit's own call later finds it there.
    // Without a thread the toolkit reads it itself, as it always would.
    try {
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
    }
#endif
}

FontConfigurationReader::~FontConfigurationReader()
{
    wait();
}

void FontConfigurationReader::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace quorvel::fw
