#include "framework/dialogs.h"

#include "framework/commandturn.h"
#include "framework/printing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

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
class ExactNameSaveDialog final : public QFileDialog {
  public:
    using QFileDialog::QFileDialog;

    // Set when the typed name was taken as it stands.
    const QString& exactPath() const { return m_exactPath; }

    void accept() override
    {
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit || !edit->text().contains(QLatin1Char('"'))) {
            QFileDialog::accept();
            return;
        }
        const QString path = QDir(directory().absolutePath()).absoluteFilePath(edit->text());
        const QFileInfo info(path);
        if (info.isDir()) {
            setDirectory(path);
            return;
        }
        // The dialog's own question before a file is replaced.
        if (info.exists() &&
            QMessageBox::warning(
                this, windowTitle(),
                QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(info.fileName()),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
        m_exactPath = path;
        QDialog::accept();
    }

  private:
    QString m_exactPath;
};

// Without a window manager nobody gives the keys back when a modal dialog closes: the window that had them
// before the dialog gets them again (under a window manager it gets them anyway).
// A question asked at once after another finds no window active yet (the window system gives the keys
// back later): it gives them back to the window the question before it owed them to.
class KeysBackAfterDialog {
  public:
    KeysBackAfterDialog() : m_window(QApplication::activeWindow())
    {
        if (m_window)
            owed() = nullptr;
        else
            m_window = owed();
    }
    ~KeysBackAfterDialog()
    {
        if (m_window && m_window->isVisible() && QApplication::activeWindow() != m_window) {
            m_window->activateWindow();
            owed() = m_window;
        }
    }
    KeysBackAfterDialog(const KeysBackAfterDialog&) = delete;
    KeysBackAfterDialog& operator=(const KeysBackAfterDialog&) = delete;

  private:
    static QPointer<QWidget>& owed()
    {
        static QPointer<QWidget> window;
        return window;
    }
    QPointer<QWidget> m_window;
};

class QtDialogs final : public Dialogs {
  public:
    void messageBox(const QString& text) override
    {
        const KeysBackAfterDialog keysBack;
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok);
        box.exec();
    }

    MessageDialog::Button messageDialog(const MessageDialog& d) override
    {
        const KeysBackAfterDialog keysBack;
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
        QString path;
        {
            const KeysBackAfterDialog keysBack;
            QFileDialog& dialog = openDialog(types);
            if (dialog.exec() == QDialog::Accepted)
                path = dialog.selectedFiles().value(0);
            // A list of names the dialog offered while a name was typed goes with it.
            for (QCompleter* completer : dialog.findChildren<QCompleter*>())
                if (completer->popup())
                    completer->popup()->hide();
        }
        // The dialog has left the screen: the event loop takes a turn for that before the command
        // goes on to read the file.
        answerWindowSystem();
        if (path.isEmpty())
            return std::nullopt;
        m_lastFolder = QFileInfo(path).absolutePath();
        return path;
    }

    std::optional<QString> getSaveFile(const std::vector<FileType>& types,
                                       const QString& defaultName) override
    {
        const KeysBackAfterDialog keysBack;
        ExactNameSaveDialog dialog(nullptr, QString(), QString(), filters(types));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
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
        m_lastFolder = QFileInfo(path).absolutePath();
        return path;
    }

    bool pageSetup(PrinterSetup& setup) override
    {
        const KeysBackAfterDialog keysBack;
        QPageSetupDialog dialog(&setup.printer());
        return dialog.exec() == QDialog::Accepted;
    }

    bool printDialog(PrinterSetup& setup) override
    {
        const KeysBackAfterDialog keysBack;
        QPrintDialog dialog(&setup.printer());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        setup.horizontalResolution = setup.printer().resolution();
        return true;
    }

    int showModal(QDialog& dialog) override
    {
        const KeysBackAfterDialog keysBack;
        return dialog.exec();
    }

    void beep() override { QApplication::beep(); }

  private:
    // Qt's open dialog, kept from one Open File to the next: building one and tearing it down
    // (Qt writes the dialog's settings to disk as it goes) each held the program for longer than
    // a frame. Every use starts as a new dialog would: in the folder the file dialogs last chose
    // from, with no name typed and nothing selected. It goes when the program quits.
    QFileDialog& openDialog(const std::vector<FileType>& types)
    {
        if (m_openDialog.isNull()) {
            m_openDialog = new QFileDialog(nullptr, QString(), QString(), filters(types));
            m_openDialog->setFileMode(QFileDialog::ExistingFile);
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp,
                             [dialog = m_openDialog] { delete dialog.data(); });
            return *m_openDialog;
        }
        QFileDialog& dialog = *m_openDialog;
        dialog.setNameFilters(filters(types).split(QStringLiteral(";;")));
        if (!m_lastFolder.isEmpty())
            dialog.setDirectory(m_lastFolder);
        for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
            view->clearSelection();
        if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->clear();
        return dialog;
    }

    QPointer<QFileDialog> m_openDialog;
    QString m_lastFolder; // of the last file chosen in a file dialog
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
