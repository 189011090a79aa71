#include "framework/dialogs.h"

#include "framework/application.h"
#include "framework/inputorder.h"
#include "framework/menubar.h"
#include "framework/printing.h"
#include "framework/window.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace quorvel::fw {

const FileType& FileType::textPlain()
{
    static const FileType type{
        QStringLiteral("text/plain"),
        QStringLiteral(".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt")
            .split(QLatin1Char(';')),
        QStringLiteral("TEXT")};
    return type;
}

const FileType& FileType::applicationText()
{
    static const FileType type{QStringLiteral("application/text"),
                               QStringLiteral(".txt;.1st;.nfo;.readme;readme;.qif").split(QLatin1Char(';')),
                               QStringLiteral("TEXT")};
    return type;
}

QString FileType::filter() const
{
    QStringList patterns;
    for (const QString& ext : extensions)
        patterns << (ext.startsWith(QLatin1Char('.')) ? QStringLiteral("*") + ext : ext);
    return name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

SaveFileChoice fileOfType(const std::vector<FileType>& types, const QString& path, int chosen)
{
    // Blanks and dots that end the name are no part of it (a dot there begins no extension), though a name
    // of nothing else is left as given.
    const qsizetype start = path.size() - QFileInfo(path).fileName().size();
    qsizetype end = path.size();
    while (end > start && (path[end - 1].isSpace() || path[end - 1] == QLatin1Char('.')))
        --end;
    if (end == start)
        end = path.size();
    const QString file = path.left(end);
    const QString name = QFileInfo(file).fileName();
    for (std::size_t i = 0; i < types.size(); ++i)
        for (const QString& ext : types[i].extensions)
            if (ext.startsWith(QLatin1Char('.')) && name.endsWith(ext, Qt::CaseInsensitive))
                return {file, static_cast<int>(i)};
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= types.size())
        return {file, chosen};
    const QString ext = types[static_cast<std::size_t>(chosen)].extensions.value(0);
    return {ext.startsWith(QLatin1Char('.')) ? file + ext : file, chosen};
}

namespace {

QString filters(const std::vector<FileType>& types)
{
    QStringList out;
    for (const FileType& t : types)
        out << t.filter();
    out << QStringLiteral("All files (*)");
    return out.join(QStringLiteral(";;"));
}

// Qt's own save dialog reads a typed name holding double quotes as a list of quoted names and saves under
// one of them ("my "quoted" model.txt" would become "quoted"). Here the text typed is the name, as it is
// where the platform's native dialog is used (that one has no name field of Qt's and is left alone).
// Offered several types, it asks before replacing a file about the file that will be written (fileOfType):
// Qt's own question would name "survey.2024" where "survey.2024.pdf" is written.
class ExactNameSaveDialog final : public QFileDialog {
  public:
    using QFileDialog::QFileDialog;

    // The types offered, the first chosen; the type list of the dialog chooses another.
    void offerTypes(const std::vector<fw::FileType>& types)
    {
        m_types = types;
        choose(0);
        connect(this, &QFileDialog::filterSelected, this, [this](const QString& f) {
            for (std::size_t i = 0; i < m_types.size(); ++i)
                if (m_types[i].filter() == f)
                    choose(static_cast<int>(i));
        });
    }
    // The type chosen in the dialog ("All files" keeps the one chosen before it).
    int chosenType() const { return m_chosen; }

    // Set when the dialog took the name itself, and asked about that file.
    const QString& exactPath() const { return m_exactPath; }

