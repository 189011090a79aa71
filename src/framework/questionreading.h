#pragma once

// The reading time of a question that can discard work (inputorder.h, rule 7): for a while after it shows,
// and again after each time it is given the keys, it can not be answered yet. Its keys are refused there; its
// buttons are disabled here, so that a click on one does nothing and they show that they can not be pressed
// yet. The moment it can be read they are enabled again, with the focus where it was.
//
// The time is kept by one clock: real time in the program. A test puts a clock of its own in place and moves
// it on by hand, so that a question keeps its real reading time and the test does not wait it out:
//
//   class HandClock : public fw::ReadingClock { ... };   // tests/support/handclock.h
//   fw::setReadingClock(&clock); ... fw::setReadingClock(nullptr);

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QAbstractButton;
class QWidget;

namespace quorvel::fw {

class ReadingClock {
  public:
    virtual ~ReadingClock() = default;
    // `due` runs once `ms` have passed on this clock, unless `context` is gone by then.
    virtual void callAfter(int ms, QObject* context, std::function<void()> due) = 0;
};

// The clock in use; setReadingClock(nullptr) puts real time back. The clock set is not owned.
ReadingClock& readingClock();
void setReadingClock(ReadingClock* clock);

// One showing of a question. Its reading time starts as it is made.
class QuestionReading : public QObject {
  public:
    QuestionReading(QWidget& question, int readingMs);
    // The buttons it disabled are enabled again (they may have been left disabled by an answer given
    // meanwhile, the window system's close): a box shown again starts as it was.
    ~QuestionReading() override;
    QuestionReading(const QuestionReading&) = delete;
    QuestionReading& operator=(const QuestionReading&) = delete;

    // The question has just been given the keys: its reading time starts again.
    void restart();
    // The reading time has passed: the question can be answered.
    bool over() const { return m_over; }

  private:
    void disableButtons();
    void enableButtons();

    QPointer<QWidget> m_question;
    int m_readingMs = 0;
    bool m_over = false;
    int m_started = 0; // reading times started: only the last one's end counts
    std::vector<QPointer<QAbstractButton>> m_disabled;
    QPointer<QWidget> m_focus; // had the focus as the buttons were disabled
};

} // namespace quorvel::fw
