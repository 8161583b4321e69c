// The image adjustment dialogs both programs share: rotate, brightness and
// contrast, swap colours (and, in their own files, the text dialog and the
// colour splash). They work on a picture holder (the display program's
// editor, the annotation program's preview) and follow a policy for what the
// two programs do differently: undo steps, which buttons close, what
// "Cancel" puts back, captions and the colour dialog's file.
#pragma once

#include "common/effects/adjustments.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;

namespace mirovex::ui {

class ColorDialog;

class PictureHolder {
public:
    virtual ~PictureHolder() = default;
    // The picture the dialogs start from (shared, never changed through it).
    virtual QImage picture() const = 0;
    // Puts `picture` in place of the holder's picture and shows it; with
    // `undoStep` the holder first keeps the old one as an undo step. False,
    // with the picture as it was, when it could not.
    virtual bool setPicture(const QImage& picture, bool undoStep) = 0;
};

// What differs between the two programs.
struct AdjustPolicy {
    // Undo steps before a change (the display program's editor; the
    // annotation program's preview keeps its own).
    bool undoSteps = true;
    // Brightness and splash: "Cancel" puts back the picture from before the
    // dialog, also what "Apply To Original" applied.
    bool cancelRestores = true;
    // Rotate: "Apply To Original" closes as "OK" does.
    bool applyCloses = true;
    // Splash: has a "Reset".
    bool splashReset = true;
    // The colour dialog of background and key colours: the program's shared
    // one (or one of the dialog's own when null), its custom colours kept in
    // `colourFile`.
    ColorDialog* colours = nullptr;
    QString colourFile;
    QString colourDialogName;
    QString swapCaption;
    QString swapLabel;

    static AdjustPolicy displayProgram(const QString& settingsFolder);
    static AdjustPolicy annotateProgram(const QString& settingsFolder);
};

// Where a fixed dialog's left edge goes once a move has settled: its right
// edge back on the primary display's right edge (less `gap`) when its left
// edge lies beyond (primary right - its width + 1); nothing otherwise. With
// `needsTwoDisplays` only when two or more displays exist. All in the
// programs' frame, so a primary display right of another works too.
std::optional<int> snappedLeft(QRect frame, QRect primary, int displays, bool needsTwoDisplays, int gap = 0);

// A dialog of a fixed size, centred horizontally at creation, that moves
// back onto the primary display once a move has settled (never during the
// drag, which would fight the window manager).
class FixedDialog : public QDialog {
    Q_OBJECT
public:
    explicit FixedDialog(QWidget* parent = nullptr, bool needsTwoDisplays = true, int gap = 0);
    // Centres the dialog horizontally (and vertically) on `area`.
    void placeCentred(QRect area);
    // Fixes the size at what the layout wants.
    void fixSize();

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    void snapBack();
    QTimer* settle_ = nullptr;
    bool needsTwo_;
    int gap_;
};

// The colour chosen in the policy's colour dialog, with its custom colours
// read before and written after a confirmed choice.
std::optional<QColor> chooseColour(const AdjustPolicy& policy, QWidget* parent, const QColor& start);

// "Mirovex - Rotate".
class TFRotate : public FixedDialog {
    Q_OBJECT
public:
    TFRotate(PictureHolder& holder, AdjustPolicy policy, QWidget* parent = nullptr);

    // The controls by their names, for the tests.
    QSlider* angle() const { return tbAngle_; }
    QCheckBox* adjustSize() const { return cbas_; }
    QImage preview() const { return preview_; }
    void setBackground(QRgb colour);
    QRgb background() const { return background_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void rebuild();
    bool apply();
    PictureHolder& holder_;
    AdjustPolicy policy_;
    QImage source_, small_, preview_;
    QRgb background_ = 0xff000000;
    QLabel* image_ = nullptr;
    QSlider* tbAngle_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QCheckBox* cbas_ = nullptr;
    QToolButton* grid_ = nullptr;
};

// "Penvale - Brightness and contrast".
class TFBrigthness : public FixedDialog {
    Q_OBJECT
public:
    TFBrigthness(PictureHolder& holder, AdjustPolicy policy, QWidget* parent = nullptr);

    QSlider* brightness() const { return sbs_; }
    QSlider* contrast() const { return sbc_; }
    QImage newImage() const { return shown_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void moved(effects::LastMoved which);
    void rebuild();
    bool apply();
    PictureHolder& holder_;
    AdjustPolicy policy_;
    QImage start_, small_, shown_;
    bool applied_ = false;
    effects::LastMoved last_ = effects::LastMoved::Brightness;
    QLabel* image1_ = nullptr;
    QLabel* image2_ = nullptr;
    QSlider* sbs_ = nullptr;
    QSlider* sbc_ = nullptr;
};

// "Mirovex - Swap Colors" ("Mirovex - Vidizizu - Replace Color").
class Tfdrawswapcolors : public FixedDialog {
    Q_OBJECT
public:
    Tfdrawswapcolors(PictureHolder& holder, AdjustPolicy policy, QWidget* parent = nullptr);

private:
    PictureHolder& holder_;
    AdjustPolicy policy_;
};

} // namespace mirovex::ui
