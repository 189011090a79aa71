// The input queue by its rules: random roads of keys, clicks, window closes, work put off, refusal boxes and
// save questions, each given once in one batch (all of it queued before the program looks) and once slowly
// (each event handled, with all it leads to, before the next), on real message boxes. After each road, with
// the program idle: nothing is held, no key was handed twice, out of its order or to a window gone, every
// close was carried out or asked once, no key typed before a save question showed answered it, and only a
// key that waited for its work is handed on as such, once, when the work said yes.
#include "framework/application.h"
#include "framework/dialogs.h"
#include "framework/inputorder.h"
#include "framework/window.h"
#include "support/handclock.h"
#include "support/inputbatch.h"
#include "support/inputqueue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

// Each typed character is a serial number of its own: the order the keys were handed on can be read back.
constexpr char16_t kFirstSerial = 0x4E00;

struct Log {
    std::vector<int> typed;          // serials, in the order the widgets got them
    std::vector<std::string> faults; // what broke a rule
    std::map<int, int> questions;    // asked, by window
    std::map<int, int> closes;       // closes sent, by window
    std::vector<int> work;           // work put off, in the order it ran
    std::vector<int> refusedKeys;    // keys that waited for work that said no
    std::vector<int> handedOn;       // keys handed on after their work, as the widgets got them
    int boxes = 0;                   // refusal boxes shown
    // The answers the user chose for the save questions, once each was seen; and the ones they gave.
    std::vector<fw::MessageDialog::Button> chosen;
    std::vector<fw::MessageDialog::Button> given;
};

// A document window with a field; F5 puts work off, F6 puts off a refusal box, F7 waits for work that says
// yes or no (as a menu key waits for an edit to be entered), a click puts work off until the button is up;
// its close asks the save question.
class Doc : public fw::Window {
  public:
    Doc(int id, Log& log) : m_id(id), m_log(log)
    {
        auto* field = new QLineEdit;
        setCentralWidget(field);
        field->installEventFilter(this);
        setTitle(QStringLiteral("Doc %1").arg(id));
        resize(300, 120);
    }
    QLineEdit* field() const { return static_cast<QLineEdit*>(centralWidget()); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            // As a table's click: the edit left and the cell clicked are handled once the button is up.
            for (int k = 0; k < 2; ++k) {
                const int n = ++m_works;
                fw::runAfterClick(this, [this, n] { m_log.work.push_back(m_id * 1000 + n); });
            }
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F5) {
            const int n = ++m_works;
            fw::runLater(this, [this, n] { m_log.work.push_back(m_id * 1000 + n); });
            return true;
        }
        if (key->key() == Qt::Key_F7 && key->text().size() == 1) {
            const int serial = key->text()[0].unicode() - kFirstSerial;
            if (fw::handingOnAfterItsWork()) {
                m_log.handedOn.push_back(serial);
                return false;
            }
            fw::runLaterThenHandOn(
                this,
                [this, serial] {
                    if (fw::handingOnAfterItsWork())
                        m_log.faults.push_back("work ran as if input were handed on after it");
                    const bool yes = serial % 2 == 0;
                    if (!yes)
                        m_log.refusedKeys.push_back(serial);
                    return yes;
                },
                windowHandle(), *event);
            return true;
        }
        if (key->key() == Qt::Key_F6) {
            fw::runAfterClick(this, [this] {
                ++m_log.boxes;
                fw::dialogs().messageBox(QStringLiteral("Refused."));
            });
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

    bool Event_CancelClose(bool) override
    {
        ++m_log.questions[m_id];
        fw::MessageDialog question;
        question.message = QStringLiteral("Save changes?");
        question.actionButton = QStringLiteral("Save");
        question.cancelButton = QStringLiteral("Cancel");
        question.alternateButton = QStringLiteral("Don't Save");
        const fw::MessageDialog::Button answer = fw::dialogs().messageDialog(question);
        m_log.given.push_back(answer);
        return answer != fw::MessageDialog::Button::Alternate;
    }

  private:
    int m_id;
    Log& m_log;
    int m_works = 0;
};

// Sees every key a widget gets (after the queue has had its say) and checks where it went.
class KeyWatch : public QObject {
  public:
    explicit KeyWatch(Log& log) : m_log(log) { qApp->installEventFilter(this); }
    ~KeyWatch() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() && !watched->isWindowType()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            auto* w = static_cast<QWidget*>(watched);
            if (!w->window()->isVisible())
                m_log.faults.push_back("a key was handed to a window that is gone");
            const QString text = key->text();
            // Each widget on the way (the field, then its window) sees the key: the first counts.
            // A key that waits for work counts once it is handed on after it.
            const bool waits = key->key() == Qt::Key_F7 && !fw::handingOnAfterItsWork();
            if (text.size() == 1 && text[0].unicode() >= kFirstSerial && key != m_last && !waits) {
                m_last = key;
                if (fw::handingOnAfterItsWork() && key->key() != Qt::Key_F7)
                    m_log.faults.push_back("a key that waited for no work was handed on as if it had");
                m_log.typed.push_back(text[0].unicode() - kFirstSerial);
            }
        }
        return false;
    }

  private:
    Log& m_log;
    const QKeyEvent* m_last = nullptr;
};

