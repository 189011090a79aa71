#pragma once

// A folder this process cannot write into, for the test that holds it: while it lives, the folder
// is made read-only, and a process run as root (which ignores the folder's mode) gives up, on this
// thread, its power to override file permissions. Both come back when it ends.
//
//   { test::ReadOnlyFolder locked(dir.path());  ... a save into the folder must fail ... }

#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quorvel::test {

class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const QString& folder) : m_folder(folder)
    {
        m_oldPermissions = QFile::permissions(folder);
        m_active = QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        if (m_active && ::geteuid() == 0)
            m_active = dropOverride();
    }
    ~ReadOnlyFolder()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_oldCaps);
        QFile::setPermissions(m_folder, m_oldPermissions);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // False when the folder could not be locked; the test cannot show anything then.
    bool active() const { return m_active; }

  private:
    bool dropOverride()
    {
        m_header = {_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &m_header, m_oldCaps) != 0)
            return false;
        __user_cap_data_struct caps[2] = {m_oldCaps[0], m_oldCaps[1]};
        caps[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        if (::syscall(SYS_capset, &m_header, caps) != 0)
            return false;
        m_dropped = true;
        return true;
    }

    QString m_folder;
    QFile::Permissions m_oldPermissions;
    bool m_active = false;
    bool m_dropped = false;
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_oldCaps[2]{};
};

} // namespace quorvel::test