    void accept() override
    {
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const bool quoted = edit && edit->text().contains(QLatin1Char('"'));
        if (!quoted && m_types.empty()) {
            const DialogLoop question(TypeAhead::Refused); // Qt's own question before a file is replaced
            QFileDialog::accept();
            return;
        }
        // Qt's own reading of the name (a row chosen in the list, else the name typed), but for the quotes,
        // and without the extension Qt adds to a name without a dot: fileOfType adds it once the blanks that
        // end the name are dropped ("survey " is "survey.png", never "survey .png").
        QString path;
        if (quoted) {
            path = QDir(directory().absolutePath()).absoluteFilePath(edit->text());
        } else {
            const QString suffix = defaultSuffix();
            setDefaultSuffix(QString());
            path = selectedFiles().value(0);
            setDefaultSuffix(suffix);
        }
        if (!quoted && (path.isEmpty() || QFileInfo(path).isDir())) {
            const DialogLoop question(TypeAhead::Refused);
            QFileDialog::accept(); // a folder is gone into, as Qt does
            return;
        }
        if (!m_types.empty())
            path = fileOfType(m_types, path, m_chosen).path;
        const QFileInfo info(path);
        if (info.isDir()) {
            setDirectory(path);
            return;
        }
        // The dialog's own question before a file is replaced: no key typed before it showed replaces.
        if (info.exists()) {
            const DialogLoop question(TypeAhead::Refused);
            if (QMessageBox::warning(
                    this, windowTitle(),
                    QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(info.fileName()),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
                return;
        }
        m_exactPath = path;
        QDialog::accept();
    }

  private:
    // As Qt's own road does, a name typed without an extension gets the chosen type's.
    void choose(int type)
    {
        m_chosen = type;
        const QString ext = m_types[static_cast<std::size_t>(type)].extensions.value(0);
        setDefaultSuffix(ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : QString());
    }

    std::vector<fw::FileType> m_types;
    int m_chosen = 0;
    QString m_exactPath;
};

// Qt's open dialog takes the files selected in its list before the name typed, and reads a name holding
// double quotes as a list of quoted names: a folder row left selected while a full path was typed opened
// the folder instead of the file, and "my "quoted" model.txt" opened "quoted". Here the name the user
// typed is the file opened, exactly. A name Qt put in the field itself (a row chosen in the list) is taken
// as it stands when it names a file; else, and with no name at all, the dialog chooses as Qt's does.
class ExactNameOpenDialog final : public QFileDialog {
  public:
    using QFileDialog::QFileDialog;

    // Set when the name in the field was taken as it stands.
    const QString& exactPath() const { return m_exactPath; }

    void accept() override
    {
        // Qt's dialog, or this one, may say that the file is not there: a box of its own loop.
        const DialogLoop notFound;
        QLineEdit* edit = nameField();
        const QString text = edit ? edit->text() : QString();
        if (text.isEmpty()) {
            QFileDialog::accept();
            return;
        }
        const bool typed = text == m_typed;
        QString name = text;
        if (name == QLatin1String("~") || name.startsWith(QLatin1String("~/")))
            name = QDir::homePath() + name.mid(1);
        const QFileInfo info(QDir(directory().absolutePath()).absoluteFilePath(name));
        if (info.isFile()) {
            m_exactPath = info.absoluteFilePath();
            QDialog::accept();
            return;
        }
        if (typed && info.isDir()) {
            // As Qt's dialog does: a folder typed is gone into.
            setDirectory(info.absoluteFilePath());
            edit->clear();
            return;
        }
        if (typed && text.contains(QLatin1Char('"'))) {
            // Qt's message for a name that is not there, without reading the name as a list.
            QMessageBox::warning(this, windowTitle(),
                                 QFileDialog::tr("%1\nFile not found.\nPlease verify the "
                                                 "correct file name was given.")
                                     .arg(info.fileName()));
            return;
        }
        QFileDialog::accept();
    }

  protected:
    void showEvent(QShowEvent* event) override
    {
        // What the user types (keys, a paste); not what the dialog writes into the field itself.
        if (QLineEdit* edit = nameField(); edit && !m_following) {
            m_following = true;
            connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { m_typed = text; });
        }
        QFileDialog::showEvent(event);
    }

  private:
    QLineEdit* nameField() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

    QString m_exactPath;
    QString m_typed;
    bool m_following = false;
};

// The page choices without a printer queue: the paper and its orientation, the margins kept.
class PageChoicesDialog final : public QDialog {
  public:
    explicit PageChoicesDialog(const QPageLayout& layout) : m_layout(layout)
    {
        setWindowTitle(QStringLiteral("Page Setup"));
        auto* form = new QFormLayout(this);
        m_paper = new QComboBox(this);
        for (const QPageSize::PageSizeId id :
             {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5, QPageSize::Letter, QPageSize::Legal,
              QPageSize::Executive, QPageSize::Tabloid})
            m_paper->addItem(QPageSize::name(id), static_cast<int>(id));
        const int current = m_paper->findData(static_cast<int>(layout.pageSize().id()));
        if (current < 0) // a size of its own, kept unless another is chosen
            m_paper->insertItem(0, layout.pageSize().name(), -1);
        m_paper->setCurrentIndex(std::max(current, 0));
        form->addRow(QStringLiteral("Paper size:"), m_paper);
        m_portrait = new QRadioButton(QStringLiteral("Portrait"), this);
        m_landscape = new QRadioButton(QStringLiteral("Landscape"), this);
        (layout.orientation() == QPageLayout::Landscape ? m_landscape : m_portrait)->setChecked(true);
        form->addRow(QStringLiteral("Orientation:"), m_portrait);
        form->addRow(QString(), m_landscape);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        form->addRow(buttons);
    }