// The user, who answers a box once it has shown and the keys typed before it have gone to it: the save
// question by a choice of the road's, once it can be read (its reading time, on a clock of the user's own,
// passes as the user reads it), a refusal box with OK.
class User : public QObject {
  public:
    User(Log& log, std::mt19937& random) : m_log(log), m_random(random)
    {
        connect(&m_look, &QTimer::timeout, this, [this] { look(); });
        m_look.start(5);
    }

  private:
    void look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (fw::inputHeldBack()) {
            // Keys for the box wait: they go to it in the next turns. Not for long.
            if (++m_waited == 400) {
                m_log.faults.push_back("a box stayed up with input held for it");
                box->reject();
            }
            return;
        }
        m_waited = 0;
        if (box != m_seen) { // seen now; answered at the next look, if still up
            m_seen = box;
            return;
        }
        m_seen = nullptr;
        if (box->text() != QStringLiteral("Save changes?")) {
            box->accept();
            return;
        }
        if (!fw::questionTakesKeys()) {
            m_reading.advance(fw::questionReadingMs());
            if (!fw::questionTakesKeys()) {
                m_seen = box; // read by real time: it showed before this clock was in place
                return;
            }
        }
        const bool dontSave = m_random() % 2 == 0;
        m_log.chosen.push_back(dontSave ? fw::MessageDialog::Button::Alternate
                                        : fw::MessageDialog::Button::Cancel);
        for (QAbstractButton* b : box->buttons())
            if (b->text() == (dontSave ? QStringLiteral("Don't Save") : QStringLiteral("Cancel")))
                b->click();
    }

    Log& m_log;
    std::mt19937& m_random;
    test::HandClock m_reading;
    QTimer m_look;
    QPointer<QWidget> m_seen;
    int m_waited = 0;
};

std::string describe(const std::vector<std::string>& road)
{
    std::ostringstream out;
    for (const std::string& step : road)
        out << step << ' ';
    return out.str();
}

