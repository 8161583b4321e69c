// The screen colour picker (`TfPicker`): a small window that shows the
// colour under the pointer, read from the screen every 100 ms. While it is
// open it holds the pointer: a left click anywhere but on the picker picks,
// a right click cancels, and the click goes no further. Under the pointer
// lies the board, which would take the press as the start of a stroke, or
// in Desktop mode another program, which would take it as a click on its
// own controls: a pick is a choice of colour, never input for either.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace mirovex::annotate {

// "clBlack"-style names for the colours that have one, else "#RRGGBB".
QString colourName(QRgb rgb);

class TfPicker : public QWidget {
    Q_OBJECT
public:
    TfPicker();

    // The screen's picture in a root rectangle (a null picture when it
    // cannot be read).
    std::function<QImage(const QRect& root)> readRoot;

    void start(QPoint at);
    bool running() const { return running_; }
    QRgb colour() const { return colour_; }
    // One reading now (the timer's tick).
    void sample();

signals:
    void picked(QRgb colour);
    void cancelled();
    // A double click on the picker itself.
    void desktopRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void finish();

    QTimer timer_;
    QRgb colour_ = 0xFFFFFF;
    bool running_ = false;
};

} // namespace mirovex::annotate
