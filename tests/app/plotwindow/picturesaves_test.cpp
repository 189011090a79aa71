// Pictures saved from the plot and the section window: written whole or not at all. A save that
// fails (a full disk, a folder that cannot be written, a folder gone once the file was chosen) says
// why and leaves the file that was there byte for byte; a save that succeeds gives a picture that
// reads back and shows the plot.
#include "plotfixture.h"

#include "app/sectionwindow/sectionwindow.h"
#include "framework/picture.h"
#include "support/dialogshown.h"
#include "support/fulldisk.h"
#include "support/handclock.h"
#include "support/inputqueue.h"
#include "support/readonlyfolder.h"
#include "support/screenshot.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace quorvel::test {
namespace {

using Kind = fw::ScriptedDialogs::Kind;

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The two windows that save pictures, each with what its picture must show: its canvas's own
// colours (the plot's model points, the section's layers).
struct Saver {
    const char* name;
    QString messageStart;
    fw::Window* window;
    SectionCanvas* canvas;
    std::vector<QColor> shows;
};

class PictureSaves : public PlotWindowTest {
  protected:
    void SetUp() override
    {
        PlotWindowTest::SetUp();
        openPlot();
        dippingModel();
        model->calculateTimes();
        section = model->OpenSectionWindow();
        ASSERT_NE(section, nullptr);
        model->calculateTimes();
        plot->resize(640, 420);
        canvas().grab();
        section->mySectionCanvas()->grab();
    }

    std::vector<Saver> savers()
    {
        SectionCanvas& sc = *section->mySectionCanvas();
        std::vector<QColor> layers;
        for (std::size_t i = 1; i < sc.myPolygons.size(); ++i)
            layers.emplace_back(sc.myPolygons[i]->myColor.r, sc.myPolygons[i]->myColor.g,
                                sc.myPolygons[i]->myColor.b);
        return {
            {"plot window",
             QStringLiteral("The picture of the plot could not be saved to \""),
             plot,
             &canvas(),
             {canvas().ColorVis, canvas().ColorSel}},
            {"section window", QStringLiteral("The picture could not be saved to \""), section, &sc, layers},
        };
    }

    // File > Save ... As of the window, through its menu bar, onto `path`.
    bool save(fw::Window* window, const QString& path)
    {
        script.clear();
        script.answerFile(path);
        window->bringToFront();
        return app->handleMenuItem(QStringLiteral("FileSaveModel"));
    }

    QStringList messages() const
    {
        QStringList texts;
        for (const auto& asked : script.asked())
            if (asked.kind == Kind::MessageBox)
                texts << asked.text;
        return texts;
    }

