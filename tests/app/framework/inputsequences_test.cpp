// The input queue on every short sequence of input: keys pressed and released, a modifier down and up, a
// mouse button pressed and released (which puts work off until its release), a key that puts work off to the
// next turn, one whose work shows a notice, one that opens a dialog that takes typed keys, the window
// system's close (whose question can discard work) and a window destroyed. Each sequence is given in one
// batch (all of it queued before the program looks) and slowly (each event handled, with all it leads to,
// before the next); whatever is still held down at its end is let go, as a person does. Then, with the
// program idle:
// - progress: nothing is held, no dialog is up;
// - completeness: every key press and release reached a widget exactly once, or was dropped by a rule that
//   names it (each event is told apart by a serial of its own, not by its address);
// - order: the keys reached the widgets in the order typed;
// - no key answered the save question: it is answered only as the user chose once it could be read.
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
    explicit Doc(Log& log) : SequenceDoc(log) {}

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
    'd', // the other window destroyed
};

class Sequences {
  public:
    // Runs `sequence` in one batch or slowly; returns what broke a rule.
    std::vector<std::string> run(const std::string& sequence, bool slowly, unsigned seed)
    {
        m_log = Log();
        Log& log = m_log;
        for (QPointer<Doc>& doc : m_docs)
            if (!doc || !doc->isVisible()) {
                delete doc.data();
                doc = new Doc(log);
                doc->show();
            }
        for (QPointer<Doc>& doc : m_docs)
            doc->field()->clear();
        m_docs[0]->activateWindow();
        m_docs[0]->field()->setFocus();
        test::InputBatch::run();

        const test::DeliveryWatch<int> watch(
            log,
            [](const QKeyEvent& key) {
                const int serial = serialOf(key);
                return serial < 0 ? std::nullopt : std::optional<int>(serial);
            },
            [](int serial) { return "key " + std::to_string(serial); });
        test::SequenceUser<int> user(log, seed);
        fw::setDroppedKeyObserver([&log](QEvent::Type, const QKeyEvent* key, const char* rule) {
            if (key && serialOf(*key) >= 0)
                log.dropped[serialOf(*key)] = rule;
        });

        test::InputBatch batch(slowly);
        int serial = 0;
        std::vector<int> sent; // the serials of the key events given
        std::vector<int> down; // keys down
        bool shift = false;
        bool button = false;
        QPointer<Doc> target = m_docs[0];
        // Each key event gets the next serial: serials are in the order typed.
        const auto key = [&](QEvent::Type type, int code) {
            if (!target || !target->isVisible())
                target = m_docs[0] && m_docs[0]->isVisible() ? m_docs[0] : m_docs[1];
            if (!target)
                return;
            sent.push_back(serial);
            batch.keyEvent(target->field(), type, code, shift ? Qt::ShiftModifier : Qt::NoModifier,
                           QString(QChar(kFirstSerial + serial++)));
        };
        const auto pressKey = [&](int code) {
            key(QEvent::KeyPress, code);
            down.push_back(code);
        };
        const auto releaseKey = [&] {
            key(QEvent::KeyRelease, down.empty() ? Qt::Key_unknown : down.back());
            if (!down.empty())
                down.pop_back();
        };
        const auto fKey = [&](int code) {
            pressKey(code);
            releaseKey();
        };
        for (const char letter : sequence) {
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
                batch.call([docs = m_docs] {
                    if (docs[1] && !docs[1]->asking)
                        delete docs[1].data();
                });
                break;
            }
        }
        // Let go of whatever is still held down.
        while (!down.empty())
            releaseKey();
        if (shift) {
            shift = false;
            key(QEvent::KeyRelease, Qt::Key_Shift);
        }
        if (button && target)
            batch.release(target->field(), QPoint(10, 10));
        test::InputBatch::run();
        QElapsedTimer waited;
        waited.start();
        while ((fw::inputHeldBack() || QApplication::activeModalWidget()) && waited.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        test::InputBatch::run();
        fw::setDroppedKeyObserver(nullptr);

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

// Every sequence of `length` letters of `letters`, in one batch and slowly; the first few that break a rule
// are reported.
void checkEverySequence(const std::string& letters, int length)
{
    fw::Application app;
    fw::setDialogs(&fw::platformDialogs());
    Sequences sequences;
    int failed = 0;
    test::forEverySequence(letters, length, [&](const std::string& sequence) {
        for (const bool slowly : {false, true}) {
            const unsigned seed = static_cast<unsigned>(std::hash<std::string>{}(sequence));
            for (const std::string& fault : sequences.run(sequence, slowly, seed))
                if (++failed <= 20)
                    ADD_FAILURE() << sequence << (slowly ? " slowly: " : " in one batch: ") << fault;
        }
    });
    EXPECT_EQ(failed, 0) << "sequences of " << length << " that broke a rule";
    fw::setDialogs(nullptr);
}

const std::string kEveryLetter(std::begin(kLetters), std::end(kLetters));

TEST(InputSequences, EverySequenceOfUpToThreeHoldsTheRules)
{
    for (int length = 1; length <= 3; ++length)
        checkEverySequence(kEveryLetter, length);
}

TEST(InputSequences, EverySequenceOfFourHoldsTheRules)
{
    checkEverySequence(kEveryLetter, 4);
}

// Keys, the modifier and the button, without dialogs: longer sequences.
TEST(InputSequences, EverySequenceOfFiveKeysAndClicksHoldsTheRules)
{
    checkEverySequence("kKsSpPw", 5);
}

} // namespace
