// The input queue on every short sequence of input: keys pressed and released, a modifier down and up, a
// mouse button pressed and released (which puts work off until its release), a key that puts work off to the
// next turn, one whose work shows a notice, one that opens a dialog that takes typed keys, the keys that
// answer a question (Return, Escape, space, Tab), a menu command's key, a click on another cell of a list
// (whose cell left shows a notice), a click on the other window, the window system's close (whose question
// can discard work) and a window destroyed. Each sequence is given in one batch (all of it queued before the
// program looks), slowly (each event handled, with all it leads to, before the next) and, where it opens a
// dialog, as the dialog shows (the rest the moment it shows; sequences of up to three); whatever is still
// held down at its end is let go, as a person does. As it runs, every key reached the window where keys go
// (inputsequence.h). Then, with the program idle:
// - progress: nothing is held, no dialog is up;
// - completeness: every key press and release reached a widget exactly once, or was dropped by a rule that
//   names it (each event is told apart by a serial of its own, not by its address);
// - order: the keys reached the widgets in the order typed;
// - no key answered the save question before it could be read: it is answered as the user chose, or by a key
//   that reached it once it could be read.
#include "framework/application.h"
#include "framework/dialogs.h"
#include "framework/inputorder.h"
#include "framework/window.h"
#include "support/inputbatch.h"
#include "support/inputqueue.h"
#include "support/inputsequence.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

// A key event's serial is its text: one character past this.
constexpr char16_t kFirstSerial = 0x4E00;

int serialOf(const QKeyEvent& key)
{
    const QString text = key.text();
    return text.size() == 1 && text[0].unicode() >= kFirstSerial ? text[0].unicode() - kFirstSerial : -1;
}

struct Log : test::SequenceLog<int> {
    std::map<int, std::string> dropped; // serial, the rule that dropped it
};

// A document window with a field: a press puts work off until the button is up, F5 puts work off to the next
// turn, F6 shows a notice from work put off, F8 opens the name dialog; its close asks the save question.
class Doc : public test::SequenceDoc<int> {
  public:
    Doc(Log& log, const QString& name) : SequenceDoc(log, name) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            fw::runAfterClick(this, [] {});
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_F5:
            fw::runLater(this, [] {});
            return true;
        case Qt::Key_F6:
            fw::runAfterClick(this, [] { fw::dialogs().messageBox(QStringLiteral("Refused.")); });
            return true;
        case Qt::Key_F8:
            openNameDialogLater();
            return true;
        default:
            return false;
        }
    }
};

// The letters of a sequence.
constexpr char kLetters[] = {
    'k', // a key pressed
    'K', // the last key pressed and not yet let go, let go (or a release that comes alone)
    's', // Shift down
    'S', // Shift up
    'p', // the mouse button pressed on the field
    'P', // the mouse button let go
    'w', // F5: work put off to the next turn
    'q', // F6: work that shows a notice, once the button is up
    'f', // F8: the name dialog, which takes typed keys
    'c', // the window system's close: the save question
    'd', // the other window (not the one typed in) destroyed
    'a', // Return (at an even place in the sequence) or Escape (odd): keys that answer a question
    'b', // space (even) or Tab (odd): the same
    'm', // Ctrl+L, a menu command's key
    'l', // a click on a cell of the list, the other one each time: the cell left shows a notice
    'o', // a click on the other window, which the window system gives the keys first
};

using test::Pace;

// The letters that may open a dialog (as a dialog shows, the rest of the sequence is given once one shows).
bool mayOpenDialog(char letter)
{
    return letter == 'q' || letter == 'f' || letter == 'c' || letter == 'l';
}

