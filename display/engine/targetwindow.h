// The target window: fills the target display and shows one view at a time,
// the idle panel when nothing is presented, the drawing area for the live
// sources, the picture view for still pictures.
#pragma once

#include "display/engine/scaler.h"
#include "display/engine/session.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QRegion;
class QStackedLayout;

namespace mirovex {

// Where the frame loop presents. The frame is scaled when the window is
// painted, straight into the window's backing store (the shared-memory
// image the X server is given), so a shown frame is written once at the
// target size and never copied again. Where the backing store is not a
// plain image of the window's pixels, the frame is scaled into a buffer of
// our own and that is copied, as before.
class DrawingArea : public QWidget {
    Q_OBJECT
public:
    explicit DrawingArea(QWidget* parent = nullptr);

    // The frame to show, fitted into `fitted` of the client with black
    // bands around it; the frame must stay alive and unchanged until the
    // next present or clearBlack. Only `changed` of the client is shown
    // anew when given.
    void present(const QImage& frame, const QRect& fitted);
    void present(const QImage& frame, const QRect& fitted, const QRegion& changed);
    // Forgets the frame: the client is black.
    void clearBlack();
    // Every clear counts up, so the frame loop knows that the next frame
    // must be shown whole.
    quint64 generation() const { return generation_; }
    void setFilter(FrameScaler::Filter f);
    // A copy of what is shown, at the client size.
    QImage picture() const;
    // How long the last paint took (scaling included), for the benchmarks.
    double lastPaintMs() const { return lastPaintMs_; }
    // Whether the last paint scaled straight into the backing store.
    bool paintsDirectly() const { return direct_; }
    // Never the direct way, or pixman for every shape: the way frames were
    // shown before, for comparison (tests, benchmarks).
    void setDirectAllowed(bool on) { directAllowed_ = on; }
    void setFixedRatios(bool on) { scaler_.setFixedRatios(on); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Writes what is shown in `region` (client pixels) into `target`, whose
    // client origin is at `origin`.
    void compose(QImage& target, QPoint origin, const QRegion& region);
    bool frameUsable() const;

    const QImage* frame_ = nullptr;
    QSize frameSize_;
    FrameScaler::Filter filter_ = FrameScaler::Filter::Bilinear;
    QRect fitted_;
    FrameScaler scaler_;
    QImage back_; // the fallback's own buffer
    quint64 generation_ = 0;
    double lastPaintMs_ = 0;
    bool direct_ = false;
    bool directAllowed_ = true;
};

// Still pictures (the clipboard's): fitted proportionally and centred on
// the background colour, scaled once per picture or size, with the fast
// scaler, not on every paint.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    void setBackground(const QColor& c);
    bool hasPicture() const { return !source_.isNull(); }
    // What is shown, at the view's size; null without a picture.
    QImage shown() const { return hasPicture() ? composed_ : QImage(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void compose();
    QImage source_;
    QImage composed_;
    QColor background_ = Qt::black;
};

// Black, with the product name in dark grey growing with the window.
class IdlePanel : public QWidget {
    Q_OBJECT
public:
    explicit IdlePanel(QWidget* parent = nullptr);
    // The point size of the name for a panel this wide.
    static int nameSize(int panelWidth);

protected:
    void paintEvent(QPaintEvent*) override;
};

class TFmonitor : public QWidget {
    Q_OBJECT
public:
    TFmonitor();

    void setView(TargetView view);
    TargetView view() const { return view_; }
    // A strip laid over the views (the scrolling text's), kept above
    // whichever view is shown; null takes it away again.
    void setOverlay(QWidget* overlay);
    QWidget* overlay() const { return overlay_; }
    // Hides the view shown now, so that black shows around the overlay; the
    // next setView shows a view again.
    void hideView();
    DrawingArea* drawingArea() const { return drawing_; }

    // Shows the window on display `index` of the programs' list (primary =
    // 0, the source display): full screen there, or, when that display is
    // the source itself or the only one, a normal window of a third of the
    // primary display's size that leaves the mirrored picture visible.
    void showOnDisplay(int index);

    // Full screen on the display it is on, or back to a framed normal
    // window whose client is `normalSize`, at `normalCorner` when given.
    void setFullScreenOn(bool on, QSize normalSize, std::optional<QPoint> normalCorner = std::nullopt);
    // Whether our last command made it full screen. Qt's own window state
    // can lag the window manager's answers by a request or two.
    bool fullScreenShown() const { return fullScreen_; }
    bool stayOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
    void setStayOnTop(bool on);
    // What the presenter sees, as a picture: the drawing area's back buffer
    // or the picture view's picture, whichever is shown. Null when neither
    // holds one.
    QImage displayedPicture() const;
    // What the audience sees, whatever the view: the displayed picture, or
    // the view as it is drawn (the idle panel). Null when the window is
    // hidden.
    QImage audienceSees() const;
    PictureView* pictureView() const { return picture_; }
    // The slideshow's own view, and what it shows; the slideshow makes it.
    void setSlideView(QWidget* view, std::function<QImage()> shown);

signals:
    void fullScreenWanted();
    void nextDisplayWanted();
    void closeWanted();
    void doubleClicked();

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void setFlagsKeepingPlace(Qt::WindowFlags f);
    void applyPendingNormal();

    QStackedLayout* stack_ = nullptr;
    IdlePanel* idle_ = nullptr;
    DrawingArea* drawing_ = nullptr;
    PictureView* picture_ = nullptr;
    QWidget* slide_ = nullptr;
    std::function<QImage()> slideShown_;
    TargetView view_ = TargetView::Idle;
    QPointer<QWidget> overlay_;
    bool fullScreen_ = false;
    // The framed size (and place) to take once full screen has been left.
    struct PendingNormal {
        QSize size;
        std::optional<QPoint> corner;
        QRect display; // where the window was full screen (Qt's coordinates)
    };
    std::optional<PendingNormal> pendingNormal_;
};

} // namespace mirovex