    SectionWindow* section = nullptr;
};

// The picture read back as an image: the PNG itself, the SVG drawn by the SVG renderer.
QImage readBack(const QString& path, const QSize& size)
{
    if (path.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer svg(path);
        if (!svg.isValid())
            return {};
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        svg.render(&p);
        return image;
    }
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// A fault of the disk around a save or a print: `during` runs the command with the fault in place; the
// folder is where the file goes.
struct DiskFault {
    const char* name;
    std::function<bool(const QString& folder, const std::function<bool()>& run)> during;
    const char* reason;
    bool moved = false; // the folder, with the old file, is then elsewhere
};

// In Qt's save dialog, up now: `folder` is shown, the second type of its list picked with the keyboard as a
// person picks it, and `name` typed; `beforeSave` runs (a question the save may ask is answered from there),
// then Save is clicked. Whatever happens, the dialog does not stay open under the test. False when no such
// dialog is up.
bool saveAsPdfInQtsDialog(const QString& folder, const QString& name,
                          const std::function<void()>& beforeSave = {})
{
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog)
        return false;
    dialog->setDirectory(folder);
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (types && edit && buttons && buttons->button(QDialogButtonBox::Save)) {
        dialog->activateWindow();
        (void)QTest::qWaitForWindowActive(dialog);
        types->setFocus();
        QTest::keyClick(types, Qt::Key_Down);
        EXPECT_EQ(types->currentText(), "PDF document (*.pdf)");
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, name);
        if (beforeSave)
            beforeSave();
        buttons->button(QDialogButtonBox::Save)->click();
    } else {
        ADD_FAILURE() << "the dialog's type list, name field or Save button is missing";
    }
    QTimer::singleShot(0, [dialog = QPointer<QFileDialog>(dialog)] {
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
    return true;
}

// A full disk and a folder that may not be written into.
std::vector<DiskFault> fullOrLockedFolder()
{
    return {{"a full disk",
             [](const QString&, const std::function<bool()>& run) {
                 FullDisk full(1024); // well below any picture or printed page
                 EXPECT_TRUE(full.active());
                 return run();
             },
             "File too large"},
            {"a read-only folder",
             [](const QString& folder, const std::function<bool()>& run) {
                 ReadOnlyFolder locked(folder);
                 EXPECT_TRUE(locked.active());
                 return run();
             },
             "Permission denied"}};
}

TEST_F(PictureSaves, AFailedSaveSaysWhyAndKeepsTheOldFileByteForByte)
{
    const QByteArray old = QByteArray("the picture that was kept\n").repeated(400); // 10 kB
    std::vector<DiskFault> faults = fullOrLockedFolder();
    faults.push_back({"a folder moved away once the file was chosen",
                      [this](const QString& folder, const std::function<bool()>& run) {
                          script.whileAsking([folder](const fw::ScriptedDialogs::Asked& asked) {
                              if (asked.kind == Kind::SaveFile) {
                                  EXPECT_TRUE(QDir().rename(folder, folder + QStringLiteral("-gone")));
                              }
                          });
                          const bool saved = run();
                          script.whileAsking({});
                          return saved;
                      },
                      "No such file or directory", true});
    for (const Saver& saver : savers()) {
        for (const char* ext : {"png", "svg", "pdf"}) {
            for (const DiskFault& fault : faults) {
                SCOPED_TRACE(testing::Message() << saver.name << ", ." << ext << ", " << fault.name);
                QTemporaryDir dir;
                const QString folder = dir.filePath(QStringLiteral("pictures"));
                ASSERT_TRUE(QDir().mkpath(folder));
                const QString path = folder + QStringLiteral("/old.") + QLatin1String(ext);
                {
                    QFile f(path);
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                    ASSERT_EQ(f.write(old), old.size());
                }
                const bool saved = fault.during(folder, [&] { return save(saver.window, path); });
                EXPECT_FALSE(saved);
                ASSERT_EQ(messages().size(), 1);
                const QString message = messages().front();
                EXPECT_TRUE(message.startsWith(saver.messageStart + path + QStringLiteral("\": ")))
                    << message.toStdString();
                EXPECT_TRUE(message.contains(QLatin1String(fault.reason), Qt::CaseInsensitive))
                    << message.toStdString();
                // Where the old file now is: in its folder, or where the folder went.
                const QString kept = fault.moved ? folder + QStringLiteral("-gone") : folder;
                EXPECT_EQ(QFileInfo::exists(folder), !fault.moved) << "a folder gone is not made anew";
                EXPECT_EQ(contents(kept + QStringLiteral("/old.") + QLatin1String(ext)), old)
                    << "the old file is whole";
                EXPECT_EQ(QDir(kept).entryList(QDir::Files | QDir::Hidden),
                          QStringList{QStringLiteral("old.") + QLatin1String(ext)})
                    << "no temporary left behind";
            }
        }
    }
}

TEST_F(PictureSaves, ASavedPictureReplacesTheOldFileAndShowsThePlot)
{
    for (const Saver& saver : savers()) {
        const QImage shown = saver.canvas->MakePicture()->toImage();
        for (const char* ext : {"png", "svg", "pdf"}) {
            SCOPED_TRACE(testing::Message() << saver.name << ", ." << ext);
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("old.") + QLatin1String(ext));
            {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(QByteArray("the old picture\n").repeated(100000)); // longer than any new one
            }
            EXPECT_TRUE(save(saver.window, path));
            EXPECT_TRUE(messages().isEmpty()) << messages().join(" | ").toStdString();
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QStringLiteral("old.") + QLatin1String(ext)});
            const QByteArray bytes = contents(path);
            EXPECT_FALSE(bytes.contains("the old picture")) << "nothing of the old file is left";
            keepFile(path, QStringLiteral("picture-save-%1.%2")
                               .arg(QString::fromLatin1(saver.name).section(' ', 0, 0), QLatin1String(ext)));
            if (QLatin1String(ext) == QLatin1String("pdf")) {
                EXPECT_TRUE(bytes.startsWith("%PDF-"));
                EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF")) << "the PDF is complete";
                continue;
            }
            const QImage image = readBack(path, shown.size());
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), shown.size());
            for (const QColor& colour : saver.shows)
                EXPECT_GT(pixelsNear(image, colour, 8), 20) << colour.name().toStdString();
        }
    }
}

