#include "framework/systemclipboard.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

#ifdef QUORVEL_HAVE_XCB
#include <QByteArray>
#include <QDeadlineTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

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

// Through Qt's clipboard, where the platform's own waits are all there is (no X): an owner that gives no
// list of formats within the bound is taken for one that did not answer.
class QtClipboard final : public SystemClipboard {
  public:
    ClipboardReading readText(QClipboard::Mode mode, int boundMs) override
    {
        ClipboardReading reading;
        reading.outcome = offersText(mode, boundMs);
        if (reading.outcome == ClipboardReading::Outcome::Text)
            reading.text = QGuiApplication::clipboard()->mimeData(mode)->text();
        return reading;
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

// Reads the X selections on a connection of its own, so that the wait for an owner is ours to bound.
// A selection that the program owns itself is read through Qt (its owner is Qt's connection, which
// cannot answer while this one waits).
class XSelectionClipboard final : public SystemClipboard {
  public:
    // The reader, or null when no X connection can be made.
    static XSelectionClipboard* instance()
    {
        static std::unique_ptr<XSelectionClipboard> reader;
        static bool tried = false;
        if (reader && xcb_connection_has_error(reader->m_c)) {
            reader.reset();
            tried = false;
        }
        if (!tried) {
            tried = true;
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
        const std::optional<ClipboardReading::Outcome> owner = askOwner(mode);
        if (owner) {
            reading.outcome = *owner;
            return reading;
        }
        if (ownedHere(mode)) {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
            if (data && data->hasText()) {
                reading.text = data->text();
                reading.outcome = ClipboardReading::Outcome::Text;
            }
            return reading;
        }
        const xcb_atom_t selection = selectionAtom(mode);
        const xcb_timestamp_t time = serverTime(deadline);
        // What the owner offers, best first; an owner that lists nothing is asked for text all the same.
        Transfer targets = convert(selection, m_targets, time, deadline);
        if (targets.silent) {
            reading.outcome = ClipboardReading::Outcome::OwnerSilent;
            return reading;
        }
        std::vector<xcb_atom_t> candidates = textTargets(targets);
        if (!targets.refused && candidates.empty())
            return reading;
        if (targets.refused)
            candidates = {m_utf8, kString};
        for (const xcb_atom_t target : candidates) {
            const Transfer text = convert(selection, target, time, deadline);
            if (text.silent) {
                reading.outcome = ClipboardReading::Outcome::OwnerSilent;
                return reading;
            }
            if (text.refused)
                continue;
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
        if (ownedHere(mode)) {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
            return data && data->hasText() ? ClipboardReading::Outcome::Text
                                           : ClipboardReading::Outcome::NoText;
        }
        const Transfer targets = convert(selectionAtom(mode), m_targets, serverTime(deadline), deadline);
        if (targets.silent)
            return ClipboardReading::Outcome::OwnerSilent;
        // An owner that lists no formats may still give text when asked.
        return targets.refused || !textTargets(targets).empty() ? ClipboardReading::Outcome::Text
                                                                : ClipboardReading::Outcome::NoText;
    }

    bool connect()
    {
        // The display Qt's connection is on: its name is not told, but $DISPLAY is what it opened too,
        // unless the program was given another; the owner of a selection is then compared by its id.
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* qt = x11 ? x11->connection() : nullptr;
        if (!qt)
            return false;
        const xcb_setup_t* qtSetup = xcb_get_setup(qt);
        m_qtBase = qtSetup->resource_id_base;
        m_qtMask = qtSetup->resource_id_mask;
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            return false;
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
        if (!screen)
            return false;
        m_window = xcb_generate_id(m_c);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_utf8 = atom("UTF8_STRING");
        m_utf8Mime = atom("text/plain;charset=utf-8");
        m_plainMime = atom("text/plain");
        m_text = atom("TEXT");
        m_incr = atom("INCR");
        m_property = atom("QUORVEL_PASTE");
        xcb_flush(m_c);
        return !xcb_connection_has_error(m_c) && m_property != kNoAtom;
    }

  private:
    struct Transfer {
        bool silent = false;  // no answer within the bound
        bool refused = false; // the owner answered that it cannot give this
        xcb_atom_t type = kNoAtom;
        int format = 8;
        QByteArray data;

        static Transfer silence()
        {
            Transfer t;
            t.silent = true;
            return t;
        }
        static Transfer refusal()
        {
            Transfer t;
            t.refused = true;
            return t;
        }
    };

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
        if (m_owner == kNoWindow)
            return ClipboardReading::Outcome::NoText;
        return std::nullopt;
    }

    // The owner found by askOwner is a window of Qt's own connection: this program's clipboard.
    bool ownedHere(QClipboard::Mode) const { return (m_owner & ~m_qtMask) == m_qtBase; }

    // Events come only in answer to what this connection asks; an event is kept when `wanted` takes it.
    xcb_generic_event_t* waitFor(const std::function<bool(const xcb_generic_event_t&)>& wanted,
                                 const QDeadlineTimer& deadline)
    {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
                if (wanted(*event))
                    return event;
                std::free(event);
            }
            if (xcb_connection_has_error(m_c) || deadline.hasExpired())
                return nullptr;
            pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
            const qint64 left = deadline.remainingTime();
            ::poll(&fd, 1, static_cast<int>(std::min<qint64>(left < 0 ? 1000 : left, 1000)));
        }
    }

    void dropWaitingEvents()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c))
            std::free(event);
    }

    bool isPropertyNew(const xcb_generic_event_t& e) const
    {
        if ((e.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
        return p.window == m_window && p.atom == m_property && p.state == XCB_PROPERTY_NEW_VALUE;
    }

    // A time from the server for the requests (owners may refuse requests made at no time at all): the
    // time of a change of this window's own property.
    xcb_timestamp_t serverTime(const QDeadlineTimer& deadline)
    {
        dropWaitingEvents();
        xcb_change_property(m_c, XCB_PROP_MODE_APPEND, m_window, m_property, kString, 8, 0, nullptr);
        xcb_flush(m_c);
        const XReply<xcb_generic_event_t> event(
            waitFor([this](const xcb_generic_event_t& e) { return isPropertyNew(e); }, deadline));
        return event ? reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time
                     : XCB_CURRENT_TIME;
    }

    std::optional<Transfer> takeProperty()
    {
        const XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x3fffffff),
            nullptr));
        if (!reply)
            return std::nullopt;
        Transfer t;
        t.type = reply->type;
        t.format = reply->format;
        // The value's length in bytes, whatever the size of its items.
        t.data = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                            xcb_get_property_value_length(reply.get()));
        return t;
    }

    // Asks the owner for the selection as `target`; every wait ends by the deadline (a large text given
    // in parts gets the whole bound again for each part, as long as parts keep coming).
    Transfer convert(xcb_atom_t selection, xcb_atom_t target, xcb_timestamp_t time,
                     const QDeadlineTimer& deadline)
    {
        Transfer result;
        dropWaitingEvents();
        xcb_convert_selection(m_c, m_window, selection, target, m_property, time);
        xcb_flush(m_c);
        const XReply<xcb_generic_event_t> notified(waitFor(
            [&](const xcb_generic_event_t& e) {
                if ((e.response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                    return false;
                const auto& n = reinterpret_cast<const xcb_selection_notify_event_t&>(e);
                return n.requestor == m_window && n.selection == selection && n.target == target &&
                       (n.time == time || n.time == XCB_CURRENT_TIME);
            },
            deadline));
        if (!notified)
            return Transfer::silence();
        if (reinterpret_cast<const xcb_selection_notify_event_t*>(notified.get())->property == kNoAtom)
            return Transfer::refusal();
        std::optional<Transfer> first = takeProperty();
        if (!first)
            return Transfer::refusal();
        if (first->type != m_incr)
            return *first;
        // In parts: each part is a new value of the property, deleted once read; an empty part ends it.
        result.type = kNoAtom;
        for (;;) {
            const QDeadlineTimer partDeadline(std::max<qint64>(deadline.remainingTime(), 1000));
            const XReply<xcb_generic_event_t> part(
                waitFor([this](const xcb_generic_event_t& e) { return isPropertyNew(e); }, partDeadline));
            if (!part)
                return Transfer::silence();
            std::optional<Transfer> piece = takeProperty();
            if (!piece)
                return Transfer::refusal();
            if (piece->data.isEmpty())
                return result;
            result.type = piece->type;
            result.format = piece->format;
            result.data += piece->data;
        }
    }

    std::vector<xcb_atom_t> textTargets(const Transfer& targets) const
    {
        std::vector<xcb_atom_t> offered;
        if (targets.refused || targets.format != 32)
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
    xcb_window_t m_window = kNoWindow;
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
