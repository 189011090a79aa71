#pragma once

// A "full disk" for the test that holds it: while it lives, this process can write no file beyond
// `bytes` bytes (RLIMIT_FSIZE), and the signal that such a write raises is ignored, so the write
// fails with EFBIG as on a file system that has no room left. Files already larger stay readable.
//
//   { test::FullDisk full(16);  ... save a file of more than 16 bytes: it must fail ... }

#include <csignal>
#include <sys/resource.h>

namespace quorvel::test {

class FullDisk {
  public:
    explicit FullDisk(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // False when the system refused the limit; the test cannot show anything then.
    bool active() const { return m_active; }

  private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

} // namespace quorvel::test
