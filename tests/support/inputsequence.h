#pragma once

// What the checks of every short input sequence share, offscreen and on X: the dialog that takes typed keys,
// the save question, the document window with a field, a list of editable cells and a menu command key, the
// watch that counts each delivery of a key once and checks the window it reached, the user who answers the
// dialogs, and the watch that ends a check that no longer moves. `Key` is how a check tells its key events
// apart (never by an event's address).

#include "framework/dialogs.h"
#include "framework/inputorder.h"
#include "framework/window.h"
#include "support/handclock.h"
#include "support/inputqueue.h"

#include "framework/listbox.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace quorvel::test {

// Calls `each` with every sequence of `length` letters of `letters`, until it says to stop.
inline void forEverySequence(const std::string& letters, int length,
                             const std::function<bool(const std::string&)>& each)
{
    std::vector<std::size_t> at(static_cast<std::size_t>(length), 0);
    for (;;) {
        std::string sequence;
        for (const std::size_t i : at)
            sequence += letters[i];
        if (!each(sequence))
            return;
        std::size_t digit = 0;
        while (digit < at.size() && ++at[digit] == letters.size())
            at[digit++] = 0;
        if (digit == at.size())
            return;
    }
}

// A check that has found this many runs that break a rule runs no further: the first shows the fault, the
// few after it whether it is alone.
constexpr int kFaultyRunsShown = 6;

// How a sequence's input comes: all before the program reads any, one at a time as the program goes on, the
// rest of it once a dialog shows, or once a dialog has the keys.
enum class Pace { OneBatch, Slowly, AsADialogShows, AsADialogGetsTheKeys };

inline const char* nameOf(Pace pace)
{
    switch (pace) {
    case Pace::OneBatch:
        return "in one batch";
    case Pace::Slowly:
        return "slowly";
    case Pace::AsADialogShows:
        return "as a dialog shows";
    case Pace::AsADialogGetsTheKeys:
        return "as a dialog gets the keys";
    }
    return "";
}

// What a sequence led to.
template <typename Key> struct SequenceLog {
    std::vector<Key> delivered;       // as the widgets got them (a command key: as it ran)
    std::vector<std::string> windows; // the window each of those reached
    std::vector<std::string> faults;  // what broke a rule as it happened
    std::vector<fw::MessageDialog::Button> chosen, given; // the save question's answers
    const QWidget* questionRead = nullptr; // the question the user has read (moved the reading clock on for)
};

// How a check names the windows in what it reports.
inline std::string windowName(const QWidget* w)
{
    if (!w)
        return "no window";
    if (const auto* box = qobject_cast<const QMessageBox*>(w))
        return box->text() == QStringLiteral("Save changes?") ? "the save question" : "a notice";
    if (!w->objectName().isEmpty())
        return w->objectName().toStdString();
    return "the window \"" + w->windowTitle().toStdString() + "\"";
}

// The window of `w`, a list's (a menu's, a cell editor's completions) being the window it shows for.
inline QWidget* topOf(QWidget* w)
{
    QWidget* top = w->window();
    while (top->windowType() == Qt::Popup && top->parentWidget())
        top = top->parentWidget()->window();
    return top;
}

// A dialog that takes typed keys into its field, as a file dialog does.
class NameDialog : public QDialog {
  public:
    NameDialog()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLineEdit);
        setWindowTitle(QStringLiteral("Name"));
    }
};

inline const QString& saveQuestionText()
{
    static const QString text = QStringLiteral("Save changes?");
    return text;
}

// The save question of a window being closed, whose Don't Save discards work.
inline fw::MessageDialog::Button askSaveChanges()
{
    fw::MessageDialog question;
    question.message = saveQuestionText();
    question.actionButton = QStringLiteral("Save");
    question.cancelButton = QStringLiteral("Cancel");
    question.alternateButton = QStringLiteral("Don't Save");
    return fw::dialogs().messageDialog(question);
}

