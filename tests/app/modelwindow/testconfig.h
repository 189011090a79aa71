#pragma once

#include <QByteArray>
#include <QDir>
#include <QtGlobal>

namespace quorvel::test {

// Gives these tests a configuration folder of their own, so other test programs running at the
// same time never see or remove this one's preferences file.
inline void useOwnConfigFolder()
{
    static const QByteArray folder =
        (qEnvironmentVariable("XDG_CONFIG_HOME", QDir::temp().filePath("quorvel-config")) + "-modelwindow")
            .toUtf8();
    qputenv("XDG_CONFIG_HOME", folder);
}

} // namespace quorvel::test
