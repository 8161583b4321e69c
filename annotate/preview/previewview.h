// The preview's picture area: the working picture shown at 1 / z through a
// transform (never a zoomed copy), centred when smaller than the area and
// scrolled when larger, with the crop drag's outline drawn at paint time.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>

#include <optional>

namespace mirovex::annotate::preview {

class PreviewView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    double divisor() const { return z_; }
    // A new divisor; the picture point under `pointer` (area coordinates)
    // stays under it, or the view is centred without one.
    void setDivisor(double z, std::optional<QPoint> pointer = std::nullopt);
    void centre();
    // Where the shown picture lies in the area (its top left may be negative
    // when scrolled).
    QRect panel() const;
    // An area point as a picture point (trunc(x * z)), the panel's offset
    // taken off.
    QPoint picturePoint(QPoint areaPoint) const;
    // A point relative to the shown picture.
    QPoint panelPoint(QPoint areaPoint) const;

    void setCropMode(bool on);
    bool cropMode() const { return cropMode_; }

signals:
    void wheelZoom(bool in, QPoint pointer);
    // Crop mode: the pointer over the picture (picture point), a drag going
    // on (start and end in picture points), a drag ended (panel points).
    void hovered(QPoint picturePoint);
    void dragging(QPoint start, QPoint end);
    void cropDragged(QPoint from, QPoint to);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateBars();
    QPoint clampedToPanel(QPoint areaPoint) const;

    QImage picture_;
    double z_ = 1;
    bool cropMode_ = false;
    bool dragging_ = false;
    QPoint dragStart_, dragEnd_; // area points
};

} // namespace mirovex::annotate::preview