class Sequences {
  public:
    // Runs `sequence` at `pace`; returns what broke a rule.
    std::vector<std::string> run(const std::string& sequence, Pace pace, unsigned seed)
    {
        m_log = Log();
        Log& log = m_log;
        for (std::size_t i = 0; i < m_docs.size(); ++i)
            if (!m_docs[i] || !m_docs[i]->isVisible()) {
                delete m_docs[i].data();
                m_docs[i] = new Doc(log, QStringLiteral("document %1").arg(i + 1));
                m_docs[i]->show();
            }
        for (QPointer<Doc>& doc : m_docs) {
            doc->list()->cancelEdit();
            doc->list()->setCell(0, 0, {});
            doc->list()->setCell(1, 0, {});
            doc->field()->clear();
        }
        m_docs[0]->activateWindow();
        m_docs[0]->field()->setFocus();
        test::InputBatch::run();

        test::DeliveryWatch<int> watch(
            log,
            [](const QKeyEvent& key) {
                const int serial = serialOf(key);
                return serial < 0 ? std::nullopt : std::optional<int>(serial);
            },
            [](int serial) { return "key " + std::to_string(serial); });
        for (QPointer<Doc>& doc : m_docs)
            doc->onCommand = [&watch](QWidget* window) { watch.commandRan(window); };
        test::SequenceUser<int> user(log, seed);
        fw::setDroppedKeyObserver([&log](QEvent::Type, const QKeyEvent* key, const char* rule) {
            if (key && serialOf(*key) >= 0)
                log.dropped[serialOf(*key)] = rule;
        });

        test::InputBatch batch(pace == Pace::Slowly);
        int serial = 0;
        std::vector<int> sent;                                   // the serials of the key events given
        std::vector<std::pair<int, Qt::KeyboardModifiers>> down; // keys down
        bool shift = false;
        bool button = false;
        int cellClicks = 0;
        QPointer<Doc> target = m_docs[0];
        QPointer<QWidget> showing; // the dialog showing, as a dialog shows
        QPointer<Doc> destroyed;   // the window 'd' destroys, gone from then on for the user
        const auto other = [&]() -> QPointer<Doc> {
            const QPointer<Doc> doc = target == m_docs[0] ? m_docs[1] : m_docs[0];
            return doc == destroyed ? nullptr : doc;
        };
        // Each key event gets the next serial: serials are in the order typed.
        const auto key = [&](QEvent::Type type, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            if (!target || !target->isVisible())
                target =
                    m_docs[0] && m_docs[0]->isVisible() && m_docs[0] != destroyed ? m_docs[0] : m_docs[1];
            if (!target)
                return;
            // Typed where the keys are: a dialog up has them (Qt drops keys for a window it blocks here).
            QWidget* to = QApplication::activeModalWidget();
            if (!to && showing && showing->isVisible())
                to = showing;
            if (!to)
                to = target->field();
            sent.push_back(serial);
            watch.typedIn(serial, to);
            batch.keyEvent(to, type, code, modifiers | (shift ? Qt::ShiftModifier : Qt::NoModifier),
                           QString(QChar(kFirstSerial + serial++)));
        };
        const auto pressKey = [&](int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            key(QEvent::KeyPress, code, modifiers);
            down.emplace_back(code, modifiers);
        };
        const auto releaseKey = [&] {
            key(QEvent::KeyRelease, down.empty() ? Qt::Key_unknown : down.back().first,
                down.empty() ? Qt::NoModifier : down.back().second);
            if (!down.empty())
                down.pop_back();
        };
        const auto fKey = [&](int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            pressKey(code, modifiers);
            releaseKey();
        };
        const auto give = [&](char letter, std::size_t place) {
            switch (letter) {
            case 'k':
                pressKey(Qt::Key_unknown);
                break;
            case 'K':
                releaseKey();
                break;
            case 's':
                if (!shift) {
                    key(QEvent::KeyPress, Qt::Key_Shift);
                    shift = true;
                }
                break;
            case 'S':
                if (shift) {
                    shift = false;
                    key(QEvent::KeyRelease, Qt::Key_Shift);
                }
                break;
            case 'p':
                if (!button && target) {
                    batch.press(target->field(), QPoint(10, 10));
                    button = true;
                }
                break;
            case 'P':
                if (button && target) {
                    batch.release(target->field(), QPoint(10, 10));
                    button = false;
                }
                break;
            case 'w':
                fKey(Qt::Key_F5);
                break;
            case 'q':
                fKey(Qt::Key_F6);
                break;
            case 'f':
                fKey(Qt::Key_F8);
                break;
            case 'c':
                if (target)
                    batch.close(target);
                break;
            case 'd':
                // The window not typed in.
                destroyed = other();
                batch.call([gone = destroyed] {
                    if (gone && !gone->asking)
                        delete gone.data();
                });
                break;
            case 'a':
                fKey(place % 2 == 0 ? Qt::Key_Return : Qt::Key_Escape);
                break;
            case 'b':
                fKey(place % 2 == 0 ? Qt::Key_Space : Qt::Key_Tab);
                break;
            case 'm':
                fKey(Qt::Key_L, Qt::ControlModifier);
                break;
            case 'l':
                if (!button && target) {
                    const QPoint at = target->cellCenter(cellClicks++ % 2);
                    batch.click(target->list()->viewport(), at);
                }
                break;
            case 'o':
                if (!button && other() && other()->isVisible()) {
                    target = other();
                    batch.call([to = target] {
                        if (to)
                            to->activateWindow();
                    });
                    batch.click(target->field(), QPoint(10, 10));
                }
                break;
            }
        };
        // Let go of whatever is still held down.
        const auto letGo = [&] {
            while (!down.empty())
                releaseKey();
            if (shift) {
                shift = false;
                key(QEvent::KeyRelease, Qt::Key_Shift);
            }
            if (button && target) {
                batch.release(target->field(), QPoint(10, 10));
                button = false;
            }
        };
        std::size_t given = 0;
        const auto giveUpTo = [&](std::size_t end) {
            for (; given < end && given < sequence.size(); ++given)
                give(sequence[given], given);
            if (given == sequence.size())
                letGo();
        };
        if (pace == Pace::AsADialogShows) {
            std::size_t first = 0;
            while (first < sequence.size() && !mayOpenDialog(sequence[first]))
                ++first;
            const test::DialogShows shows([&](QWidget* dialog) {
                showing = dialog;
                giveUpTo(sequence.size());
            });
            giveUpTo(first + 1);
            test::InputBatch::run();
            giveUpTo(sequence.size());
        } else {
            giveUpTo(sequence.size());
        }
        test::InputBatch::run();
        QElapsedTimer waited;
        waited.start();
        while ((fw::inputHeldBack() || QApplication::activeModalWidget()) && waited.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        test::InputBatch::run();
        fw::setDroppedKeyObserver(nullptr);
        for (QPointer<Doc>& doc : m_docs)
            if (doc)
                doc->onCommand = nullptr;

        std::vector<std::string> faults = log.faults;
        if (fw::inputHeldBack())
            faults.push_back("input is still held with the program idle");
        if (QApplication::activeModalWidget())
            faults.push_back("a dialog is still up with the program idle");
        if (fw::mouseButtonHeld())
            faults.push_back("a button is held with none down");
        std::map<int, int> times;
        for (const int s : log.delivered)
            ++times[s];
        for (const int s : sent) {
            const int n = times.count(s) ? times[s] : 0;
            if (n > 1)
                faults.push_back("key " + std::to_string(s) + " reached a widget " + std::to_string(n) +
                                 " times");
            if (n == 0 && log.dropped.count(s) == 0)
                faults.push_back("key " + std::to_string(s) + " was lost");
            if (n == 1 && log.dropped.count(s) == 1)
                faults.push_back("key " + std::to_string(s) + " was dropped (" + log.dropped[s] +
                                 ") and delivered");
        }
        for (std::size_t i = 1; i < log.delivered.size(); ++i)
            if (log.delivered[i] <= log.delivered[i - 1])
                faults.push_back("key " + std::to_string(log.delivered[i]) + " came after key " +
                                 std::to_string(log.delivered[i - 1]));
        if (log.given != log.chosen)
            faults.push_back("the save question was answered other than as chosen once it could be read");
        if (!faults.empty()) {
            // Where each key went, to read the faults by.
            std::string where = "the keys went to:";
            for (std::size_t i = 0; i < log.delivered.size(); ++i)
                where += " " + std::to_string(log.delivered[i]) + " " + log.windows[i] + ";";
            faults.push_back(where);
        }
        return faults;
    }

    ~Sequences()
    {
        for (QPointer<Doc>& doc : m_docs)
            delete doc.data();
    }

  private:
    Log m_log;
    std::vector<QPointer<Doc>> m_docs = std::vector<QPointer<Doc>>(2);
};

} // namespace