// A document window with a field and a list of two editable cells, whose keys the check's own window handles
// (eventFilter), and a command on Ctrl+L (a menu command's key); its close asks the save question. A cell
// left with a text in it shows a notice once the click is over (the cell's own action, put off).
template <typename Key> class SequenceDoc : public fw::Window {
  public:
    explicit SequenceDoc(SequenceLog<Key>& log, const QString& name) : m_log(log)
    {
        setObjectName(name);
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        m_field = new QLineEdit;
        m_list = new fw::ListBox;
        m_list->setColumnCount(1);
        m_list->setColumnType(0, fw::ListBox::TypeEditable);
        m_list->setRowCount(2);
        m_list->cellAction = [this](int row, int column) {
            if (!m_list->cell(row, column).isEmpty())
                fw::dialogs().messageBox(QStringLiteral("Refused."));
        };
        layout->addWidget(m_field);
        layout->addWidget(m_list);
        setCentralWidget(central);
        m_field->installEventFilter(this);
        m_list->installEventFilter(this);
        m_command = new QAction(QStringLiteral("Command"), this);
        m_command->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
        m_command->setShortcutContext(Qt::WindowShortcut);
        addAction(m_command);
        connect(m_command, &QAction::triggered, this, [this] {
            if (onCommand)
                onCommand(this);
        });
        resize(300, 200);
    }
    QLineEdit* field() const { return m_field; }
    fw::ListBox* list() const { return m_list; }
    // Where a click on the cell of `row` goes, in the list's viewport.
    QPoint cellCenter(int row) const { return m_list->visualRect(m_list->model()->index(row, 0)).center(); }
    // The command key's shortcut, to be set per sequence on X (each press is a key of its own there).
    QAction* command() const { return m_command; }
    // Told of each command run from the key.
    std::function<void(QWidget* window)> onCommand;
    bool asking = false; // its save question is up: it is not destroyed meanwhile

  protected:
    // Work put off that opens the name dialog, as a command that opens a file dialog does.
    void openNameDialogLater()
    {
        fw::runLater(this, [] {
            NameDialog dialog;
            fw::dialogs().showModal(dialog);
        });
    }

    bool Event_CancelClose(bool) override
    {
        asking = true;
        const fw::MessageDialog::Button answer = askSaveChanges();
        asking = false;
        m_log.given.push_back(answer);
        return answer != fw::MessageDialog::Button::Alternate;
    }

  private:
    SequenceLog<Key>& m_log;
    QLineEdit* m_field;
    fw::ListBox* m_list;
    QAction* m_command;
};