// One road from `seed`, given in one batch or slowly; returns what broke a rule, with the road.
std::vector<std::string> runRoad(unsigned seed, bool slowly)
{
    Log log;
    std::mt19937 random(seed);
    std::vector<QPointer<Doc>> docs;
    for (int id = 0; id < 2; ++id) {
        docs.emplace_back(new Doc(id, log));
        docs.back()->move(40 + 340 * id, 40);
        docs.back()->show();
    }
    docs[0]->activateWindow();
    test::InputBatch::run();
    const KeyWatch watch(log);
    User user(log, random);

    test::InputBatch batch(slowly);
    std::vector<std::string> road;
    int serial = 0;
    const int steps = 4 + static_cast<int>(random() % 14);
    for (int s = 0; s < steps; ++s) {
        const int id = static_cast<int>(random() % docs.size());
        Doc* doc = docs[static_cast<std::size_t>(id)];
        if (!doc || !doc->isVisible())
            continue;
        switch (random() % 10) {
        case 0:
        case 1:
        case 2:
            batch.key(doc->field(), Qt::Key_unknown, Qt::NoModifier, QString(QChar(kFirstSerial + serial)));
            road.push_back("key" + std::to_string(serial++) + "@" + std::to_string(id));
            break;
        case 3: {
            static const int answers[] = {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Space};
            const int key = answers[random() % 4];
            batch.key(doc->field(), key, Qt::NoModifier,
                      key == Qt::Key_Space ? QStringLiteral(" ") : QString());
            road.push_back((key == Qt::Key_Return   ? "Return@"
                            : key == Qt::Key_Escape ? "Escape@"
                            : key == Qt::Key_Tab    ? "Tab@"
                                                    : "space@") +
                           std::to_string(id));
            break;
        }
        case 4:
            batch.key(doc->field(), Qt::Key_F5);
            road.push_back("work@" + std::to_string(id));
            break;
        case 5:
            batch.key(doc->field(), Qt::Key_F6);
            road.push_back("box@" + std::to_string(id));
            break;
        case 6:
            batch.click(doc->field(), QPoint(10, 10));
            road.push_back("click@" + std::to_string(id));
            break;
        case 7:
            batch.key(doc->field(), Qt::Key_F7, Qt::NoModifier, QString(QChar(kFirstSerial + serial)));
            road.push_back("waits" + std::to_string(serial++) + "@" + std::to_string(id));
            break;
        default:
            ++log.closes[id];
            batch.close(doc);
            road.push_back("close@" + std::to_string(id));
            break;
        }
    }
    test::InputBatch::run();

    std::vector<std::string> faults = log.faults;
    if (fw::inputHeldBack())
        faults.push_back("input is still held with the program idle");
    if (QApplication::activeModalWidget())
        faults.push_back("a box is still up with the program idle");
    for (std::size_t i = 1; i < log.typed.size(); ++i)
        if (log.typed[i] <= log.typed[i - 1])
            faults.push_back("key " + std::to_string(log.typed[i]) + " came after key " +
                             std::to_string(log.typed[i - 1]));
    for (std::size_t i = 1; i < log.handedOn.size(); ++i)
        if (log.handedOn[i] <= log.handedOn[i - 1])
            faults.push_back("a key was handed on after its work twice or out of its order");
    for (const int refused : log.refusedKeys)
        if (std::find(log.typed.begin(), log.typed.end(), refused) != log.typed.end())
            faults.push_back("key " + std::to_string(refused) + " went on though its work said no");
    for (std::size_t i = 1; i < log.work.size(); ++i)
        if (log.work[i] == log.work[i - 1] ||
            (log.work[i] / 1000 == log.work[i - 1] / 1000 && log.work[i] < log.work[i - 1]))
            faults.push_back("work ran twice or out of its order");
    for (const auto& [id, closes] : log.closes) {
        const int asked = log.questions[id];
        if (asked < 1 || asked > closes)
            faults.push_back("window " + std::to_string(id) + " was closed " + std::to_string(closes) +
                             " times and asked " + std::to_string(asked) + " times");
    }
    for (const auto& [id, asked] : log.questions)
        if (log.closes[id] == 0)
            faults.push_back("a question nobody asked for");
    if (log.given != log.chosen)
        faults.push_back("a save question was answered by a key typed before it showed (" +
                         std::to_string(log.given.size()) + " answers given, " +
                         std::to_string(log.chosen.size()) + " chosen once seen)");
    for (const QPointer<Doc>& doc : docs)
        delete doc.data();
    test::InputBatch::run();
    for (std::string& fault : faults)
        fault += " | road: " + describe(road);
    return faults;
}

TEST(InputOrderRules, HoldOnRandomRoadsInOneBatchAndSlowly)
{
    fw::Application app;
    fw::setDialogs(&fw::platformDialogs());
    const unsigned seeds =
        qEnvironmentVariableIsSet("QUORVEL_ROADS") ? qEnvironmentVariableIntValue("QUORVEL_ROADS") : 100;
    for (unsigned seed = 1; seed <= seeds; ++seed)
        for (const bool slowly : {false, true}) {
            const std::vector<std::string> faults = runRoad(seed, slowly);
            for (const std::string& fault : faults)
                ADD_FAILURE() << "seed " << seed << (slowly ? " slowly: " : " in one batch: ") << fault;
            if (!faults.empty())
                break;
        }
    fw::setDialogs(nullptr);
}

} // namespace
