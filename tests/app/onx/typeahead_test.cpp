// Keys typed ahead of a box, on X, with the real boxes and file dialogs: each road typed once in one batch
// (the program busy, every key waiting before the first is handled) and once slowly (each key once the one
// before has had its effect on the screen), with the same end. A box that tells takes the keys typed before
// it showed, as if typed once it showed; a question that can discard work takes none of them and waits for an
// answer given once it is seen. Each road ends with nothing left up, nothing held back and no work lost.
#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/onx/clipboardowner.h"
#include "app/onx/queuedinput.h"
#include "app/plotwindow/plotwindow.h"
#include "app/shell/alertwindow.h"
#include "app/shell/unixbutton.h"
#include "app/shell/utilities.h"
#include "framework/dialogs.h"
#include "framework/listbox.h"
#include "support/inputqueue.h"
#include "support/programtest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

using test::queueKey;
using test::runFor;
using test::runUntil;

// Slowly: a key whose effect shows nothing new is followed by the next one after this long.
constexpr int kSlowlyMs = 150;
// A question that waits is still up this long after it showed.
constexpr int kWaitsMs = 500;

enum class Pace { InOneBatch, Slowly };

std::string paceName(Pace pace)
{
    return pace == Pace::Slowly ? "Slowly" : "InOneBatch";
}

QFileDialog* fileDialogUp()
{
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// A box up over whatever else is up (a message, a question; not a file dialog).
QWidget* boxUp()
{
    QWidget* box = QApplication::activeModalWidget();
    return box && box->isVisible() && !qobject_cast<QFileDialog*>(box) ? box : nullptr;
}

// What a box says: a message box's text, the program's question box's; another dialog's class.
QString textOf(const QObject* box)
{
    if (const auto* message = qobject_cast<const QMessageBox*>(box))
        return message->text();
    if (const auto* question = qobject_cast<const AlertWindow*>(box))
        return question->StaticText1()->text();
    return QString::fromLatin1(box->metaObject()->className());
}

// The box up says `text`.
bool boxSays(const QString& text)
{
    const QWidget* box = boxUp();
    return box && textOf(box) == text;
}

bool nothingUp()
{
    return !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

QLineEdit* nameField(QFileDialog* dialog)
{
    return dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
}

// The list of names that the file dialog's name field offers as it is typed, if it shows.
bool completionListUp(QFileDialog* dialog)
{
    const QLineEdit* field = nameField(dialog);
    return field && field->completer() && field->completer()->popup() &&
           field->completer()->popup()->isVisible();
}

// The modal boxes and dialogs shown, however briefly (what each says, textOf), and
// whether an Open or Save dialog was up under each.
class ShownBoxes : public QObject {
  public:
    ShownBoxes() { qApp->installEventFilter(this); }
    const QStringList& texts() const { return m_texts; }
    const std::vector<bool>& overAFileDialog() const { return m_overFileDialog; }
    qsizetype count() const { return m_texts.size(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType() ||
            !static_cast<QWidget*>(watched)->isModal())
            return false;
        m_texts << textOf(watched);
        bool over = false;
        for (const QWidget* w : QApplication::topLevelWidgets())
            over = over || (w != watched && qobject_cast<const QFileDialog*>(w) && w->isVisible());
        m_overFileDialog.push_back(over);
        return false;
    }

  private:
    QStringList m_texts;
    std::vector<bool> m_overFileDialog;
};

// A key as typed: its code, modifiers and text, and (typed slowly) the effect waited for before the next
// key (none: a short while).
struct Typed {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
    std::function<bool()> seen;
};

Typed press(int key, Qt::KeyboardModifiers modifiers = {}, std::function<bool()> seen = {})
{
    QString text;
    if (key == Qt::Key_Return)
        text = QStringLiteral("\r");
    else if (key == Qt::Key_Escape)
        text = QStringLiteral("\x1b");
    else if (key == Qt::Key_Tab)
        text = QStringLiteral("\t");
    else if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier)) && key >= 0x20 && key < 0x7f)
        text = QString(QChar(key)).toLower();
    return {key, modifiers, text, std::move(seen)};
}

