// The scripted dialog service, the page-setup string, the turns a command gives the event loop and the
// work put off to a later turn.
#include "framework/dialogs.h"
#include "framework/inputorder.h"
#include "framework/printing.h"
#include "framework/scripteddialogs.h"
#include "framework/window.h"
#include "support/dialogshown.h"
#include "support/inputqueue.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace quorvel;
using Asked = fw::ScriptedDialogs::Kind;

TEST(ScriptedDialogs, AnswersInOrderAndRecordsWhatWasAsked)
{
    fw::ScriptedDialogs script;
    script.answerButton("Don't Save");
    script.answerFile("/tmp/x.txt");
    script.answerCancel();

    fw::MessageDialog d;
    d.icon = fw::MessageDialog::Icon::Caution;
    d.message = "Do you want to save?";
    d.explanation = "If you don't save...";
    d.actionButton = "Save";
    d.cancelButton = "Cancel Quit";
    d.alternateButton = "Don't Save";
    EXPECT_EQ(fw::dialogs().messageDialog(d), fw::MessageDialog::Button::Alternate);
    EXPECT_EQ(fw::dialogs().getSaveFile({fw::FileType::applicationText()}, "myQuorvelModel"),
              QString("/tmp/x.txt"));
    EXPECT_EQ(fw::dialogs().getOpenFile({fw::FileType::textPlain()}), std::nullopt);
    fw::dialogs().messageBox("nobody answers this");
    fw::dialogs().beep();

    ASSERT_EQ(script.asked().size(), 4u);
    EXPECT_EQ(script.asked()[0].kind, Asked::MessageDialog);
    EXPECT_EQ(script.asked()[0].buttons, (QStringList{"Save", "Cancel Quit", "Don't Save"}));
    EXPECT_EQ(script.asked()[1].text, "myQuorvelModel");
    EXPECT_EQ(script.asked()[1].fileTypes, QStringList{"application/text"});
    EXPECT_EQ(script.asked()[2].fileTypes, QStringList{"text/plain"});
    ASSERT_EQ(script.unanswered().size(), 1u);
    EXPECT_EQ(script.unanswered()[0].text, "nobody answers this");
    EXPECT_EQ(script.beeps(), 1);
}

TEST(ScriptedDialogs, ModalDialogIsAnsweredByClickingItsButton)
{
    fw::ScriptedDialogs script;
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("Question?"));
    auto* yes = new QPushButton("&Yes");
    auto* no = new QPushButton("No");
    layout->addWidget(yes);
    layout->addWidget(no);
    QObject::connect(yes, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(no, &QPushButton::clicked, &dialog, &QDialog::reject);

    script.answerButton("Yes");
    EXPECT_EQ(fw::dialogs().showModal(dialog), QDialog::Accepted);
    script.answerButton("No");
    EXPECT_EQ(fw::dialogs().showModal(dialog), QDialog::Rejected);
    script.answerButton("Maybe");
    EXPECT_EQ(fw::dialogs().showModal(dialog), QDialog::Rejected);
    EXPECT_EQ(script.asked()[0].text, "Question?");
    EXPECT_EQ(script.asked()[0].buttons, (QStringList{"&Yes", "No"}));
    EXPECT_EQ(script.unanswered().size(), 1u) << "a scripted caption with no button is reported";
}

// Outside a script the test programs' fallback answers: a forgotten script fails the test that
// forgot it, naming the dialog, and nothing waits for a user.
TEST(ScriptedDialogs, WithoutAScriptADialogFailsTheTestAndIsCancelled)
{
    EXPECT_NONFATAL_FAILURE(fw::dialogs().messageBox(QStringLiteral("Illegal number of geophones")),
                            "message box was shown with no scripted answer");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(fw::dialogs().getOpenFile({fw::FileType::textPlain()})),
                            "open-file dialog");
    static QDialog* box = nullptr;
    QDialog dialog;
    box = &dialog;
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(fw::dialogs().showModal(*box), int(QDialog::Rejected)), "modal window");
    fw::dialogs().beep(); // the alert sound needs no script

    {
        fw::ScriptedDialogs script; // a script takes over while it lives
        fw::dialogs().messageBox(QStringLiteral("scripted"));
        EXPECT_EQ(script.asked().size(), 1u);
    }
    EXPECT_NONFATAL_FAILURE(fw::dialogs().messageBox(QStringLiteral("again")), "message box");
}

