#include "framework/systemclipboard.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

#ifdef QUORVEL_HAVE_XCB
#include <QByteArray>
#include <QDeadlineTimer>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#endif

namespace quorvel::fw {

namespace {

// A text that Qt has read whole, held to the most a paste takes: its bytes counted as UTF-8, as the text
// comes under X.
ClipboardReading readWhole(const QString& text)
{
    ClipboardReading reading;
    // Every character takes a byte at least: a text longer in characters is over without a count.
    if (text.size() > kMaxPastedBytes || text.toUtf8().size() > kMaxPastedBytes) {
        reading.outcome = ClipboardReading::Outcome::TooLarge;
        return reading;
    }
    reading.outcome = ClipboardReading::Outcome::Text;
    reading.text = text;
    return reading;
}

// Through Qt's clipboard, where the platform's own waits are all there is (no X, or no connection of the
// program's own to it): an owner that gives no list of formats within the bound is taken for one that did
// not answer.
class QtClipboard final : public SystemClipboard {
  public:
    ClipboardReading readText(QClipboard::Mode mode, int boundMs) override
    {
        const ClipboardReading::Outcome offered = offersText(mode, boundMs);
        if (offered != ClipboardReading::Outcome::Text)
            return {offered, {}};
        return readWhole(QGuiApplication::clipboard()->mimeData(mode)->text());
    }

    ClipboardReading::Outcome offersText(QClipboard::Mode mode, int boundMs) override
    {
        QElapsedTimer asking;
        asking.start();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
        const QStringList formats = data ? data->formats() : QStringList();
        if (formats.isEmpty())
            return asking.elapsed() < boundMs ? ClipboardReading::Outcome::NoText
                                              : ClipboardReading::Outcome::OwnerSilent;
        return data->hasText() ? ClipboardReading::Outcome::Text : ClipboardReading::Outcome::NoText;
    }
};

#ifdef QUORVEL_HAVE_XCB

// The protocol's predefined values, as the types they stand for.
constexpr xcb_atom_t kNoAtom = XCB_ATOM_NONE;
constexpr xcb_atom_t kString = XCB_ATOM_STRING;
constexpr xcb_atom_t kPrimary = XCB_ATOM_PRIMARY;
constexpr xcb_window_t kNoWindow = XCB_WINDOW_NONE;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XReply = std::unique_ptr<T, FreeDeleter>;

// Reads the X selections on a connection of its own to the display Qt uses, so that the wait for an owner is
// ours to bound. A selection that the program owns itself is read through Qt (its owner is Qt's connection,
// which cannot answer while this one waits).
//
// Each read asks through a window made for it and destroyed after it: an owner that answers late, or goes on
// sending parts after the read gave up, writes to a window that is gone, and the next read starts clean. One
// deadline bounds the whole read, parts included, and no more than kMaxPastedBytes are taken.
class XSelectionClipboard final : public SystemClipboard {
  public:
    // The reader, or null when no X connection can be made now. A connection that broke, or that could not
    // be made (a server that took no more clients, for a while), is made again at the next read.
    static XSelectionClipboard* instance()
    {
        static std::unique_ptr<XSelectionClipboard> reader;
        if (reader && xcb_connection_has_error(reader->m_c))
            reader.reset();
        if (!reader) {
            auto made = std::make_unique<XSelectionClipboard>();
            if (made->connect())
                reader = std::move(made);
        }
        return reader.get();
    }

    ~XSelectionClipboard() override
    {
        if (m_c)
            xcb_disconnect(m_c);
    }