    QPageLayout chosenLayout() const
    {
        QPageLayout layout = m_layout;
        const int id = m_paper->currentData().toInt();
        if (id >= 0)
            layout.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(id)));
        layout.setOrientation(m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
        return layout;
    }

  private:
    QPageLayout m_layout;
    QComboBox* m_paper = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
};

// A dialog asked inside a handler of Qt's own that may open none (NoDialogsHere): the test programs are
// told and fail the test that asked (the dialog is then not opened: nobody would answer it), and a debug
// build stops there. A release build opens it, as it always did.
bool askedInsideHandler(const QString& asked)
{
    if (!dialogsRefusedHere())
        return false;
    if (noteDialogInsideHandler(asked))
        return true;
    Q_ASSERT_X(false, "QtDialogs", "a modal dialog asked inside an event handler");
    return false;
}

// More lines than this and a message's list scrolls.
constexpr qsizetype kLinesInAMessageBox = 12;

class QtDialogs final : public Dialogs {
  public:
    void messageBox(const QString& text) override
    {
        if (askedInsideHandler(text))
            return;
        const DialogLoop modal;
        // A message with a long list (every line of a file that had problems) shows the list in a field
        // that scrolls, under its first line: the box stays on the screen and every line can be read.
        if (const QStringList lines = text.split(QLatin1Char('\n')); lines.size() > kLinesInAMessageBox) {
            QDialog box;
            box.setWindowTitle(QApplication::applicationName());
            auto* layout = new QVBoxLayout(&box);
            auto* heading = new QLabel(lines.front());
            heading->setWordWrap(true);
            layout->addWidget(heading);
            auto* list = new QPlainTextEdit(lines.mid(1).join(QLatin1Char('\n')));
            list->setReadOnly(true);
            // Wrapped at the field's width: no line's end is hidden out of sight to the right.
            list->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            layout->addWidget(list);
            auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
            QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
            layout->addWidget(buttons);
            box.resize(box.fontMetrics().averageCharWidth() * 80, box.fontMetrics().lineSpacing() * 24);
            box.exec();
            return;
        }
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok);
        box.exec();
    }

