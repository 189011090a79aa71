#include "framework/questionreading.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace quorvel::fw {

namespace {

class RealClock final : public ReadingClock {
  public:
    void callAfter(int ms, QObject* context, std::function<void()> due) override
    {
        // Precise: a coarse timer may fire a little early, and the question would be answered before its
        // time.
        QTimer::singleShot(ms, Qt::PreciseTimer, context, std::move(due));
    }
};

ReadingClock* s_clock = nullptr;

// Where a dialog puts the focus when none of its widgets has it: on its default button, else on the first
// widget that takes it by Tab.
QWidget* firstFocus(QWidget& question)
{
    for (QPushButton* button : question.findChildren<QPushButton*>())
        if (button->isDefault() && button->isEnabled() && button->isVisibleTo(&question))
            return button;
    for (QWidget* w = question.nextInFocusChain(); w && w != &question; w = w->nextInFocusChain())
        if (question.isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(&question) &&
            (w->focusPolicy() & Qt::TabFocus))
            return w;
    return nullptr;
}

} // namespace

ReadingClock& readingClock()
{
    static RealClock real;
    return s_clock ? *s_clock : real;
}

void setReadingClock(ReadingClock* clock)
{
    s_clock = clock;
}

QuestionReading::QuestionReading(QWidget& question, int readingMs)
    : m_question(&question), m_readingMs(readingMs)
{
    restart();
}

QuestionReading::~QuestionReading()
{
    enableButtons();
}

void QuestionReading::restart()
{
    m_over = false;
    disableButtons();
    const int started = ++m_started;
    readingClock().callAfter(m_readingMs, this, [this, started] {
        if (started != m_started)
            return; // the question was given the keys since: its reading time runs from then
        m_over = true;
        enableButtons();
    });
}

void QuestionReading::disableButtons()
{
    if (!m_question)
        return;
    if (m_disabled.empty()) {
        // A button that has the focus keeps none while disabled (Qt would hand it to the next one): the focus
        // is let go of here and given back with the buttons.
        m_focus = m_question->focusWidget();
        if (qobject_cast<QAbstractButton*>(m_focus))
            m_focus->clearFocus();
    }
    for (QAbstractButton* button : m_question->findChildren<QAbstractButton*>())
        if (button->isEnabled()) {
            button->setEnabled(false);
            m_disabled.emplace_back(button);
        }
}

void QuestionReading::enableButtons()
{
    if (m_disabled.empty())
        return;
    for (const QPointer<QAbstractButton>& button : m_disabled)
        if (button)
            button->setEnabled(true);
    m_disabled.clear();
    if (!m_question)
        return;
    QWidget* focus = m_focus && m_focus->isEnabled() ? m_focus.data() : nullptr;
    if (!focus && !m_question->focusWidget())
        focus = firstFocus(*m_question);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    m_focus = nullptr;
}

} // namespace quorvel::fw