// The platform's message box with a long list (every line of a file that had problems): the list is in a
// field that scrolls under its first line, every line of it there to be read.
TEST(PlatformDialogs, AMessageWithALongListShowsItInAFieldThatScrolls)
{
    fw::setDialogs(&fw::platformDialogs());
    struct Restore {
        ~Restore() { fw::setDialogs(nullptr); }
    } restore;
    QStringList lines{QStringLiteral("These lines of the file had problems:")};
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral(
                     "Line %1: the forward time of geophone %1 (\"-\") is not a number and its reverse "
                     "time (\"abc\") is not a number; they were left out.")
                     .arg(i);
    bool seen = false;
    test::whenADialogShows([&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        seen = true;
        const auto* heading = box->findChild<QLabel*>();
        auto* list = box->findChild<QPlainTextEdit*>();
        EXPECT_TRUE(heading && heading->text() == lines.front());
        if (list) {
            EXPECT_EQ(list->toPlainText(), lines.mid(1).join(QLatin1Char('\n')));
            EXPECT_TRUE(list->isReadOnly());
            EXPECT_GT(list->verticalScrollBar()->maximum(), 0) << "the list scrolls";
            // Each line wraps at the field's width, its end in sight.
            (void)list->grab(); // laid out and drawn as the screen shows it
            EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
            const QTextBlock first = list->document()->firstBlock();
            ASSERT_NE(first.layout(), nullptr);
            EXPECT_GE(first.layout()->lineCount(), 2);
            for (int i = 0; i < first.layout()->lineCount(); ++i)
                EXPECT_LE(first.layout()->lineAt(i).naturalTextWidth(), list->viewport()->width());
        } else {
            ADD_FAILURE() << "no list field";
        }
        EXPECT_LT(box->height(), 1000);
        box->close();
    });
    fw::dialogs().messageBox(lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(seen);
}

TEST(FileTypes, FiltersListEveryExtension)
{
    EXPECT_EQ(fw::FileType::applicationText().filter(),
              "application/text (*.txt *.1st *.nfo *.readme readme *.qif)");
    EXPECT_EQ(fw::FileType::textPlain().extensions.size(), 17);
}

// The file a save dialog of several types writes for the name given: a name of one of the types is of that
// type; any other gets the chosen type's extension. Blanks and dots at the end of a name are not part of the
// name meant.
TEST(FileTypes, AFileOfSeveralTypesGetsTheNameOfTheTypeItIs)
{
    const std::vector<fw::FileType> types{{QStringLiteral("PNG image"), {QStringLiteral(".png")}, {}},
                                          {QStringLiteral("PDF document"), {QStringLiteral(".pdf")}, {}}};
    const struct {
        const char* given;
        int chosen;
        const char* path;
        int type;
    } cases[] = {
        {"/d/chosen", 0, "/d/chosen.png", 0},
        {"/d/chosen", 1, "/d/chosen.pdf", 1},
        {"/d/plot.pdf", 0, "/d/plot.pdf", 1},
        {"/d/Plot.PNG", 1, "/d/Plot.PNG", 0},
        {"/d/survey.2024", 1, "/d/survey.2024.pdf", 1},
        {"/d/trail.png ", 1, "/d/trail.png", 0},
        {"/d/trail  \t", 0, "/d/trail.png", 0},
        {"/d/dot.", 0, "/d/dot.png", 0},
        {"/d/dots. .", 1, "/d/dots.pdf", 1},
        {"/d/v2.5. ", 0, "/d/v2.5.png", 0},
        {"/d/a b.png", 1, "/d/a b.png", 0},
        {"/d/ lead", 0, "/d/ lead.png", 0}, // only the end of a name is cleared
        {"/d/plot.pdf. ", 0, "/d/plot.pdf", 1},
        {"/d/kept. ", -1, "/d/kept", -1}, // no type chosen: no extension, the name still cleared
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.given << "\" as type " << c.chosen);
        const fw::SaveFileChoice file = fw::fileOfType(types, QString::fromUtf8(c.given), c.chosen);
        EXPECT_EQ(file.path.toStdString(), c.path);
        EXPECT_EQ(file.type, c.type);
    }
}