namespace {

// Every sequence of `length` letters of `letters`, at every pace; the first few runs that break a rule are
// reported, and then the check stops. False when it found a fault.
bool checkEverySequence(const std::string& letters, int length, const std::vector<Pace>& paces)
{
    fw::Application app;
    fw::setDialogs(&fw::platformDialogs());
    int faultyRuns = 0;
    {
        Sequences sequences;
        test::StallWatch stall(60);
        faultyRuns = test::runEverySequence(
            letters, length, paces, stall,
            [](const std::string& sequence, Pace pace) {
                return pace != Pace::AsADialogShows ||
                       std::any_of(sequence.begin(), sequence.end(), mayOpenDialog);
            },
            [&](const std::string& sequence, Pace pace, unsigned seed) {
                return sequences.run(sequence, pace, seed);
            });
    }
    fw::setDialogs(nullptr);
    return faultyRuns == 0;
}

const std::string kEveryLetter(std::begin(kLetters), std::end(kLetters));
// The letters before the keys that answer a question, the command key and the clicks on a cell or the other
// window: sequences of four of those (of all the letters, they would take too long).
const std::string kFirstLetters = "kKsSpPwqfcd";

TEST(InputSequences, EverySequenceOfUpToThreeHoldsTheRules)
{
    for (int length = 1; length <= 3; ++length)
        if (!checkEverySequence(kEveryLetter, length, {Pace::OneBatch, Pace::Slowly, Pace::AsADialogShows}))
            break;
}

TEST(InputSequences, EverySequenceOfFourHoldsTheRules)
{
    checkEverySequence(kFirstLetters, 4, {Pace::OneBatch, Pace::Slowly});
}

// Keys, the modifier and the button, without dialogs: longer sequences.
TEST(InputSequences, EverySequenceOfFiveKeysAndClicksHoldsTheRules)
{
    checkEverySequence("kKsSpPw", 5, {Pace::OneBatch, Pace::Slowly});
}

} // namespace