// The keys that type `text` (letters, digits, '/', '.', '-', '_') into the field that has the keys; typed
// slowly, each once the field shows the one before.
std::vector<Typed> typing(const QString& text)
{
    std::vector<Typed> keys;
    for (qsizetype i = 0; i < text.size(); ++i)
        keys.push_back({text[i].toUpper().unicode(), {}, QString(text[i]), [typed = text.left(i + 1)] {
                            const auto* field = qobject_cast<const QLineEdit*>(QApplication::focusWidget());
                            return field && field->text().endsWith(typed);
                        }});
    return keys;
}

// Where the window system sends a key now: the dialog up, else the window that has the keys.
QWindow* keysWindow(QWindow* otherwise)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->windowHandle();
    if (QWidget* active = QApplication::activeWindow())
        return active->windowHandle();
    return otherwise;
}

// Closes a dialog or list left up; true when there was one.
bool closeWhatIsLeftUp()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return true;
    }
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialog->reject();
        return true;
    }
    return false;
}

// A road of steps run from the event loop, also from inside a dialog's own loop (where the test's own code
// does not run): each step acts once the effect of the one before has been seen.
class Road {
  public:
    using Act = std::function<void()>;
    using Seen = std::function<bool()>;

    Road& then(Act act, Seen seen = {})
    {
        m_steps.push_back({std::move(act), std::move(seen)});
        return *this;
    }

    // The keys, typed in one batch into `window` (the one that has the keys as the road begins), or slowly.
    // In one batch the road goes on once the last key's effect shows and the program is idle (no input waits,
    // in Qt's queue or the program's, and nothing is left to do).
    Road& type(Pace pace, QWindow* window, std::vector<Typed> keys)
    {
        if (pace == Pace::Slowly) {
            for (Typed& k : keys)
                then([k, window] { queueKey(keysWindow(window), k.key, k.modifiers, k.text); }, k.seen);
            return *this;
        }
        Seen last = keys.empty() ? Seen() : keys.back().seen;
        return then(
            [keys = std::move(keys), window] {
                for (const Typed& k : keys)
                    queueKey(window, k.key, k.modifiers, k.text);
            },
            [last] { return (!last || last()) && test::programIdle(); });
    }

    // Runs the road to its end; false when a step's effect was not seen in time (what was left up is then
    // closed, so that the test ends).
    bool run(int ms = 20000)
    {
        std::size_t at = 0;
        bool acted = false;
        bool stuck = false;
        QElapsedTimer since;
        QElapsedTimer all;
        all.start();
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (!stuck && at < m_steps.size() && all.elapsed() > ms) {
                ADD_FAILURE() << "the effect of step " << at + 1 << " of " << m_steps.size()
                              << " was not seen; up: "
                              << (QApplication::activeModalWidget()
                                      ? textOf(QApplication::activeModalWidget()).toStdString()
                                      : "nothing")
                              << (QApplication::activePopupWidget() ? ", and a list" : "");
                stuck = true;
                at = m_steps.size();
            }
            if (stuck) {
                closeWhatIsLeftUp();
                return;
            }
            if (at >= m_steps.size())
                return;
            Step& step = m_steps[at];
            if (!acted) {
                acted = true;
                since.restart();
                if (step.act)
                    step.act();
                return;
            }
            if (step.seen ? step.seen() : since.elapsed() >= kSlowlyMs) {
                ++at;
                acted = false;
            }
        });
        tick.start(20);
        runUntil([&] { return at >= m_steps.size(); }, ms + 5000);
        tick.stop();
        if (stuck)
            while (closeWhatIsLeftUp())
                runFor(100);
        return !stuck;
    }

  private:
    struct Step {
        Act act;
        Seen seen;
    };
    std::vector<Step> m_steps;
};