    ClipboardReading readText(QClipboard::Mode mode, int boundMs) override
    {
        ClipboardReading reading;
        const QDeadlineTimer deadline(boundMs);
        if (const std::optional<ClipboardReading::Outcome> owner = askOwner(mode)) {
            reading.outcome = *owner;
            return reading;
        }
        if (ownedHere()) {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
            return data && data->hasText() ? readWhole(data->text()) : reading;
        }
        const Requestor requestor(*this);
        const xcb_atom_t selection = selectionAtom(mode);
        const xcb_timestamp_t time = serverTime(requestor.window, deadline);
        // What the owner offers, best first; an owner that lists nothing is asked for text all the same.
        const Transfer targets = convert(requestor.window, selection, m_targets, time, deadline);
        if (targets.outcome != Transfer::Given && targets.outcome != Transfer::Refused) {
            reading.outcome = outcomeOf(targets);
            return reading;
        }
        const bool refused = targets.outcome == Transfer::Refused;
        std::vector<xcb_atom_t> candidates =
            refused ? std::vector<xcb_atom_t>{m_utf8, kString} : textTargets(targets);
        for (const xcb_atom_t target : candidates) {
            const Transfer text = convert(requestor.window, selection, target, time, deadline);
            if (text.outcome == Transfer::Refused)
                continue;
            if (text.outcome != Transfer::Given) {
                reading.outcome = outcomeOf(text);
                return reading;
            }
            QByteArray bytes = text.data;
            while (bytes.endsWith('\0'))
                bytes.chop(1);
            reading.text = text.type == kString ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
            reading.outcome = ClipboardReading::Outcome::Text;
            return reading;
        }
        return reading;
    }

    ClipboardReading::Outcome offersText(QClipboard::Mode mode, int boundMs) override
    {
        const QDeadlineTimer deadline(boundMs);
        if (const std::optional<ClipboardReading::Outcome> owner = askOwner(mode))
            return *owner;
        if (ownedHere()) {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
            return data && data->hasText() ? ClipboardReading::Outcome::Text
                                           : ClipboardReading::Outcome::NoText;
        }
        const Requestor requestor(*this);
        const Transfer targets = convert(requestor.window, selectionAtom(mode), m_targets,
                                         serverTime(requestor.window, deadline), deadline);
        switch (targets.outcome) {
        case Transfer::Silent:
        case Transfer::Lost:
            return outcomeOf(targets);
        case Transfer::Refused: // an owner that lists no formats may still give text when asked
            return ClipboardReading::Outcome::Text;
        default:
            return textTargets(targets).empty() ? ClipboardReading::Outcome::NoText
                                                : ClipboardReading::Outcome::Text;
        }
    }

    bool connect()
    {
        // The display Qt's connection is on (the program may have been given one other than $DISPLAY); the
        // owner of a selection is then compared by its id with Qt's windows.
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* qt = x11 ? x11->connection() : nullptr;
        Display* display = x11 ? x11->display() : nullptr;
        if (!qt || !display)
            return false;
        const xcb_setup_t* qtSetup = xcb_get_setup(qt);
        m_qtBase = qtSetup->resource_id_base;
        m_qtMask = qtSetup->resource_id_mask;
        m_c = xcb_connect(DisplayString(display), nullptr);
        if (xcb_connection_has_error(m_c))
            return false;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        if (!screen)
            return false;
        m_root = screen->root;
        m_visual = screen->root_visual;
        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_utf8 = atom("UTF8_STRING");
        m_utf8Mime = atom("text/plain;charset=utf-8");
        m_plainMime = atom("text/plain");
        m_text = atom("TEXT");
        m_incr = atom("INCR");
        m_property = atom("QUORVEL_PASTE");
        return !xcb_connection_has_error(m_c) && m_property != kNoAtom;
    }

  private:
    struct Transfer {
        enum Outcome {
            Given,
            Refused,  // the owner answered that it cannot give this
            Silent,   // no answer, or not the whole answer, within the deadline
            TooLarge, // more than kMaxPastedBytes
            Lost,     // this reader's own connection broke
        } outcome = Given;
        xcb_atom_t type = kNoAtom;
        int format = 8;
        QByteArray data;

        static Transfer ended(Outcome outcome)
        {
            Transfer t;
            t.outcome = outcome;
            return t;
        }
    };

    // The window a read asks through, made for it and destroyed when it is over.
    struct Requestor {
        explicit Requestor(XSelectionClipboard& reader) : c(reader.m_c), window(xcb_generate_id(c))
        {
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_create_window(c, XCB_COPY_FROM_PARENT, window, reader.m_root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, reader.m_visual, XCB_CW_EVENT_MASK, &events);
            // What a read before this one left unread is of no use to it.
            while (xcb_generic_event_t* event = xcb_poll_for_event(c))
                std::free(event);
        }
        ~Requestor()
        {
            xcb_destroy_window(c, window);
            xcb_flush(c);
        }
        Requestor(const Requestor&) = delete;
        Requestor& operator=(const Requestor&) = delete;