// Save As with a type chosen and a name typed without an extension (or with a dot that begins none, as in
// "survey.2024"): the file gets the type's extension and holds that type, read from its first bytes. A name
// that ends in the extension of another of the types is written in that one, so that a file's name never
// belies what it holds.
TEST_F(PictureSaves, TheFileGetsTheTypeChosenAndItsExtension)
{
    const QStringList offered{"PNG image", "PDF document", "SVG drawing"};
    const struct {
        const char* typed;
        int chosen; // among the types offered
        const char* file;
        const char* holds;
    } cases[] = {
        {"chosen", 0, "chosen.png", "png"},
        {"chosen", 1, "chosen.pdf", "pdf"},
        {"chosen", 2, "chosen.svg", "svg"},
        {"plot2L.svg", 1, "plot2L.svg", "svg"},
        {"plot2L.v2", 1, "plot2L.v2.pdf", "pdf"},
        {"survey.2024", 2, "survey.2024.svg", "svg"},
        {"Survey.PNG", 1, "Survey.PNG", "png"},
        {"trail.png ", 1, "trail.png", "png"},
        {"dot.", 0, "dot.png", "png"},
    };
    const auto holds = [](const QByteArray& bytes) -> QString {
        if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
            return QStringLiteral("png");
        if (bytes.startsWith("%PDF-"))
            return QStringLiteral("pdf");
        if (bytes.startsWith("<?xml") && bytes.contains("<svg"))
            return QStringLiteral("svg");
        return QStringLiteral("something else");
    };
    for (const Saver& saver : savers())
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << saver.name << ", " << c.typed << " as " << offered[c.chosen].toStdString());
            QTemporaryDir dir;
            script.clear();
            script.answerFile(dir.filePath(QLatin1String(c.typed)), c.chosen);
            saver.window->bringToFront();
            EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileSaveModel")));
            ASSERT_EQ(script.asked().size(), 1u);
            EXPECT_EQ(script.asked()[0].fileTypes, offered);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QLatin1String(c.file)});
            EXPECT_EQ(holds(contents(dir.filePath(QLatin1String(c.file)))), QLatin1String(c.holds));
        }
}

