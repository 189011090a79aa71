// Keys typed around a dialog's end, on X with the real dialogs: what was typed for a dialog that the window
// system closed before it had the keys never edits the window under it, while what came after the close does;
// a box answered by a button's letter hands the keys typed right after to the window under it.
#include "app/modelwindow/modeltable.h"
#include "app/onx/clipboardowner.h"
#include "app/onx/queuedinput.h"
#include "app/shell/editnumberfield.h"
#include "support/inputqueue.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

using test::programIdle;
using test::queueKey;
using test::runUntil;

void xdotool(const QStringList& arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

// Runs `act` once, as the first file dialog shows (before it is on the screen).
class OnFileDialog : public QObject {
  public:
    explicit OnFileDialog(std::function<void(QFileDialog&)> act) : m_act(std::move(act))
    {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_act)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                std::exchange(m_act, nullptr)(*dialog);
        return false;
    }

  private:
    std::function<void(QFileDialog&)> m_act;
};

class KeysAfterADialogOnX : public test::ProgramOnX {
  protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramOnX::SetUp());
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "no xdotool";
        usePlatformDialogs();
        ASSERT_NO_FATAL_FAILURE(giveKeysTo(model));
    }
};

// Closes a window as the window manager does, as it gets the keys (before the program has read that it has).
class CloseAsItGetsTheKeys : public test::XEventWatch {
  public:
    explicit CloseAsItGetsTheKeys(unsigned long window) : m_window(window) {}

    bool seen(const xcb_generic_event_t& event) override
    {
        const auto& focus = reinterpret_cast<const xcb_focus_in_event_t&>(event);
        if (m_closed || (event.response_type & ~0x80) != XCB_FOCUS_IN || focus.event != m_window ||
            focus.detail == XCB_NOTIFY_DETAIL_POINTER)
            return false;
        m_closed = true;
        test::closeAsWindowManager(m_window);
        return false;
    }

  private:
    unsigned long m_window;
    bool m_closed = false;
};

// The count field holds 24; Ctrl+O, and the Open dialog is closed by the window system as it maps, with `37`
// typed on the keyboard before the close or after it, or typed as it maps and the close coming as it gets the
// keys (the keys kept for it are on their way to it then). Typed before, the keys were the dialog's: they go
// with it, a beep each. Typed after, they reach the count field, as keys typed after Escape do.
TEST_F(KeysAfterADialogOnX, KeysTypedForADialogClosedBeforeItHadThemEditNothing)
{
    enum class Close { AfterTheKeys, BeforeTheKeys, AsItGetsTheKeys };
    struct Row {
        const char* name;
        Close close;
        const char* count;
        int beeps;
    };
    for (const Row& row :
         {Row{"keys, then the close", Close::AfterTheKeys, "24", 2},
          Row{"the close, then keys", Close::BeforeTheKeys, "2437", 0},
          Row{"keys, then the close as it gets the keys", Close::AsItGetsTheKeys, "24", 2}}) {
        SCOPED_TRACE(row.name);
        QLineEdit* count = model->EditNumGeophones();
        count->setText(QStringLiteral("24"));
        count->setFocus();
        count->end(false);
        const int beepsBefore = platform.beeps();
        bool closed = false;
        std::unique_ptr<CloseAsItGetsTheKeys> closeAsItGetsTheKeys;
        const OnFileDialog closeIt([&](QFileDialog& dialog) {
            closed = true;
            if (row.close == Close::AsItGetsTheKeys) {
                closeAsItGetsTheKeys = std::make_unique<CloseAsItGetsTheKeys>(dialog.winId());
                test::typeOnTheKeyboard({'3', '7'});
            } else {
                test::typeAndCloseAsWindowManager({'3', '7'}, dialog.winId(),
                                                  row.close == Close::AfterTheKeys);
            }
        });
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+o")});
        ASSERT_TRUE(runUntil([&] { return closed && !QApplication::activeModalWidget() && programIdle(); }));
        EXPECT_EQ(count->text(), QLatin1String(row.count));
        EXPECT_EQ(platform.beeps() - beepsBefore, row.beeps);
        EXPECT_FALSE(fw::inputHeldBack());
        model->setChanged(false);
    }
}

// Save As onto a file that exists; once its question can be read, a letter that answers it (Alt+N, N, Alt+Y)
// and keys right after, in one batch: the answer is given at once and the keys reach the window under the
// box (the name field of the Save dialog after No; the model window's field after Yes).
TEST_F(KeysAfterADialogOnX, KeysTypedRightAfterALetterAnsweredABoxReachTheWindowUnderIt)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString existing = files.filePath(QStringLiteral("survey.txt"));
    struct Row {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool replaces;
    };
    for (const Row& row : {Row{"Alt+N", Qt::Key_N, Qt::AltModifier, {}, false},
                           Row{"N", Qt::Key_N, Qt::NoModifier, QStringLiteral("n"), false},
                           Row{"Alt+Y", Qt::Key_Y, Qt::AltModifier, {}, true}}) {
        SCOPED_TRACE(row.name);
        {
            QFile out(existing);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("kept\n");
        }
        ASSERT_NO_FATAL_FAILURE(giveKeysTo(model));
        QLineEdit* offset = offsetHolding10();
        model->setChanged(true);
        const int beepsBefore = platform.beeps();
        QString nameAfter;
        bool answered = false;
        // Once the keys are in, the Save dialog still up (after No) gives its name and goes. Gone with the
        // row: after Yes the dialog went at once, and the next row or test has dialogs of its own.
        QTimer readTheName;
        readTheName.setSingleShot(true);
        QObject::connect(&readTheName, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    nameAfter = name->text();
                dialog->reject();
            }
        });
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* up = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QFileDialog*>(up); dialog && dialog->isVisible() && !answered) {
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (!name || name->text() == existing)
                    return;
                name->setText(existing);
                queueKey(dialog->windowHandle(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                return;
            }
            auto* question = qobject_cast<QMessageBox*>(up);
            if (!question || !question->isVisible() || answered)
                return;
            answered = true;
            test::onceQuestionTakesKeys(question, [&, question = QPointer<QMessageBox>(question)] {
                if (!question)
                    return;
                QWindow* at = question->windowHandle();
                queueKey(at, row.key, row.modifiers, row.text);
                for (const char* c : {"1", "2"})
                    queueKey(at, Qt::Key_1 + (c[0] - '1'), Qt::NoModifier, QString::fromLatin1(c));
                readTheName.start(300);
            });
        });
        look.start(20);
        queueKey(model->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(
            runUntil([&] { return answered && !QApplication::activeModalWidget() && programIdle(); }));
        QFile in(existing);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const bool replaced = in.readAll() != "kept\n";
        EXPECT_EQ(replaced, row.replaces);
        if (row.replaces)
            EXPECT_EQ(offset->text(), QStringLiteral("1012"));
        else
            EXPECT_EQ(nameAfter, existing + QStringLiteral("12"));
        EXPECT_EQ(platform.beeps() - beepsBefore, 0);
        model->setChanged(false);
    }
}

} // namespace
} // namespace quorvel
