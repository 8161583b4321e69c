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

#include <functional>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QFrame;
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

// The picture a dialog starts from: taken when it opens, worked at full
// size when applied, and put back when the dialog is cancelled (where the
// policy says so) or reset.
class StartingPicture {
public:
    StartingPicture(PictureHolder& holder, const AdjustPolicy& policy) : holder_(holder), policy_(policy) {}
    void take();
    const QImage& picture() const { return start_; }
    // `work` on a full-size copy, the result put into the holder (with an
    // undo step where the policy keeps them).
    bool apply(const std::function<void(QImage&)>& work);
    // The starting picture back, when anything was applied.
    void putBack();
    // The dialog closes: cancelled, what was applied goes where the policy
    // says; the copy is released either way.
    void close(bool cancelled);

private:
    PictureHolder& holder_;
    const AdjustPolicy& policy_;
    QImage start_;
    bool applied_ = false;
};

// A push button that is never the default one.
QPushButton* dialogButton(QWidget* parent, const char* name, const QString& text);
// "Reset", "OK", "Apply To Original" and "Cancel" in a row below `into`.
struct ClosingButtons {
    QPushButton* reset;
    QPushButton* ok;
    QPushButton* apply;
    QPushButton* cancel;
};
ClosingButtons addClosingButtons(QWidget* dialog, QBoxLayout* into);

// A colour sample panel (`pTbarva`, `PanelRGB`, …) and its colour.
QFrame* colourPanel(QWidget* parent, const char* name, QSize size);
// The same look for a panel of the caller's own kind (one that answers clicks).
QFrame* setUpColourPanel(QFrame* panel, const char* name, QSize size);
void paintPanel(QFrame* panel, QRgb colour);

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
    // Off: the dialog stays wherever it is moved.
    void setSnapBack(bool on) { snaps_ = on; }

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    void snapBack();
    QTimer* settle_ = nullptr;
    bool snaps_ = true;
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
    StartingPicture start_{holder_, policy_};
    QImage small_, shown_;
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