        xcb_connection_t* c;
        xcb_window_t window;
    };

    static ClipboardReading::Outcome outcomeOf(const Transfer& t)
    {
        switch (t.outcome) {
        case Transfer::Silent:
            return ClipboardReading::Outcome::OwnerSilent;
        case Transfer::TooLarge:
            return ClipboardReading::Outcome::TooLarge;
        case Transfer::Lost:
            return ClipboardReading::Outcome::ConnectionLost;
        default:
            return ClipboardReading::Outcome::NoText;
        }
    }

    xcb_atom_t atom(const char* name)
    {
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(m_c, 0, static_cast<uint16_t>(std::strlen(name)), name);
        const XReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_c, cookie, nullptr));
        return reply ? reply->atom : kNoAtom;
    }

    xcb_atom_t selectionAtom(QClipboard::Mode mode) const
    {
        return mode == QClipboard::Selection ? kPrimary : m_clipboard;
    }

    // Nothing to ask of anybody (no owner: no text), or nullopt when an owner is to be asked.
    std::optional<ClipboardReading::Outcome> askOwner(QClipboard::Mode mode)
    {
        const XReply<xcb_get_selection_owner_reply_t> reply(
            xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, selectionAtom(mode)), nullptr));
        m_owner = reply ? reply->owner : kNoWindow;
        if (!reply && lost())
            return ClipboardReading::Outcome::ConnectionLost;
        if (m_owner == kNoWindow)
            return ClipboardReading::Outcome::NoText;
        return std::nullopt;
    }

    // The owner found by askOwner is a window of Qt's own connection: this program's clipboard.
    bool ownedHere() const { return (m_owner & ~m_qtMask) == m_qtBase; }

    // This connection broke (the server went, or cut it): nothing more comes on it.
    bool lost() const { return xcb_connection_has_error(m_c) != 0; }

    // Events come only in answer to what this connection asks; the first that `wanted` takes is returned,
    // or null once the deadline has passed or the connection is lost.
    xcb_generic_event_t* waitFor(const std::function<bool(const xcb_generic_event_t&)>& wanted,
                                 const QDeadlineTimer& deadline)
    {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
                if (wanted(*event))
                    return event;
                std::free(event);
            }
            if (lost() || deadline.hasExpired())
                return nullptr;
            pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, 1000)));
        }
    }

    static bool isNewValue(const xcb_generic_event_t& e, xcb_window_t window, xcb_atom_t property)
    {
        if ((e.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
        return p.window == window && p.atom == property && p.state == XCB_PROPERTY_NEW_VALUE;
    }

    // A time from the server for the requests (owners may refuse requests made at no time at all): the time
    // of a change of the requesting window's property, which the window's first change makes.
    xcb_timestamp_t serverTime(xcb_window_t window, const QDeadlineTimer& deadline)
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, m_property, kString, 8, 0, nullptr);
        xcb_flush(m_c);
        const XReply<xcb_generic_event_t> event(waitFor(
            [this, window](const xcb_generic_event_t& e) { return isNewValue(e, window, m_property); },
            deadline));
        return event ? reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time
                     : XCB_CURRENT_TIME;
    }

    // The property's value, deleted as it is read (which asks an owner sending in parts for the next part);
    // null when there is none to read.
    std::optional<Transfer> takeProperty(xcb_window_t window)
    {
        // Asked for in units of four bytes: kMaxPastedBytes at most, and whether more is there.
        static_assert(kMaxPastedBytes % 4 == 0);
        const XReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_c,
                                   xcb_get_property(m_c, 1, window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                    static_cast<uint32_t>(kMaxPastedBytes / 4)),
                                   nullptr));
        if (!reply)
            return lost() ? std::optional<Transfer>(Transfer::ended(Transfer::Lost)) : std::nullopt;
        if (reply->bytes_after > 0)
            return Transfer::ended(Transfer::TooLarge);
        Transfer t;
        t.type = reply->type;
        t.format = reply->format;
        // The value's length in bytes, whatever the size of its items.
        t.data = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                            xcb_get_property_value_length(reply.get()));
        return t;
    }

    // Asks the owner for the selection as `target`, within the deadline, parts included.
    Transfer convert(xcb_window_t window, xcb_atom_t selection, xcb_atom_t target, xcb_timestamp_t time,
                     const QDeadlineTimer& deadline)
    {
        xcb_convert_selection(m_c, window, selection, target, m_property, time);
        xcb_flush(m_c);
        const XReply<xcb_generic_event_t> notified(waitFor(
            [&](const xcb_generic_event_t& e) {
                if ((e.response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                    return false;
                const auto& n = reinterpret_cast<const xcb_selection_notify_event_t&>(e);
                return n.requestor == window && n.selection == selection && n.target == target;
            },
            deadline));
        if (!notified)
            return Transfer::ended(lost() ? Transfer::Lost : Transfer::Silent);
        if (reinterpret_cast<const xcb_selection_notify_event_t*>(notified.get())->property == kNoAtom)
            return Transfer::ended(Transfer::Refused);
        std::optional<Transfer> first = takeProperty(window);
        if (!first)
            return Transfer::ended(Transfer::Refused);
        if (first->outcome != Transfer::Given || first->type != m_incr)
            return *first;
        // In parts: each part is a new value of the property, deleted once read; an empty part ends it.
        Transfer whole;
        whole.type = kNoAtom;
        for (;;) {
            const XReply<xcb_generic_event_t> part(waitFor(
                [this, window](const xcb_generic_event_t& e) { return isNewValue(e, window, m_property); },
                deadline));
            if (!part)
                return Transfer::ended(lost() ? Transfer::Lost : Transfer::Silent);
            std::optional<Transfer> piece = takeProperty(window);
            if (!piece)
                return Transfer::ended(Transfer::Refused);
            if (piece->outcome != Transfer::Given)
                return *piece;
            if (piece->data.isEmpty())
                return whole;
            if (whole.data.size() + piece->data.size() > kMaxPastedBytes)
                return Transfer::ended(Transfer::TooLarge);
            whole.type = piece->type;
            whole.format = piece->format;
            whole.data += piece->data;
        }
    }

    std::vector<xcb_atom_t> textTargets(const Transfer& targets) const
    {
        std::vector<xcb_atom_t> offered;
        if (targets.format != 32)
            return offered;
        const auto* atoms = reinterpret_cast<const xcb_atom_t*>(targets.data.constData());
        const int count = static_cast<int>(targets.data.size() / sizeof(xcb_atom_t));
        for (const xcb_atom_t wanted : {m_utf8, m_utf8Mime, kString, m_text, m_plainMime})
            for (int i = 0; i < count; ++i)
                if (atoms[i] == wanted && wanted != kNoAtom) {
                    offered.push_back(wanted);
                    break;
                }
        return offered;
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = kNoWindow;
    xcb_visualid_t m_visual = 0;
    xcb_window_t m_owner = kNoWindow;
    uint32_t m_qtBase = 0;
    uint32_t m_qtMask = 0;
    xcb_atom_t m_clipboard = kNoAtom;
    xcb_atom_t m_targets = kNoAtom;
    xcb_atom_t m_utf8 = kNoAtom;
    xcb_atom_t m_utf8Mime = kNoAtom;
    xcb_atom_t m_plainMime = kNoAtom;
    xcb_atom_t m_text = kNoAtom;
    xcb_atom_t m_incr = kNoAtom;
    xcb_atom_t m_property = kNoAtom;
};

#endif

SystemClipboard* s_installed = nullptr;

} // namespace

SystemClipboard& systemClipboard()
{
    if (s_installed)
        return *s_installed;
#ifdef QUORVEL_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (XSelectionClipboard* x = XSelectionClipboard::instance())
            return *x;
#endif
    static QtClipboard qt;
    return qt;
}

void setSystemClipboard(SystemClipboard* clipboard)
{
    s_installed = clipboard;
}

} // namespace quorvel::fw