// The Help's examples of names typed with PDF document chosen are the files the plot window writes.
TEST_F(PictureSaves, TheHelpsExamplesOfTypedNamesAreTheFilesWritten)
{
    const QString page =
        QString::fromUtf8(contents(QStringLiteral(QUORVEL_RESOURCE_DIR "/Help/008-Plot/001-PlotWindow.htm")));
    const qsizetype start = page.indexOf(QStringLiteral("with PDF document chosen"));
    ASSERT_GE(start, 0);
    static const QRegularExpression example(
        QStringLiteral("<code>([^<]+)</code>\\s+(?:is saved\\s+)?as\\s+<code>([^<]+)</code>"));
    int checked = 0;
    for (auto it = example.globalMatch(page.mid(start, 300)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        SCOPED_TRACE(m.captured(0).toStdString());
        QTemporaryDir dir;
        script.clear();
        script.answerFile(dir.filePath(m.captured(1)), 1);
        plot->bringToFront();
        EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileSaveModel")));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{m.captured(2)});
        EXPECT_TRUE(contents(dir.filePath(m.captured(2))).startsWith("%PDF-"));
        ++checked;
    }
    EXPECT_GE(checked, 2) << "a name without a dot and one with a dot in it";
}

// Qt's own save dialog of either window: the type chosen in its list of types gives a name typed without an
// extension that type's extension, before the dialog would ask about replacing a file, and the picture is
// written in it. Dots and blanks typed at the end of the name are not part of it, with or without a dot in
// it.
TEST_F(PictureSaves, QtsSaveDialogGivesANameTheChosenTypesExtension)
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    fw::setDialogs(&fw::platformDialogs());
    struct Restore {
        fw::ScriptedDialogs* script;
        ~Restore()
        {
            fw::setDialogs(script);
            QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
        }
    } restore{&script};
    const struct {
        const char* typed;
        const char* file;
    } cases[] = {{"chosen", "chosen.pdf"},
                 {"dot.", "dot.pdf"},
                 {"trail.pdf ", "trail.pdf"},
                 {"survey ", "survey.pdf"},
                 {"sec \t", "sec.pdf"}};
    for (const Saver& saver : savers())
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << saver.name << ", \"" << c.typed << '"');
            QTemporaryDir dir;
            bool seen = false;
            test::whenADialogShows([&] { seen = saveAsPdfInQtsDialog(dir.path(), QLatin1String(c.typed)); });
            saver.window->bringToFront();
            EXPECT_TRUE(app->handleMenuItem(QStringLiteral("FileSaveModel")));
            EXPECT_TRUE(seen);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QLatin1String(c.file)});
            EXPECT_TRUE(contents(dir.filePath(QLatin1String(c.file))).startsWith("%PDF-"));
        }
}

// Qt's own save dialog, a type chosen and a name typed that has a dot but none of the types' extensions
// ("survey.2024"): the file written is "survey.2024.pdf", and the dialog's question about replacing a file
// is asked about that file, before anything is written, whether or not a file of the typed name exists.
TEST_F(PictureSaves, QtsSaveDialogAsksAboutTheFileThatWillBeWritten)
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    fw::setDialogs(&fw::platformDialogs());
    struct Restore {
        fw::ScriptedDialogs* script;
        ~Restore()
        {
            fw::setDialogs(script);
            QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
        }
    } restore{&script};
    const QByteArray old("the old file\n");
    const struct {
        const char* name;
        const char* existing;               // the file there before the save
        const char* typed;                  // into the dialog's name field, "PDF document" chosen
        QMessageBox::StandardButton answer; // to the replace question; NoButton: none is to come
        QStringList after;                  // the folder's files after the save
        const char* pdf;                    // the file that then holds the picture; "" none
    } cases[] = {
        {"the file the name gives exists, kept",
         "survey.2024.pdf",
         "survey.2024",
         QMessageBox::No,
         {"survey.2024.pdf"},
         ""},
        {"the file the name gives exists, replaced",
         "survey.2024.pdf",
         "survey.2024",
         QMessageBox::Yes,
         {"survey.2024.pdf"},
         "survey.2024.pdf"},
        {"only the file named as typed exists",
         "x.2024",
         "x.2024",
         QMessageBox::NoButton,
         {"x.2024", "x.2024.pdf"},
         "x.2024.pdf"},
    };
    // A question before a file is replaced is read before it is answered: its reading time passes here.
    HandClock clock;
    for (const Saver& saver : savers())
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << saver.name << ", " << c.name);
            QTemporaryDir dir;
            {
                QFile f(dir.filePath(QLatin1String(c.existing)));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(old);
            }
            bool seen = false;
            QStringList questions; // the replace questions asked, as they read
            test::whenADialogShows([&] {
                seen = saveAsPdfInQtsDialog(
                    dir.path(), dir.filePath(QLatin1String(c.typed)), [&, answer = c.answer] {
                        // The question, if one comes, is answered once it shows; one that should not come is
                        // refused.
                        const auto reply = [&, answer] {
                            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                            if (!box)
                                return;
                            questions << box->text();
                            clock.advance(fw::questionReadingMs());
                            box->button(answer == QMessageBox::NoButton ? QMessageBox::No : answer)->click();
                        };
                        if (answer == QMessageBox::NoButton)
                            QTimer::singleShot(0, reply);
                        else
                            test::whenTheNextDialogShows(reply);
                    });
            });
            saver.window->bringToFront();
            const bool saved = app->handleMenuItem(QStringLiteral("FileSaveModel"));
            EXPECT_TRUE(seen);
            if (c.answer == QMessageBox::NoButton) {
                EXPECT_TRUE(questions.isEmpty()) << questions.join(" | ").toStdString();
            } else {
                EXPECT_EQ(questions,
                          QStringList{QLatin1String(c.existing) +
                                      QStringLiteral(" already exists.\nDo you want to replace it?")});
            }
            EXPECT_EQ(saved, *c.pdf != 0);
            QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            EXPECT_EQ(files, c.after);
            for (const QString& file : files) {
                const QByteArray bytes = contents(dir.filePath(file));
                if (file == QLatin1String(c.pdf))
                    EXPECT_TRUE(bytes.startsWith("%PDF-")) << file.toStdString();
                else
                    EXPECT_EQ(bytes, old) << file.toStdString() << " is left as it was";
            }
        }
}

