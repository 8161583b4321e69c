// The text waiting to be stamped: its picture, made from the text dialog's
// choices, and the label that shows it on the board, with its bar of two
// buttons (confirm, cancel) under its right edge. The label can be dragged.
#pragma once

#include "annotate/board/tools.h"

#include <QFont>
#include <QImage>
#include <QWidget>

class QToolButton;

namespace mirovex::ui {
struct TextDialogState;
}

namespace mirovex::annotate {

struct TextLook {
    QString text;
    QFont font;
    QRgb colour = 0;
    QRgb background = 0xFFFFFF;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool wordWrap = true;
};

// The look the dialog's state gives; colours never the key.
TextLook textLook(const ui::TextDialogState& state);

// The label's picture: as wide as its widest line in its own font (plus a
// margin), never wider than `maxWidth`, lines wrapped inside that width; no
// antialiasing, so a see-through label leaves no fringe of its background.
QImage renderTextLabel(const TextLook& look, int maxWidth);

class TextLabelWidget : public QWidget {
    Q_OBJECT
public:
    explicit TextLabelWidget(QWidget* board);
    void showStamp(const TextStamp& stamp, QPoint at);
    const TextStamp& stamp() const { return stamp_; }
    QPoint labelPos() const { return pos(); }
    // The label and its bar, in the board's pixels.
    QRegion area() const;
    void dismiss();

signals:
    void confirmed();
    void cancelled();
    void moved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void placeBar();
    TextStamp stamp_;
    QWidget* bar_ = nullptr;
    QPoint grab_;
    bool dragging_ = false;
};

} // namespace mirovex::annotate