class TypeAheadOnX : public test::ProgramOnX {
  protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramOnX::SetUp());
        ASSERT_TRUE(m_files.isValid());
        // The real boxes, answered by the keys queued.
        usePlatformDialogs();
        model->setChanged(false);
        giveKeysTo(model);
    }

    void TearDown() override
    {
        while (closeWhatIsLeftUp())
            runFor(100);
        ProgramOnX::TearDown();
    }

    static void giveKeysTo(QWidget* window)
    {
        ASSERT_NE(window, nullptr);
        static_cast<fw::Window*>(window)->bringToFront();
        ASSERT_TRUE(runUntil([&] { return QApplication::activeWindow() == window; }));
    }

    // Nothing left up, nothing held back.
    static void expectAllDone()
    {
        runFor(300);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a dialog was left up";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a list or menu was left up";
        EXPECT_FALSE(fw::inputHeldBack());
    }

    QString file(const QString& name) const { return m_files.filePath(name); }

    QString writeFile(const QString& name, const QByteArray& text) const
    {
        QDir().mkpath(QFileInfo(file(name)).absolutePath());
        QFile out(file(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        return file(name);
    }

    static QByteArray contents(const QString& path)
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

  private:
    QTemporaryDir m_files;
};

class PacedOnX : public TypeAheadOnX, public ::testing::WithParamInterface<Pace> {};

INSTANTIATE_TEST_SUITE_P(InOneBatchAndSlowly, PacedOnX, ::testing::Values(Pace::InOneBatch, Pace::Slowly),
                         [](const auto& road) { return paceName(road.param); });

const QString kOwnerSilent = QStringLiteral("The clipboard's owner did not answer; nothing was pasted.");

// The Open dialog, Ctrl+V in its name field while the clipboard's owner never sends its text, then `x`, `y`,
// Return: the paste's message shows over the Open dialog while it is up, and takes the keys typed before it
// showed, as typed once it showed (Return answers it). The Open dialog is left as a slow typist leaves it,
// and Escape then closes it.
TEST_P(PacedOnX, KeysTypedDuringAFailedPasteInTheOpenDialogGoToItsMessage)
{
    test::ClipboardOwner owner(test::ClipboardOwner::Answers::FormatsOnly);
    ASSERT_TRUE(owner.owns());
    const ShownBoxes shown;
    const auto messageAnsweredOverTheDialog = [&] { return shown.count() == 2 && fileDialogUp(); };
    QString nameLeft = QStringLiteral("(no Open dialog)");
    Road road;
    road.type(GetParam(), model->windowHandle(),
              {press(Qt::Key_O, Qt::ControlModifier, [] { return fileDialogUp() != nullptr; }),
               press(Qt::Key_V, Qt::ControlModifier, [] { return boxUp() != nullptr; }), press(Qt::Key_X),
               press(Qt::Key_Y), press(Qt::Key_Return, {}, messageAnsweredOverTheDialog)})
        .then(
            [&] {
                if (QLineEdit* field = nameField(fileDialogUp()))
                    nameLeft = field->text();
                queueKey(keysWindow(model->windowHandle()), Qt::Key_Escape);
            },
            nothingUp);
    EXPECT_TRUE(road.run());
    EXPECT_GE(owner.textRequests(), 1);
    EXPECT_EQ(shown.texts(), (QStringList{"QFileDialog", kOwnerSilent}));
    EXPECT_EQ(shown.overAFileDialog(), (std::vector<bool>{false, true}))
        << "the message did not show over the Open dialog";
    EXPECT_EQ(nameLeft, QString()) << "keys typed before the message showed reached the name field";
    expectAllDone();
    EXPECT_EQ(quits, 0);
}

// Depths at shots shown, two layers added: layer 2's depth edited to lie above layer 1's interface, then
// `5`, Tab, `3100`, Return. Tab's leaving of the cell refuses the depth with a box, which takes `3100` and
// Return as typed once it showed: the digits do nothing there, Return answers it. Layer 2's velocity and
// depth are as they were.
TEST_P(PacedOnX, ADepthRefusedOnTabTakesTheKeysTypedAfterTheTab)
{
    const int modeBefore = Utilities::UseLayerDips;
    Utilities::UseLayerDips = 2;
    model->ToggleDipDisplay();
    model->AddLayerButton()->click();
    model->AddLayerButton()->click();
    fw::ListBox& table = *model->ListBox1();
    ASSERT_GE(table.rowCount(), 3);
    const QString depth = table.cell(1, 1);
    const QString velocity = table.cell(1, 2);
    const double velocityBefore = model->model.layers[2].velocity;
    const double thicknessBefore = model->model.layers[2].thickness;
    table.editCell(1, 1);
    ASSERT_NE(table.activeEditor(), nullptr);
    table.activeEditor()->selectAll();

    const ShownBoxes shown;
    std::vector<Typed> keys{press(Qt::Key_5), press(Qt::Key_Tab, {}, [] { return boxUp() != nullptr; })};
    for (const int digit : {Qt::Key_3, Qt::Key_1, Qt::Key_0, Qt::Key_0})
        keys.push_back(press(digit));
    keys.push_back(press(Qt::Key_Return, {}, [&] { return shown.count() == 1 && nothingUp(); }));
    Road road;
    road.type(GetParam(), model->windowHandle(), keys);
    EXPECT_TRUE(road.run());
    EXPECT_EQ(shown.texts(),
              QStringList{"Interface is shallower than layer above. Decrease depth of layer above first."});
    EXPECT_EQ(table.cell(1, 1), depth);
    EXPECT_EQ(table.cell(1, 2), velocity) << "keys typed before the box showed reached the table";
    EXPECT_EQ(model->model.layers[2].velocity, velocityBefore);
    EXPECT_EQ(model->model.layers[2].thickness, thicknessBefore);
    Utilities::UseLayerDips = modeBefore;
    model->ToggleDipDisplay();
    expectAllDone();
}

// Ctrl+O, a missing file's name, Return, Escape, Escape: the box that says the file is not there takes the
// first Escape, the Open dialog the second.
TEST_P(PacedOnX, EscapesAfterAMissingFileAnswerItsBoxThenTheOpenDialog)
{
    const QString missing = file(QStringLiteral("nothing-here.txt"));
    const ShownBoxes shown;
    std::vector<Typed> keys{press(Qt::Key_O, Qt::ControlModifier, [] { return fileDialogUp() != nullptr; })};
    for (Typed& k : typing(missing))
        keys.push_back(k);
    keys.push_back(press(Qt::Key_Return, {}, [] { return boxUp() != nullptr; }));
    keys.push_back(press(Qt::Key_Escape, {}, [] { return fileDialogUp() != nullptr; }));
    keys.push_back(press(Qt::Key_Escape, {}, [&] { return shown.count() == 2 && nothingUp(); }));
    Road road;
    road.type(GetParam(), model->windowHandle(), keys);
    EXPECT_TRUE(road.run());
    ASSERT_EQ(shown.count(), 2) << shown.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown.texts()[0], "QFileDialog");
    EXPECT_TRUE(shown.texts()[1].contains(QStringLiteral("File not found.")))
        << shown.texts()[1].toStdString();
    EXPECT_EQ(shown.overAFileDialog()[1], true);
    expectAllDone();
    EXPECT_EQ(quits, 0);
}