// Counts each delivery of a key once: the first widget that gets it (its parents then see the same event), or
// the command its press ran. Checks the window it reached against where keys go: the dialog up (a list it has
// open); with none, the window it was typed in, or, typed in a window gone or before a dialog that has gone
// since, the window that had the keys before that dialog or any window still there; never a window gone, a
// window a dialog blocks, or a question that could not yet have been read. A key that reaches the save
// question once it could be read may answer it: the answer it gives counts as chosen.
template <typename Key> class DeliveryWatch : public QObject {
  public:
    using IdOf = std::function<std::optional<Key>(const QKeyEvent&)>;
    using NameOf = std::function<std::string(const Key&)>;
    DeliveryWatch(SequenceLog<Key>& log, IdOf idOf, NameOf nameOf)
        : m_log(log), m_idOf(std::move(idOf)), m_nameOf(std::move(nameOf)),
          m_lastDoc(QApplication::activeWindow())
    {
        if (QApplication::activeModalWidget())
            m_lastDoc = nullptr;
        qApp->installEventFilter(this);
    }
    ~DeliveryWatch() override { qApp->removeEventFilter(this); }

    // The key is typed now, in (or for) the window of `w`.
    void typedIn(const Key& key, QWidget* w)
    {
        m_typed[key] = Typed{w ? w->window() : nullptr, m_dialogsShown};
    }

    // A command ran from a key: its press is delivered to the window of the command.
    void commandRan(QWidget* window)
    {
        if (QWidget* modal = QApplication::activeModalWidget())
            m_log.faults.push_back("a command ran in " + windowName(window) + " while " + windowName(modal) +
                                   " was up");
        if (!m_override) {
            m_log.faults.push_back("a command ran from no key typed");
            return;
        }
        const Key key = *m_override;
        m_override.reset();
        delivered(key, window);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Show:
            if (w->isWindow() && w->isModal()) {
                // The first dialog over the documents: they had the keys before it.
                if (!std::any_of(m_dialogs.begin(), m_dialogs.end(),
                                 [](const QPointer<QWidget>& d) { return d && d->isVisible(); }))
                    m_keysBack = m_lastDoc;
                m_dialogs.push_back(w);
                ++m_dialogsShown;
                if (const auto* box = qobject_cast<QMessageBox*>(w);
                    box && box->text() == saveQuestionText()) {
                    m_question = w;
                    m_questionShown.start();
                }
            }
            return false;
        case QEvent::WindowActivate:
            if (w->isWindow() && !w->isModal() && w->windowType() == Qt::Window)
                m_lastDoc = w;
            return false;
        case QEvent::ShortcutOverride:
            // A key that may run a command: if one runs, it is this key's delivery.
            m_override = m_idOf(*static_cast<QKeyEvent*>(event));
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            break;
        default:
            return false;
        }
        const std::optional<Key> key = m_idOf(*static_cast<QKeyEvent*>(event));
        if (!key)
            return false;
        // Passed up from the widget that had it to its parents: the same delivery.
        const bool passedUp =
            event == m_event && m_key == key && m_receiver && w != m_receiver && w->isAncestorOf(m_receiver);
        m_event = event;
        m_key = key;
        m_receiver = w;
        if (passedUp)
            return false;
        if (m_override == key)
            m_override.reset();
        answers(*static_cast<QKeyEvent*>(event), w);
        delivered(*key, w);
        return false;
    }

  private:
    struct Typed {
        QPointer<QWidget> window;
        int dialogsShown = 0; // dialogs shown before it was typed
    };

    void delivered(const Key& key, QWidget* w)
    {
        QWidget* top = topOf(w);
        const std::string name = m_nameOf(key);
        m_log.delivered.push_back(key);
        m_log.windows.push_back(windowName(top));
        if (!top->isVisible()) {
            m_log.faults.push_back(name + " went to a window gone");
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (top != modal)
                m_log.faults.push_back(name + " went to " + windowName(top) + ", which " + windowName(modal) +
                                       " blocks");
        } else if (const auto typed = m_typed.find(key); typed != m_typed.end()) {
            QWidget* in = typed->second.window;
            const bool dialogSince = m_dialogsShown > typed->second.dialogsShown;
            if (in && in->isVisible() && !in->isModal() && top != in && !(dialogSince && top == m_keysBack))
                m_log.faults.push_back(name + " went to " + windowName(top) + ", typed in " + windowName(in));
        }
        // Read by the user (the reading clock moved on), or up for the reading time in real time.
        if (top == m_question && m_questionShown.isValid() && m_log.questionRead != top &&
            m_questionShown.elapsed() < fw::questionReadingMs())
            m_log.faults.push_back(name + " reached the save question before it could be read");
    }

    // A key that reaches the save question once it could be read answers it as the question's buttons do.
    void answers(const QKeyEvent& key, QWidget* w)
    {
        auto* box = qobject_cast<QMessageBox*>(topOf(w));
        if (!box || box != m_question || !box->isVisible())
            return;
        QAbstractButton* button = nullptr;
        if (key.type() == QEvent::KeyPress && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)) {
            auto* focused = qobject_cast<QPushButton*>(w);
            button =
                focused && (focused->autoDefault() || focused->isDefault()) ? focused : box->defaultButton();
        } else if (key.type() == QEvent::KeyPress && key.key() == Qt::Key_Escape) {
            button = box->escapeButton();
        } else if (key.type() == QEvent::KeyRelease && key.key() == Qt::Key_Space && !key.isAutoRepeat()) {
            auto* focused = qobject_cast<QAbstractButton*>(w);
            button = focused && focused->isDown() ? focused : nullptr;
        }
        if (!button || key.modifiers() != Qt::NoModifier)
            return;
        if (button->text() == QStringLiteral("Don't Save"))
            m_log.chosen.push_back(fw::MessageDialog::Button::Alternate);
        else if (button->text() == QStringLiteral("Save"))
            m_log.chosen.push_back(fw::MessageDialog::Button::Action);
        else
            m_log.chosen.push_back(fw::MessageDialog::Button::Cancel);
    }

    SequenceLog<Key>& m_log;
    IdOf m_idOf;
    NameOf m_nameOf;
    const QEvent* m_event = nullptr;
    std::optional<Key> m_key;
    QPointer<QWidget> m_receiver;
    std::optional<Key> m_override;
    std::map<Key, Typed> m_typed;
    QPointer<QWidget> m_lastDoc;  // the document window that last had the keys
    QPointer<QWidget> m_keysBack; // the one that had them as the first dialog over them showed
    std::vector<QPointer<QWidget>> m_dialogs;
    int m_dialogsShown = 0;
    QPointer<QWidget> m_question; // the save question, as it showed
    QElapsedTimer m_questionShown;
};

