// The cut-out frame (`TfIzrez`) over the board while an area is selected:
// the display dimmed (alpha 150 of 6381921) but for the selected area, whose
// edge is white, and the read-out of the selection at the display's top
// left. Without a compositor it is cut to the white edge and the read-out.
// It takes no input: the drag stays with the board.
#pragma once

#include <QString>
#include <QWidget>

namespace mirovex::annotate {

class TfIzrez : public QWidget {
    Q_OBJECT
public:
    TfIzrez();

    // Over `display` (root coordinates) with the selection `area` (in the
    // display's pixels) and the read-out text.
    void showSelection(const QRect& display, const QRect& area, const QString& readout, bool compositing);
    void dismiss();
    QRect area() const { return area_; }
    QString readout() const { return readout_; }
    // The read-out's place on the display.
    QRect readoutRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect area_;
    QString readout_;
    bool compositing_ = true;
};

} // namespace mirovex::annotate