// Ctrl+O, the path of a model file whose spread differs from the window's in three ways (its list of names
// showing as it is typed), Return four times and `77`: the first Return opens the file, the other three
// answer the three questions in turn, and `77` goes where it goes typed slowly.
TEST_P(PacedOnX, ReturnsAfterAnOpenAnswerTheQuestionsOfTheFileInTurn)
{
    const QString path = writeFile(QStringLiteral("spread.txt"), "Layer,3,9e+10,3000,0\n"
                                                                 "NumberGeophones,12\n"
                                                                 "ShotOffset,5\n"
                                                                 "Layer,1,12,500,-2\n"
                                                                 "GeophoneSpacing,2\n"
                                                                 "Layer,2,20,1500,1\n"
                                                                 "Time,1,2,3\n");
    const ShownBoxes shown;
    bool listShown = false;
    std::vector<Typed> keys{press(Qt::Key_O, Qt::ControlModifier, [] { return fileDialogUp() != nullptr; })};
    for (Typed& k : typing(path))
        keys.push_back(k);
    // Typed slowly, the list of names shows before Return.
    keys.back().seen = [&] { return listShown = completionListUp(fileDialogUp()); };
    for (int answered = 0; answered < 4; ++answered)
        keys.push_back(press(Qt::Key_Return, {}, [this, &shown, answered] {
            // After the last question, the data window the file opened has the keys.
            return shown.count() == std::min(answered + 2, 4) &&
                   (answered == 3 ? nothingUp() && model->myDataWindow &&
                                        QApplication::activeWindow() == model->myDataWindow
                                  : boxUp() != nullptr);
        }));
    keys.push_back(press(Qt::Key_7));
    keys.push_back(press(Qt::Key_7));
    Road road;
    road.type(GetParam(), model->windowHandle(), keys);
    EXPECT_TRUE(road.run());
    if (GetParam() == Pace::Slowly) {
        EXPECT_TRUE(listShown);
    }
    ASSERT_EQ(shown.count(), 4) << shown.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown.texts()[0], "QFileDialog");
    EXPECT_TRUE(shown.texts()[1].startsWith(QStringLiteral("Currently have 10 geophones but file has 12.")));
    EXPECT_TRUE(shown.texts()[2].startsWith(QStringLiteral("Currently have shots offset by")));
    EXPECT_TRUE(shown.texts()[3].startsWith(QStringLiteral("Currently have geophones spaced at")));
    EXPECT_EQ(model->model.numGeophone, 12);
    EXPECT_EQ(model->model.shotOffset, 5);
    EXPECT_EQ(model->model.spacing, 2);
    // The file's observations opened the data window after the questions: typed slowly, `77` goes to its
    // table, where it looks up geophone 7.
    ASSERT_NE(model->myDataWindow, nullptr);
    fw::ListBox& times = *model->myDataWindow->DataListBox();
    EXPECT_EQ(QApplication::activeWindow(), model->myDataWindow) << "the keys went back to the model window";
    EXPECT_EQ(QApplication::focusWidget(), &times);
    EXPECT_EQ(times.currentIndex().row(), 6);
    EXPECT_FALSE(times.isEditing());
    EXPECT_FALSE(model->ListBox1()->isEditing());
    expectAllDone();
    EXPECT_EQ(quits, 0);
}

