// "Mirovex - Full view": the editor's picture alone on its display, black
// around it, reduced to fit but never enlarged, pixels as they are (nearest
// neighbour). A click or Escape ends it.
#pragma once

#include <QDialog>
#include <QImage>

namespace mirovex::editor {

class TFFullView : public QDialog {
    Q_OBJECT
public:
    explicit TFFullView(QWidget* parent = nullptr);
    // A copy of the picture, shown over the whole of `display`.
    void showPicture(const QImage& picture, const QRect& display);
    const QImage& picture() const { return picture_; }
    // Where the picture lies in the window.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    QImage picture_;
};

// The picture's place in a window of `window` size: centred, reduced
// proportionally when larger, never enlarged.
QRect fullViewRect(QSize picture, QSize window);

} // namespace mirovex::editor
