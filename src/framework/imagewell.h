/*
 * A framed picture drawn to fit with its proportions kept and centred; a left click, or Space,
 * Return or Enter, queues mouseDown through runAfterClick.
 */
#pragma once

#include <QFrame>
#include <QPixmap>

namespace quorvel::fw {

// A framed picture that can be clicked.
class ImageWell : public QFrame {
    Q_OBJECT
  public:
    explicit ImageWell(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return m_picture; }

  signals:
    // Emitted from the input queue once the click's turn comes, not inside the press event itself.
    void mouseDown();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPixmap m_picture;
};

} // namespace quorvel::fw