    MessageDialog::Button messageDialog(const MessageDialog& d) override
    {
        if (askedInsideHandler(d.message))
            return MessageDialog::Button::Cancel;
        const DialogLoop modal(d.typeAhead());
        QMessageBox box;
        box.setText(d.message);
        box.setInformativeText(d.explanation);
        switch (d.icon) {
        case MessageDialog::Icon::Note:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageDialog::Icon::Caution:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageDialog::Icon::Stop:
            box.setIcon(QMessageBox::Critical);
            break;
        }
        QPushButton* action = box.addButton(d.actionButton, QMessageBox::AcceptRole);
        QPushButton* cancel = nullptr;
        QPushButton* alternate = nullptr;
        if (!d.cancelButton.isEmpty())
            cancel = box.addButton(d.cancelButton, QMessageBox::RejectRole);
        if (!d.alternateButton.isEmpty())
            alternate = box.addButton(d.alternateButton, QMessageBox::DestructiveRole);
        box.setDefaultButton(action);
        if (cancel)
            box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == action)
            return MessageDialog::Button::Action;
        if (alternate && box.clickedButton() == alternate)
            return MessageDialog::Button::Alternate;
        return MessageDialog::Button::Cancel;
    }

    std::optional<QString> getOpenFile(const std::vector<FileType>& types) override
    {
        if (askedInsideHandler(QStringLiteral("open file")))
            return std::nullopt;
        QString path;
        {
            const DialogLoop modal;
            // Made anew for every use: a dialog kept from one use to the next listed the sizes of its
            // first look at a folder.
            ExactNameOpenDialog dialog(nullptr, QString(), QString(), filters(types));
            dialog.setFileMode(QFileDialog::ExistingFile);
            if (!m_lastFolder.isEmpty())
                dialog.setDirectory(m_lastFolder);
            if (dialog.exec() == QDialog::Accepted) {
                path = dialog.exactPath();
                if (path.isEmpty())
                    path = dialog.selectedFiles().value(0);
            }
        }
        // The dialog has left the screen: the event loop takes a turn for that before the command goes
        // on to read the file (the closes that came with the answer wait on through it).
        answerWindowSystem();
        if (path.isEmpty())
            return std::nullopt;
        m_lastFolder = QFileInfo(path).absolutePath();
        return path;
    }

    std::optional<QString> getSaveFile(const std::vector<FileType>& types,
                                       const QString& defaultName) override
    {
        return saveDialog(types, defaultName, nullptr);
    }

    std::optional<SaveFileChoice> getSaveFileOfType(const std::vector<FileType>& types,
                                                    const QString& defaultName) override
    {
        SaveFileChoice choice;
        const std::optional<QString> path = saveDialog(types, defaultName, &choice.type);
        if (!path)
            return std::nullopt;
        choice.path = *path;
        return choice;
    }

    // The save dialog. With `chosenType`, the types are offered for a choice: the file is the one that
    // fileOfType names for the type chosen, and `chosenType` its type.
    std::optional<QString> saveDialog(const std::vector<FileType>& types, const QString& defaultName,
                                      int* chosenType)
    {
        if (askedInsideHandler(defaultName))
            return std::nullopt;
        const DialogLoop modal;
        ExactNameSaveDialog dialog(nullptr, QString(), QString(), filters(types));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (chosenType && !types.empty())
            dialog.offerTypes(types);
        dialog.selectFile(defaultName);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        QString path = dialog.exactPath();
        if (path.isEmpty()) {
            const QStringList files = dialog.selectedFiles();
            if (files.isEmpty() || files.front().isEmpty())
                return std::nullopt;
            path = files.front();
        }
        if (chosenType) {
            const SaveFileChoice file = fileOfType(types, path, dialog.chosenType());
            path = file.path;
            *chosenType = file.type;
        }
        m_lastFolder = QFileInfo(path).absolutePath();
        return path;
    }

    bool pageSetup(PrinterSetup& setup) override
    {
        if (askedInsideHandler(QStringLiteral("page setup")))
            return false;
        const DialogLoop modal;
        // Qt's page setup works only on a printer of the system's own (and warns on any other): one is
        // used when a printer queue exists, with the setup's page layout handed in and out.
        QPrinter native;
        native.setOutputFormat(QPrinter::NativeFormat);
        if (native.outputFormat() == QPrinter::NativeFormat) {
            native.setPageLayout(setup.printer().pageLayout());
            QPageSetupDialog dialog(&native);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            setup.printer().setPageLayout(native.pageLayout());
            return true;
        }
        PageChoicesDialog dialog(setup.printer().pageLayout());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        setup.printer().setPageLayout(dialog.chosenLayout());
        return true;
    }

    bool printDialog(PrinterSetup& setup) override
    {
        if (askedInsideHandler(QStringLiteral("print")))
            return false;
        const DialogLoop modal;
        QPrintDialog dialog(&setup.printer());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        setup.horizontalResolution = setup.printer().resolution();
        return true;
    }

    int showModal(QDialog& dialog, TypeAhead typeAhead) override
    {
        if (askedInsideHandler(dialog.windowTitle()))
            return QDialog::Rejected;
        // A box of the program's own runs one loop at a time: asked again while its loop runs (or, closed,
        // has not returned yet), it is brought to the front if it shows, and the question ends there.
        if (m_running.count(&dialog)) {
            if (dialog.isVisible()) {
                dialog.raise();
                giveKeysTo(dialog);
            }
            return QDialog::Rejected;
        }
        m_running.insert(&dialog);
        struct Over {
            std::set<const QDialog*>& running;
            const QDialog* dialog;
            ~Over() { running.erase(dialog); }
        } over{m_running, &dialog};
        const DialogLoop modal(typeAhead);
        return dialog.exec();
    }

    void beep() override { QApplication::beep(); }

  private:
    QString m_lastFolder;               // of the last file chosen in a file dialog
    std::set<const QDialog*> m_running; // showModal's dialogs whose loops run
};