// ---- a file replaced from a save dialog ----

enum class Saved { Picture, Model };

struct ReplaceRoad {
    Saved saved;
    Pace pace;
    bool replaces; // the question answered once seen by the replace key; else by Escape, which keeps the file
};

class ReplaceOnX : public TypeAheadOnX, public ::testing::WithParamInterface<ReplaceRoad> {};

// Ctrl+S in the plot window (its picture) or in the model window (the model), a name whose file exists,
// Return and the key that would replace it: Return reaches the dialog, not only its list of names, and the
// dialog's question comes. The replace key typed before it showed replaces nothing: the question waits, the
// file as it was. Answered once seen, Escape keeps the file (and the dialog, closed by a second Escape), the
// replace key replaces it. Typed slowly, the replace key answers the question.
TEST_P(ReplaceOnX, AReplaceKeyTypedBeforeTheQuestionShowedReplacesNothing)
{
    const ReplaceRoad road = GetParam();
    const bool replace = road.replaces;
    const bool picture = road.saved == Saved::Picture;
    model->setChanged(!picture); // the model has something to save
    const QString existing =
        writeFile(picture ? QStringLiteral("out/bt.2024.png") : QStringLiteral("bt.txt"), "kept\n");
    // A picture's name without its type's extension: the dialog gives the one of the type chosen.
    const QString typedName = picture ? file(QStringLiteral("out/bt.2024")) : existing;
    const QString question =
        QFileInfo(existing).fileName() + QStringLiteral(" already exists.\nDo you want to replace it?");
    QWidget* window = model;
    if (picture) {
        app->handleMenuItem(QStringLiteral("WindowPlot"));
        window = model->myPlotWindow;
        ASSERT_NE(window, nullptr);
        giveKeysTo(window);
    }
    // Qt's mnemonic of its Yes button: the letter alone on the question, with Alt too.
    const Typed replaceKey = picture ? press(Qt::Key_Y) : press(Qt::Key_Y, Qt::AltModifier);

    const ShownBoxes shown;
    const auto questionUp = [question] { return boxSays(question); };
    // The name offered is replaced by the one typed.
    std::vector<Typed> keys{press(Qt::Key_S, Qt::ControlModifier, [] { return fileDialogUp() != nullptr; }),
                            press(Qt::Key_A, Qt::ControlModifier)};
    for (Typed& k : typing(typedName))
        keys.push_back(k);
    // Typed slowly, the list of names shows before Return.
    bool listShown = false;
    keys.back().seen = [&] { return listShown = completionListUp(fileDialogUp()); };
    keys.push_back(press(Qt::Key_Return, {}, questionUp));
    if (road.pace == Pace::InOneBatch)
        keys.push_back(replaceKey);
    QPointer<QWidget> asked;
    bool waited = false;
    QByteArray whileAsked;
    QElapsedTimer askedFor;
    Road full;
    full.type(road.pace, window->windowHandle(), keys)
        .then(
            [&] {
                asked = boxUp();
                askedFor.start();
            },
            // Answered once it takes keys (a question that can discard work refuses them for a while).
            [&] {
                return (road.pace == Pace::Slowly || askedFor.elapsed() >= kWaitsMs) &&
                       fw::questionTakesKeys();
            })
        .then(
            [&] {
                waited = asked && asked->isVisible();
                whileAsked = contents(existing);
                const Typed k = replace ? replaceKey : press(Qt::Key_Escape);
                queueKey(keysWindow(window->windowHandle()), k.key, k.modifiers, k.text);
            },
            [&] { return replace ? nothingUp() : fileDialogUp() && !boxUp(); });
    if (!replace)
        full.then([&] { queueKey(keysWindow(window->windowHandle()), Qt::Key_Escape); }, nothingUp);
    EXPECT_TRUE(full.run());
    if (road.pace == Pace::Slowly) {
        EXPECT_TRUE(listShown);
    }
    ASSERT_GE(shown.count(), 2) << shown.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown.texts()[0], "QFileDialog");
    EXPECT_EQ(shown.texts()[1], question) << "the Return did not reach the save dialog";
    EXPECT_EQ(shown.count(), 2) << shown.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(waited) << "a key typed before the question showed answered it";
    EXPECT_EQ(whileAsked, "kept\n");
    if (replace) {
        EXPECT_NE(contents(existing), "kept\n") << "the file was not replaced";
    } else {
        EXPECT_EQ(contents(existing), "kept\n");
    }
    if (!picture) {
        EXPECT_EQ(model->isChanged(), !replace) << "the model's changes are saved only by the replace";
    }
    expectAllDone();
    EXPECT_EQ(quits, 0);
}

