#include "app/shell/aboutbox.h"

#include "app/modelwindow/modeltable.h"
#include "app/shell/utilities.h"
#include "framework/application.h"
#include "framework/dialogs.h"
#include "framework/inputorder.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

namespace quorvel {

namespace {

QPointer<AboutWindow> theAboutWindow;

// The platform's system face; sizes are pixels, as the window's design gives them.
QFont systemFont(int pixels, bool bold)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

AboutWindow::AboutWindow()
{
    Layout();
    CreateControls();
    // Not deleted on close: the dialog service may still read the box after it ends.
    connect(this, &QDialog::finished, this, [this] {
        m_finished = true;
        Event_Close();
        deleteLater();
    });
}

void AboutWindow::Layout()
{
    setWindowTitle(QStringLiteral("About Quorvel"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setFixedSize(432, 125);
    setSizeGripEnabled(false);
}

void AboutWindow::CreateControls()
{
    m_credits = new QLabel(credits(), this);
    m_credits->setGeometry(20, 34, 381, 115);
    m_credits->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_credits->setWordWrap(true);
    m_credits->setFont(systemFont(12, false));
    m_credits->setTextInteractionFlags(Qt::NoTextInteraction);

    m_version = new QLabel(QStringLiteral("Version"), this);
    m_version->setGeometry(50, 2, 329, 20);
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setFont(systemFont(16, true));
    m_version->setTextInteractionFlags(Qt::NoTextInteraction);
    StaticText2_Open();

    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);
    m_credits->setPalette(black);
    m_version->setPalette(black);
}

QString AboutWindow::longVersion()
{
    return QStringLiteral("Quorvel %1").arg(QStringLiteral(QUORVEL_VERSION));
}

QString AboutWindow::credits()
{
    return QStringLiteral(
        "Written by the Quorvel developers, 2026.\n\n"
        "Built on the classic intercept-time and dipping-layer methods of refraction seismology.");
}

void AboutWindow::StaticText2_Open()
{
    m_version->setText(longVersion());
}

bool AboutWindow::Event_MouseDown(int, int)
{
    close();
    return false;
}

void AboutWindow::mousePressEvent(QMouseEvent* event)
{
    Event_MouseDown(int(event->position().x()), int(event->position().y()));
}

void AboutWindow::Event_Close()
{
    // From the event loop, once the box's own loop and the click or key that ended it are over: the
    // quit that may follow asks its questions there.
    fw::Application* app = fw::Application::instance();
    if (!app)
        return;
    fw::runLater(app, [app] {
        if (ModelTable* model = Utilities::findModelWindow())
            model->checkClosedWindows();
        else
            app->quit();
    });
}

AboutWindow& aboutWindow()
{
    // A box that has finished is on its way out: its loop may not have returned yet (About chosen again
    // in the batch of input that closed it), and it would not run a second one.
    if (!theAboutWindow || theAboutWindow->hasFinished())
        theAboutWindow = new AboutWindow;
    return *theAboutWindow;
}

bool showAboutBox()
{
    fw::dialogs().showModal(aboutWindow());
    return true;
}

} // namespace quorvel
