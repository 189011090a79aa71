#pragma once

// What the checks of every short input sequence share, offscreen and on X: the dialog that takes typed keys,
// the save question, the watch that counts each delivery of a key once, and the user who answers the dialogs.
// `Key` is how a check tells its key events apart (never by an event's address).

#include "framework/dialogs.h"
#include "framework/inputorder.h"
#include "framework/window.h"
#include "support/handclock.h"
#include "support/inputqueue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quorvel::test {

// Calls `each` with every sequence of `length` letters of `letters`.
inline void forEverySequence(const std::string& letters, int length,
                             const std::function<void(const std::string&)>& each)
{
    std::vector<std::size_t> at(static_cast<std::size_t>(length), 0);
    for (;;) {
        std::string sequence;
        for (const std::size_t i : at)
            sequence += letters[i];
        each(sequence);
        std::size_t digit = 0;
        while (digit < at.size() && ++at[digit] == letters.size())
            at[digit++] = 0;
        if (digit == at.size())
            return;
    }
}

// What a sequence led to.
template <typename Key> struct SequenceLog {
    std::vector<Key> delivered;                           // as the widgets got them
    std::vector<std::string> faults;                      // what broke a rule as it happened
    std::vector<fw::MessageDialog::Button> chosen, given; // the save question's answers
};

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

// A document window with a field whose keys the check's own window handles (eventFilter); its close asks the
// save question.
template <typename Key> class SequenceDoc : public fw::Window {
  public:
    explicit SequenceDoc(SequenceLog<Key>& log) : m_log(log)
    {
        auto* field = new QLineEdit;
        setCentralWidget(field);
        field->installEventFilter(this);
        resize(300, 120);
    }
    QLineEdit* field() const { return static_cast<QLineEdit*>(centralWidget()); }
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
};

// Counts each delivery of a key once: the first widget that gets it (its parents then see the same event).
template <typename Key> class DeliveryWatch : public QObject {
  public:
    using IdOf = std::function<std::optional<Key>(const QKeyEvent&)>;
    using NameOf = std::function<std::string(const Key&)>;
    DeliveryWatch(SequenceLog<Key>& log, IdOf idOf, NameOf nameOf)
        : m_log(log), m_idOf(std::move(idOf)), m_nameOf(std::move(nameOf))
    {
        qApp->installEventFilter(this);
    }
    ~DeliveryWatch() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
            !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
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
        if (!w->window()->isVisible())
            m_log.faults.push_back(m_nameOf(*key) + " went to a window gone");
        m_log.delivered.push_back(*key);
        return false;
    }

  private:
    SequenceLog<Key>& m_log;
    IdOf m_idOf;
    NameOf m_nameOf;
    const QEvent* m_event = nullptr;
    std::optional<Key> m_key;
    QPointer<QWidget> m_receiver;
};

// The user: answers a box once it is up, nothing is held for it and it can be read. The save question by a
// choice of the sequence's, a notice with OK, any other dialog by closing it. The question's reading time is
// kept by a clock of the user's own, which passes as the user reads it: no sequence waits it out.
template <typename Key> class SequenceUser : public QObject {
  public:
    SequenceUser(SequenceLog<Key>& log, unsigned seed) : m_log(log), m_random(seed)
    {
        connect(&m_look, &QTimer::timeout, this, [this] { look(); });
        m_look.start(1);
    }

  private:
    void look()
    {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible() || fw::inputHeldBack())
            return;
        if (!fw::questionTakesKeys()) {
            m_reading.advance(fw::questionReadingMs());
            // One that showed before this clock was in place is read in real time.
            if (!fw::questionTakesKeys())
                return;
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
    HandClock m_reading;
    QTimer m_look;
};

} // namespace quorvel::test