TEST(PrinterSetup, SetupStringRoundTripsAndRejectsGarbage)
{
    fw::PrinterSetup a;
    a.printer().setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape,
                                          QMarginsF(10, 20, 30, 40), QPageLayout::Point));
    const QString s = a.setupString();

    fw::PrinterSetup b;
    b.setSetupString(s);
    EXPECT_EQ(b.setupString(), s);
    EXPECT_EQ(b.printer().pageLayout().orientation(), QPageLayout::Landscape);

    const QString before = b.setupString();
    for (const char* bad : {"", "junk", "QuorvelPageSetup;size=-1x5", "QuorvelPageSetup;size=1e300x5",
                            "QuorvelPageSetup;size=nanx5", "QuorvelPageSetup;margins=1,2"}) {
        b.setSetupString(bad);
        EXPECT_EQ(b.setupString(), before) << bad;
    }
}

namespace {
QStringList* g_warnings = nullptr;
void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg)
        g_warnings->append(text);
}
} // namespace

// The platform's page setup, answered as the user would: no warning of Qt's on the way, the choice lands
// in the setup (a cancelled dialog changes nothing).
TEST(PrinterSetup, PageSetupWarnsOfNothingAndTakesTheChoice)
{
    QStringList warnings;
    g_warnings = &warnings;
    const QtMessageHandler before = qInstallMessageHandler(recordWarning);
    struct Restore {
        QtMessageHandler handler;
        ~Restore()
        {
            qInstallMessageHandler(handler);
            g_warnings = nullptr;
        }
    } restore{before};

    fw::PrinterSetup setup;
    setup.printer().setPageOrientation(QPageLayout::Portrait);
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        bool seen = false;
        test::whenADialogShows([&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            if (!confirm) {
                dialog->reject();
                return;
            }
            // Landscape, as the dialog offers it (Qt's own page setup or the page choices).
            for (QRadioButton* radio : dialog->findChildren<QRadioButton*>())
                if (radio->text().remove(QLatin1Char('&')) == QLatin1String("Landscape"))
                    radio->click();
            dialog->accept();
        });
        EXPECT_EQ(fw::platformDialogs().pageSetup(setup), confirm);
        EXPECT_TRUE(seen);
        EXPECT_EQ(setup.printer().pageLayout().orientation(),
                  confirm ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    // (The test platform's own notes about window sizes are none of the dialog's business.)
    EXPECT_TRUE(warnings.filter(QStringLiteral("QPageSetupDialog")).isEmpty() &&
                warnings.filter(QStringLiteral("printer")).isEmpty())
        << warnings.join(QLatin1Char('\n')).toStdString();
}

// A window of the program asked to close while a command gives the event loop turns (or runs a dialog
// between two of them) stays open through the whole command and is asked after it; a close that comes
// outside a command is not held up, and a window that declines its close keeps declining it.
TEST(ClosesDuringACommand, ClosesWaitForTheEndOfTheCommand)
{
    int asked = 0;
    bool agrees = false;
    class Window : public fw::Window {
      public:
        Window(int& asked, bool& agrees) : m_asked(asked), m_agrees(agrees) {}

      protected:
        bool Event_CancelClose(bool) override
        {
            ++m_asked;
            return !m_agrees;
        }

      private:
        int& m_asked;
        bool& m_agrees;
    };
    const QPointer<Window> window(new Window(asked, agrees));
    window->show();
    QCoreApplication::postEvent(window, new QCloseEvent);
    fw::answerWindowSystem();
    EXPECT_TRUE(window->isVisible());
    {
        // Between two turns of the command, a dialog of its own shown for a while.
        const fw::CommandLoop dialog;
        QEventLoop box;
        QTimer::singleShot(60, &box, &QEventLoop::quit);
        box.exec();
    }
    EXPECT_TRUE(window->isVisible());
    fw::answerWindowSystem();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(asked, 0);
    // The command is over: the window is asked, and declines.
    for (int k = 0; k < 3; ++k)
        QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());

    agrees = true;
    QCoreApplication::postEvent(window->windowHandle(), new QCloseEvent);
    for (int k = 0; k < 3; ++k)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(window.isNull());
}

