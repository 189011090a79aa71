/*
 * Keeps one replaceable opener in a function-local static, defaulting to
 * QDesktopServices::openUrl; openSystemBrowser calls it unless it is empty, and
 * setSystemBrowserOpener swaps it and returns the replaced one.
 */
#include "framework/help/systembrowser.h"

#include <QDesktopServices>

namespace quorvel::fw {

namespace {
BrowserOpener& opener()
{
    static BrowserOpener current = [](const QUrl& address) { QDesktopServices::openUrl(address); };
    return current;
}
} // namespace

void openSystemBrowser(const QUrl& address)
{
    if (opener())
        opener()(address);
}

BrowserOpener setSystemBrowserOpener(BrowserOpener replacement)
{
    BrowserOpener previous = std::move(opener());
    opener() = std::move(replacement);
    return previous;
}

} // namespace quorvel::fw