// Print with the print dialog's "Print to File": the file is one more picture of the window, written
// whole or not at all, with the reason said when it cannot be.
TEST_F(PictureSaves, APrintToAFileThatFailsSaysWhyAndKeepsTheOldFileByteForByte)
{
    script.answerOk();
    EXPECT_FALSE(app->handleMenuItem(QStringLiteral("FilePageSetup")));
    const QByteArray old = QByteArray("the printed page that was kept\n").repeated(300); // 9 kB
    const std::vector<DiskFault> faults = fullOrLockedFolder();
    const std::pair<const char*, fw::Window*> printers[] = {
        {"model window", model}, {"plot window", plot}, {"section window", section}};
    for (const auto& [name, window] : printers) {
        for (const DiskFault& fault : faults) {
            SCOPED_TRACE(testing::Message() << name << ", " << fault.name);
            QTemporaryDir dir;
            const QString folder = dir.filePath(QStringLiteral("pages"));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString path = folder + QStringLiteral("/old.pdf");
            {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                ASSERT_EQ(f.write(old), old.size());
            }
            script.clear();
            script.setPrintOutput(path);
            script.answerOk(); // the print dialog
            window->bringToFront();
            fault.during(folder, [&] { return app->handleMenuItem(QStringLiteral("FilePrint")); });
            ASSERT_EQ(messages().size(), 1);
            const QString message = messages().front();
            EXPECT_TRUE(message.startsWith(QStringLiteral("The page could not be printed to \"") + path +
                                           QStringLiteral("\": ")))
                << message.toStdString();
            EXPECT_TRUE(message.contains(QLatin1String(fault.reason), Qt::CaseInsensitive))
                << message.toStdString();
            EXPECT_EQ(contents(path), old) << "the old file is whole";
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QStringLiteral("old.pdf")})
                << "no temporary left behind";
        }
    }
    // With room, the printed file replaces the old one whole.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.pdf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("the old page\n").repeated(100000));
    }
    script.clear();
    script.setPrintOutput(path);
    script.answerOk();
    plot->bringToFront();
    app->handleMenuItem(QStringLiteral("FilePrint"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(" | ").toStdString();
    const QByteArray bytes = contents(path);
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF")) << "the PDF is complete";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.pdf")});
}

} // namespace
} // namespace quorvel::test
