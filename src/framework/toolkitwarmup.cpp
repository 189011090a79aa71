#include "framework/toolkitwarmup.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>
#include <QString>

#ifdef QUORVEL_HAVE_QTDBUS
#include <QDBusConnection>
#endif

#include <system_error>
#include <utility>

namespace quorvel::fw {

namespace {

constexpr char kBusAddress[] = "DBUS_SESSION_BUS_ADDRESS";

// A thread for f, or none where no thread can be made: the toolkit then does the work itself at
// its first use, as it always would.
template <typename F> std::thread startThread(F&& f)
{
    try {
        return std::thread(std::forward<F>(f));
    } catch (const std::system_error&) {
        return {};
    }
}

// The places the bus library finds a session bus at: the address given, or the bus of the user's
// session in the runtime folder.
bool sessionBusConfigured()
{
    if (qEnvironmentVariableIsSet(kBusAddress))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// Without a bus configured the library starts one with its launcher, looked for in the system's
// program folder and along the path.
bool busLauncherInstalled()
{
    const QString launcher = QStringLiteral("dbus-launch");
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (QFileInfo(QString::fromLatin1(folder) + QLatin1Char('/') + launcher).isExecutable())
            return true;
    return !QStandardPaths::findExecutable(launcher).isEmpty();
}

// Reading a picture of no named format asks every image format plugin whether it can read it,
// which loads them all.
void loadImagePlugins()
{
    QByteArray bytes;
    {
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        QImage(1, 1, QImage::Format_RGB32).save(&out, "PNG");
    }
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader(&in).format();
}

} // namespace

ToolkitWarmUp::ToolkitWarmUp()
{
#ifdef QUORVEL_HAVE_QTDBUS
    // An address where nothing answers, for the toolkit's one attempt (it keeps the failed connection
    // and does not try again).
    if (!sessionBusConfigured() && !busLauncherInstalled()) {
        qputenv(kBusAddress, "unix:path=/nonexistent/no-session-bus");
        m_closedBus = true;
    }
#endif
}

ToolkitWarmUp::~ToolkitWarmUp()
{
    wait();
}

void ToolkitWarmUp::start()
{
#ifdef QUORVEL_HAVE_QTDBUS
    // Where a bus must be started first, the toolkit starts it at its first use, as it always would: the
    // process started makes every thread of this one slower while it runs.
    if (m_closedBus || sessionBusConfigured())
        m_bus = startThread([] { QDBusConnection::sessionBus(); });
    // The attempt at the closed address is made before the address is taken out again.
    if (m_closedBus && !m_bus.joinable())
        QDBusConnection::sessionBus();
#endif
    m_fontsAndImages = startThread([] {
        QFontDatabase::families();
        loadImagePlugins();
    });
}

void ToolkitWarmUp::wait()
{
    for (std::thread* t : {&m_bus, &m_fontsAndImages})
        if (t->joinable())
            t->join();
    if (m_closedBus) {
        qunsetenv(kBusAddress);
        m_closedBus = false;
    }
}

} // namespace quorvel::fw
