#pragma once

// Runs `answer` from the event loop once a modal dialog is up: at once (in the next turn) when one is up
// now, else in the turn after the next one shows. A dialog of the program reads the input that reached the
// program before it showed, in a turn of its own, so work posted for "the next turn" may run before the
// dialog is there.
//
//   test::whenADialogShows([] { qobject_cast<QFileDialog*>(QApplication::activeModalWidget())->reject(); });

#include <functional>

namespace quorvel::test {

void whenADialogShows(std::function<void()> answer);
// The same once the next modal dialog shows, whether or not one is up now.
void whenTheNextDialogShows(std::function<void()> answer);

} // namespace quorvel::test
