#include "app/shell/alertwindow.h"

#include "app/shell/unixbutton.h"
#include "framework/dialogs.h"

#include <QLabel>
#include <QResizeEvent>

#include <algorithm>
#include <vector>

namespace quorvel {

namespace {
constexpr int kWidth = 406;
constexpr int kHeight = 134;
} // namespace

AlertWindow& AlertWindow::instance()
{
    // Kept for the whole run and reused. A question asked while another is showing (from work that
    // was waiting while the first was asked) gets a box of its own: the one on screen keeps its
    // question, and its answer is the one its asker reads.
    static std::vector<AlertWindow*> boxes;
    for (AlertWindow* box : boxes)
        if (!box->m_showing)
            return *box;
    boxes.push_back(new AlertWindow);
    return *boxes.back();
}

bool AlertWindow::askYesNo(const std::string& question)
{
    AlertWindow& box = instance();
    box.StaticText1()->setText(QString::fromStdString(question));
    box.cancelButton()->setText(QStringLiteral("No"));
    box.cancelButton()->setVisible(true); // a one-button notice may have hidden it
    box.OKButton()->setText(QStringLiteral("Yes"));
    box.ShowModal();
    return box.ok;
}

AlertWindow::AlertWindow()
{
    Layout();
    CreateControls();
}

void AlertWindow::Layout()
{
    setWindowTitle(QStringLiteral("Untitled"));
    setModal(true);
    setWindowModality(Qt::ApplicationModal);
    resize(kWidth, kHeight);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
}

void AlertWindow::CreateControls()
{
    m_text = new QLabel(QStringLiteral("Label:"), this);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);

    m_ok = new UnixButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_cancel = new UnixButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    // Tab order: the label does not take the focus; OK, then Cancel.
    setTabOrder(m_ok, m_cancel);

    connect(m_ok, &QPushButton::clicked, this, &AlertWindow::OKButton_Action);
    connect(m_cancel, &QPushButton::clicked, this, &AlertWindow::cancelButton_Action);
    placeControls();
}

void AlertWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeControls();
}

void AlertWindow::placeControls()
{
    // The label is fixed to all four edges; the buttons to the right and bottom edges.
    const int dw = width() - kWidth;
    const int dh = height() - kHeight;
    const int buttonHeight = std::max(20, m_ok->sizeHint().height());
    const int buttonTop = 103 + dh - (buttonHeight - 20);
    m_text->setGeometry(13, 14, std::max(0, 380 + dw), std::max(0, 77 + dh - (buttonHeight - 20)));
    m_ok->setGeometry(287 + dw, buttonTop, 91, buttonHeight);
    m_cancel->setGeometry(159 + dw, buttonTop, 97, buttonHeight);
}

void AlertWindow::ShowModal(fw::TypeAhead typeAhead, KeepWith escape)
{
    struct Showing {
        bool& flag;
        explicit Showing(bool& f) : flag(f) { flag = true; }
        ~Showing() { flag = false; }
    } showing(m_showing);
    m_escape = escape;
    // The box is reused: the button that ended the last question (Yes, pressed with Tab and space) would
    // have the focus again, and a space typed at the next question would answer it so.
    m_ok->setFocus(Qt::OtherFocusReason);
    fw::dialogs().showModal(*this, typeAhead);
    m_escape = KeepWith::cancelButton;
}

void AlertWindow::OKButton_Action()
{
    ok = true;
    hide();
    QDialog::accept();
}

void AlertWindow::cancelButton_Action()
{
    ok = false;
    hide();
    QDialog::reject();
}

void AlertWindow::reject()
{
    // Escape and the close box.
    if (m_escape == KeepWith::OKButton)
        OKButton_Action();
    else
        cancelButton_Action();
}

} // namespace quorvel
