#pragma once

// The reading clock of the program's questions (framework/questionreading.h), moved on by the test: a
// question that can discard work keeps its real reading time, which passes only when the test says so. In
// place while it lives; the clock before it again after.
//
//   test::HandClock clock;
//   ... the question shows, and has the keys ...
//   clock.advance(1500);                 // what fell due has run: the question can be answered
//   clock.advance(fw::questionReadingMs());

#include "framework/questionreading.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace quorvel::test {

class HandClock final : public fw::ReadingClock {
  public:
    HandClock() : m_before(&fw::readingClock()) { fw::setReadingClock(this); }
    ~HandClock() override { fw::setReadingClock(m_before); }
    HandClock(const HandClock&) = delete;
    HandClock& operator=(const HandClock&) = delete;

    void callAfter(int ms, QObject* context, std::function<void()> due) override
    {
        m_due.push_back({m_now + ms, context, std::move(due)});
    }

    // The clock moves on by `ms`: what falls due meanwhile runs, earliest first (what it sets going runs too,
    // when it falls due before the end).
    void advance(long long ms)
    {
        const long long until = m_now + ms;
        for (;;) {
            const auto first = std::min_element(m_due.begin(), m_due.end(),
                                                [](const Due& a, const Due& b) { return a.at < b.at; });
            if (first == m_due.end() || first->at > until)
                break;
            Due due = std::move(*first);
            m_due.erase(first);
            m_now = due.at;
            if (due.context)
                due.work();
        }
        m_now = until;
    }

  private:
    struct Due {
        long long at;
        QPointer<QObject> context;
        std::function<void()> work;
    };
    fw::ReadingClock* m_before;
    long long m_now = 0;
    std::vector<Due> m_due;
};

} // namespace quorvel::test
