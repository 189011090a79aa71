#include "framework/imagewell.h"

#include "framework/inputorder.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quorvel::fw {

ImageWell::ImageWell(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setFocusPolicy(Qt::TabFocus);
}

void ImageWell::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void ImageWell::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect inside = contentsRect().adjusted(2, 2, -2, -2);
    // The picture keeps its proportions, centred in the well.
    const QSize size = m_picture.size().scaled(inside.size(), Qt::KeepAspectRatio);
    const QRect target(inside.left() + (inside.width() - size.width()) / 2,
                       inside.top() + (inside.height() - size.height()) / 2, size.width(), size.height());
    painter.drawPixmap(target, m_picture);
}

void ImageWell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // What it leads to may ask a question: from the queue, once the button is up, not inside the press.
        runAfterClick(this, [this] { emit mouseDown(); });
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void ImageWell::keyPressEvent(QKeyEvent* event)
{
    // The keyboard's way of clicking it.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        runAfterClick(this, [this] { emit mouseDown(); });
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace quorvel::fw