// The user: answers a box once it is up, nothing is held for it, it can be read and all that was typed has
// come in (`typed`, when given). The save question by a choice of the sequence's, a notice with OK, any other
// dialog by closing it. The question's reading time is kept by a clock of the user's own, which passes as the
// user reads it. A box that waits so for kStallMs has stalled: that is a fault, and it is answered all the
// same, so that the check goes on.
template <typename Key> class SequenceUser : public QObject {
  public:
    static constexpr int kStallMs = 5000;

    SequenceUser(SequenceLog<Key>& log, unsigned seed, std::function<bool()> typed = {})
        : m_log(log), m_random(seed), m_typed(std::move(typed))
    {
        connect(&m_look, &QTimer::timeout, this, [this] { look(); });
        m_look.start(1);
    }

  private:
    void look()
    {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        if (box != m_box) {
            m_box = box;
            m_up.start();
        }
        // A question's reading time passes on the user's own clock as the user reads it: no sequence waits
        // it out. (One that showed before this clock was in place is read in real time.)
        if (!fw::inputHeldBack() && !fw::questionTakesKeys()) {
            m_reading.advance(fw::questionReadingMs());
            if (fw::questionTakesKeys())
                m_log.questionRead = box;
        }
        if (fw::inputHeldBack() || !fw::questionTakesKeys() || (m_typed && !m_typed())) {
            if (m_up.elapsed() < kStallMs)
                return;
            m_log.faults.push_back(windowName(box) + " stalled: " + std::to_string(kStallMs / 1000) +
                                   " s up, " +
                                   (fw::inputHeldBack()       ? "with input held back"
                                    : fw::questionTakesKeys() ? "with typed input not come in"
                                                              : "refusing keys"));
        }
        auto* message = qobject_cast<QMessageBox*>(box);
        if (!message || message->text() != saveQuestionText()) {
            if (auto* dialog = qobject_cast<QDialog*>(box))
                message ? dialog->accept() : dialog->reject();
            return;
        }
        const bool dontSave = m_random() % 2 == 0;
        m_log.chosen.push_back(dontSave ? fw::MessageDialog::Button::Alternate
                                        : fw::MessageDialog::Button::Cancel);
        for (QAbstractButton* b : message->buttons())
            if (b->text() == (dontSave ? QStringLiteral("Don't Save") : QStringLiteral("Cancel")))
                b->click();
    }

    SequenceLog<Key>& m_log;
    std::mt19937 m_random;
    std::function<bool()> m_typed;
    HandClock m_reading;
    QTimer m_look;
    QPointer<QWidget> m_box;
    QElapsedTimer m_up;
};

// Shows each modal dialog to `onShow` the moment it shows (before Qt counts it as the modal window up).
class DialogShows : public QObject {
  public:
    explicit DialogShows(std::function<void(QWidget* dialog)> onShow) : m_onShow(std::move(onShow))
    {
        qApp->installEventFilter(this);
    }
    ~DialogShows() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow() && static_cast<QWidget*>(watched)->isModal())
            m_onShow(static_cast<QWidget*>(watched));
        return false;
    }

  private:
    std::function<void(QWidget*)> m_onShow;
};

// Ends the test program, saying where, when a check has not moved on for `seconds`: one stuck in a loop of
// its own would otherwise run on to ctest's time-out. The check tells it of each step it takes.
class StallWatch {
  public:
    explicit StallWatch(int seconds) : m_thread([this, seconds] { watch(seconds); }) {}
    ~StallWatch()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;

    void at(std::string what)
    {
        const std::lock_guard lock(m_mutex);
        m_what = std::move(what);
        ++m_steps;
    }

  private:
    void watch(int seconds)
    {
        std::unique_lock lock(m_mutex);
        while (!m_done) {
            const long seen = m_steps;
            if (m_wake.wait_for(lock, std::chrono::seconds(seconds),
                                [&] { return m_done || m_steps != seen; }))
                continue;
            std::fprintf(stderr, "The check stalled: nothing moved on for %d s, at %s\n", seconds,
                         m_what.c_str());
            std::fflush(stderr);
            std::_Exit(1);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    long m_steps = 0;
    bool m_done = false;
    std::string m_what = "the start";
    std::thread m_thread; // last: it reads the members above
};

// Runs every sequence of `length` letters of `letters` (only the one $QUORVEL_ONE_SEQUENCE names, when set,
// to follow a fault) at each pace of `paces` that `wanted` takes for it; `run` gives what the run broke,
// reported as a failure of the test. The watch hears of each run; after kFaultyRunsShown runs that broke a
// rule the check stops. The number of runs that broke a rule.
inline int
runEverySequence(const std::string& letters, int length, const std::vector<Pace>& paces, StallWatch& stall,
                 const std::function<bool(const std::string&, Pace)>& wanted,
                 const std::function<std::vector<std::string>(const std::string&, Pace, unsigned)>& run)
{
    const char* only = std::getenv("QUORVEL_ONE_SEQUENCE");
    int faultyRuns = 0;
    forEverySequence(letters, length, [&](const std::string& sequence) {
        if (only && sequence != only)
            return true;
        const auto seed = static_cast<unsigned>(std::hash<std::string>{}(sequence));
        for (const Pace pace : paces) {
            if (!wanted(sequence, pace))
                continue;
            stall.at("\"" + sequence + "\" " + nameOf(pace));
            const std::vector<std::string> faults = run(sequence, pace, seed);
            for (const std::string& fault : faults)
                ADD_FAILURE() << sequence << ' ' << nameOf(pace) << ": " << fault;
            if (!faults.empty() && ++faultyRuns == kFaultyRunsShown) {
                ADD_FAILURE() << "stopped after " << faultyRuns << " runs that broke a rule, at \""
                              << sequence << "\" (sequences of " << length << ")";
                return false;
            }
        }
        return true;
    });
    return faultyRuns;
}

} // namespace quorvel::test
