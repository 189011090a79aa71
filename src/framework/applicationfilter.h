#pragma once

// One event filter of a kind for the whole application: made at its first use, it lives as long as the
// QApplication it filters (a parentless one per run of the tests) and is made again for the next one.

#include <QCoreApplication>
#include <QPointer>

namespace quorvel::fw {

// `made` runs once on each filter made, after it is installed.
template <class Filter, class Made> Filter& applicationFilter(QPointer<Filter>& filter, Made made)
{
    if (!filter) {
        filter = new Filter;
        filter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
        made(*filter);
    }
    return *filter;
}

template <class Filter> Filter& applicationFilter(QPointer<Filter>& filter)
{
    return applicationFilter(filter, [](Filter&) {});
}

} // namespace quorvel::fw