QtDialogs& qtDialogs()
{
    static QtDialogs d;
    return d;
}

Dialogs* s_service = nullptr;
Dialogs* s_fallback = nullptr;

} // namespace

Dialogs& dialogs()
{
    if (s_service)
        return *s_service;
    return s_fallback ? *s_fallback : qtDialogs();
}

Dialogs& platformDialogs()
{
    return qtDialogs();
}

void setFallbackDialogs(Dialogs* service)
{
    s_fallback = service;
}

void setDialogs(Dialogs* service)
{
    s_service = service;
}

namespace {
int s_noDialogsDepth = 0;
std::function<void(const QString&)>& insideHandlerObserver()
{
    static std::function<void(const QString&)> observer;
    return observer;
}
} // namespace

NoDialogsHere::NoDialogsHere()
{
    ++s_noDialogsDepth;
}

NoDialogsHere::~NoDialogsHere()
{
    --s_noDialogsDepth;
}

bool dialogsRefusedHere()
{
    return s_noDialogsDepth > 0;
}

void setDialogInsideHandlerObserver(std::function<void(const QString& asked)> observer)
{
    insideHandlerObserver() = std::move(observer);
}

bool noteDialogInsideHandler(const QString& asked)
{
    if (!insideHandlerObserver())
        return false;
    insideHandlerObserver()(asked);
    return true;
}

SaveAnswer askToSave(const MessageDialog& question, const QString& defaultName,
                     const std::function<bool(const QString&)>& save)
{
    for (;;) {
        const MessageDialog::Button answer = dialogs().messageDialog(question);
        if (answer == MessageDialog::Button::Cancel)
            return SaveAnswer::Cancelled;
        if (answer == MessageDialog::Button::Alternate)
            return SaveAnswer::DontSave;
        const std::optional<QString> file = dialogs().getSaveFile({FileType::applicationText()}, defaultName);
        if (!file)
            continue;
        // A failed save has been reported by `save`; the document stays unsaved.
        return save(*file) ? SaveAnswer::Saved : SaveAnswer::SaveFailed;
    }
}

} // namespace quorvel::fw
