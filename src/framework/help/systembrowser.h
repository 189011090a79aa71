#pragma once

#include <QUrl>
#include <functional>

namespace quorvel::fw {

// Opens an address in the system web browser (or mail program). Tests replace the
// opener so that nothing leaves the test; the replacement returns the previous one.
using BrowserOpener = std::function<void(const QUrl&)>;
void openSystemBrowser(const QUrl& address);
BrowserOpener setSystemBrowserOpener(BrowserOpener opener);

} // namespace quorvel::fw