// The platform's dialogs asked inside a handler of Qt's own that may open none (a key's or a focus
// change's): the test that asked fails, and no dialog opens that nobody would answer.
TEST(PlatformDialogs, ADialogAskedInsideAHandlerThatMayOpenNoneFailsTheTest)
{
    // Were one opened after all, it is closed again a little later, so the run does not stop here.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    closer.start(500);
    EXPECT_NONFATAL_FAILURE(
        {
            const fw::NoDialogsHere insideAKey;
            fw::platformDialogs().messageBox(QStringLiteral("Interface is shallower than layer above."));
        },
        "a dialog asked inside an event handler: Interface is shallower than layer above.");
    EXPECT_NONFATAL_FAILURE(
        {
            const fw::NoDialogsHere insideAFocusChange;
            fw::MessageDialog question;
            question.message = QStringLiteral("Save changes?");
            question.cancelButton = QStringLiteral("Cancel");
            EXPECT_EQ(fw::platformDialogs().messageDialog(question), fw::MessageDialog::Button::Cancel);
        },
        "a dialog asked inside an event handler: Save changes?");
}

// Work put off from a key's handler opens a message box; the keys typed after that key, before the box
// showed, wait for the work: the Escape typed ahead closes the box, and the keys after it reach the
// window's field once the work is over, not before.
TEST(DeferredWork, KeysTypedAheadReachTheMessageTheWorkOpensAndThenTheWindow)
{
    fw::setDialogs(&fw::platformDialogs());
    struct Restore {
        ~Restore() { fw::setDialogs(nullptr); }
    } restore;
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    for (int k = 0; k < 3; ++k)
        QCoreApplication::processEvents();

    bool boxShown = false;
    bool closedByHand = false;
    QString fieldDuringWork = QStringLiteral("<work never ran>");
    QTimer watch; // a box still up after a while was not closed by the Escape typed ahead
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            boxShown = true;
            closedByHand = true;
            box->close();
        }
    });
    watch.start(2000);
    // F1 in the field puts off work that opens a message box, as a refused cell's handling does.
    struct PutsOffWork : QObject {
        std::function<void()> work;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
                return false;
            fw::runLater(this, work);
            return true;
        }
    } handler;
    // The box shows, however briefly.
    struct SeesTheBox : QObject {
        bool& shown;
        explicit SeesTheBox(bool& s) : shown(s) { qApp->installEventFilter(this); }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->isModal())
                shown = true;
            return false;
        }
    } seesTheBox(boxShown);
    handler.work = [&] {
        fw::dialogs().messageBox(QStringLiteral("Refused."));
        fieldDuringWork = field->text();
    };
    field->installEventFilter(&handler);
    // Typed while the program was busy, in one batch: the key whose handler puts the work off, then more.
    for (const auto& [key, text] :
         {std::pair{int(Qt::Key_F1), QString()}, std::pair{int(Qt::Key_Escape), QStringLiteral("\x1b")},
          std::pair{int(Qt::Key_A), QStringLiteral("a")}, std::pair{int(Qt::Key_B), QStringLiteral("b")}}) {
        QCoreApplication::postEvent(window.windowHandle(), new QKeyEvent(QEvent::KeyPress, key, {}, text));
        QCoreApplication::postEvent(window.windowHandle(), new QKeyEvent(QEvent::KeyRelease, key, {}, text));
    }
    for (int k = 0; k < 10 && fieldDuringWork == QStringLiteral("<work never ran>"); ++k)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    for (int k = 0; k < 5; ++k)
        QCoreApplication::processEvents();

    EXPECT_TRUE(boxShown);
    EXPECT_FALSE(closedByHand) << "the Escape typed ahead closes the box";
    EXPECT_EQ(fieldDuringWork, "") << "no key typed after the handler runs before its work";
    EXPECT_EQ(field->text(), "ab");
    EXPECT_FALSE(fw::inputHeldBack());
}