std::vector<ReplaceRoad> replaceRoads()
{
    std::vector<ReplaceRoad> roads;
    for (const Saved saved : {Saved::Picture, Saved::Model})
        for (const Pace pace : {Pace::InOneBatch, Pace::Slowly})
            for (const bool replaces : {false, true})
                roads.push_back({saved, pace, replaces});
    return roads;
}

std::string replaceRoadName(const ::testing::TestParamInfo<ReplaceRoad>& named)
{
    const ReplaceRoad& road = named.param;
    return std::string(road.saved == Saved::Picture ? "Picture_" : "Model_") + paceName(road.pace) +
           (road.replaces ? "_ThenReplace" : "_ThenEscape");
}

INSTANTIATE_TEST_SUITE_P(PictureAndModel, ReplaceOnX, ::testing::ValuesIn(replaceRoads()), replaceRoadName);

// ---- closes while a menu is open ----

// The data window edited, the model window's Window menu open; the window system closes the model window,
// then the data window, and Escape is typed. The closes are carried out first, the menu going with its
// window; the data window's save question takes no key typed before it showed (it waits), and Escape once it
// is seen keeps the window with its work.
TEST_P(PacedOnX, ClosesWhileAMenuIsOpenAskOnceAndTheQuestionWaits)
{
    model->OpenDataWindow();
    QPointer<DataWindow> data = model->myDataWindow;
    ASSERT_NE(data, nullptr);
    data->changed = true;
    giveKeysTo(model);
    auto* bar = qobject_cast<QMenuBar*>(model->menuWidget());
    ASSERT_NE(bar, nullptr);
    QAction* windowMenu = nullptr;
    for (QAction* action : bar->actions())
        if (action->text() == QStringLiteral("&Window"))
            windowMenu = action;
    ASSERT_NE(windowMenu, nullptr);
    bar->setActiveAction(windowMenu);
    ASSERT_TRUE(runUntil([] { return QApplication::activePopupWidget() != nullptr; }));

    const QString question = QStringLiteral("Do you want to save changes to the data before closing?");
    const ShownBoxes shown;
    const auto questionUp = [question] { return boxSays(question); };
    QPointer<QWidget> asked;
    bool waited = false;
    bool menuWentWithItsWindow = false;
    QElapsedTimer askedFor;
    using Queue = QWindowSystemInterface::AsynchronousDelivery;
    QWindow* modelWindow = model->windowHandle();
    QWindow* dataWindow = data->windowHandle();
    Road road;
    if (GetParam() == Pace::Slowly) {
        road.then([modelWindow] { QWindowSystemInterface::handleCloseEvent<Queue>(modelWindow); },
                  [&] { return !model->isVisible() && !QApplication::activePopupWidget(); })
            .then([dataWindow] { QWindowSystemInterface::handleCloseEvent<Queue>(dataWindow); }, questionUp);
    } else {
        road.then(
            [&] {
                QWindowSystemInterface::handleCloseEvent<Queue>(modelWindow);
                QWindowSystemInterface::handleCloseEvent<Queue>(dataWindow);
                queueKey(modelWindow, Qt::Key_Escape);
            },
            [&] { return questionUp() && !fw::inputHeldBack(); });
    }
    road.then(
            [&] {
                asked = boxUp();
                askedFor.start();
                menuWentWithItsWindow = !model->isVisible() && !QApplication::activePopupWidget();
            },
            [&] { return askedFor.elapsed() >= kWaitsMs && fw::questionTakesKeys(); })
        .then(
            [&] {
                waited = asked && asked->isVisible();
                queueKey(keysWindow(dataWindow), Qt::Key_Escape);
            },
            nothingUp);
    EXPECT_TRUE(road.run());
    EXPECT_EQ(shown.texts(), QStringList{question});
    EXPECT_TRUE(menuWentWithItsWindow) << "the model window's close was not carried out before the question";
    EXPECT_TRUE(waited) << "the Escape typed before the question showed answered it";
    ASSERT_FALSE(data.isNull());
    EXPECT_TRUE(data->isVisible());
    EXPECT_TRUE(data->hasUnsavedWork());
    expectAllDone();
    EXPECT_EQ(quits, 0);
}

// The save dialog's list of names, filled in late, shows once the question before a file is replaced is up:
// the list goes, and the key typed for the question answers it (Qt gives the keys to an open list).
TEST_F(TypeAheadOnX, AListOfTheSaveDialogThatShowsUnderItsQuestionGoes)
{
    model->setChanged(true);
    const QString existing = writeFile(QStringLiteral("bt.txt"), "kept\n");
    const QString question =
        QFileInfo(existing).fileName() + QStringLiteral(" already exists.\nDo you want to replace it?");
    std::vector<Typed> keys{press(Qt::Key_S, Qt::ControlModifier, [] { return fileDialogUp() != nullptr; }),
                            press(Qt::Key_A, Qt::ControlModifier)};
    for (Typed& k : typing(existing))
        keys.push_back(k);
    keys.push_back(press(Qt::Key_Return, {}, [&] { return boxSays(question); }));
    bool listWent = false;
    Road road;
    road.type(Pace::Slowly, model->windowHandle(), keys)
        .then(
            [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible())
                        nameField(dialog)->completer()->complete();
            },
            [&] { return listWent = !QApplication::activePopupWidget() && boxSays(question); })
        .then([] {}, [] { return fw::questionTakesKeys(); })
        .then([] { queueKey(keysWindow(nullptr), Qt::Key_Y, Qt::AltModifier); }, nothingUp);
    EXPECT_TRUE(road.run());
    EXPECT_TRUE(listWent);
    EXPECT_NE(contents(existing), "kept\n") << "the file was not replaced";
    EXPECT_FALSE(model->isChanged());
    expectAllDone();
}

} // namespace
} // namespace quorvel
