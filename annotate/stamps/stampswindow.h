// The Stamps window and its two sequence dialogs: the presenter chooses a
// symbol, a running number or a running letter, the stamp and background
// colours and the size; OK fixes the picture the board's Stamp tool places.
#pragma once

#include "annotate/board/stampplace.h"
#include "annotate/settings/notelsettings.h"
#include "annotate/stamps/stampsource.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

namespace mirovex::annotate {

// "Starting Number": digits only, six at most; empty counts as 1.
class TNumberDialog : public QDialog {
    Q_OBJECT
public:
    explicit TNumberDialog(QWidget* parent = nullptr);
    void setValue(int n);
    int value() const;
    QLineEdit& edit() { return *edit_; }

private:
    QLineEdit* edit_;
};

// "Starting Letterr": one letter A–Z or a–z; empty counts as "A".
class TLetterDialog : public QDialog {
    Q_OBJECT
public:
    explicit TLetterDialog(QWidget* parent = nullptr);
    void setValue(int code);
    int value() const;
    QLineEdit& edit() { return *edit_; }

private:
    QLineEdit* edit_;
};

class TfTisk : public QDialog {
    Q_OBJECT
public:
    // `settings` holds the recent colours, size and place; `pathB` is where
    // they are written when the window closes.
    TfTisk(notel::MainSettings& settings, QString pathB);

    // Modal; true on OK (the stamp is then fixed).
    bool choose();
    // The toggle code's close: the window and its dialogs go unanswered.
    void dismiss();

    // The stamp the board places; null until one was confirmed.
    const BoardStamp* stamp() const { return stamp_.image.isNull() ? nullptr : &stamp_; }
    // A sequence stamp was placed: the next number or letter.
    void advance();
    // A number or letter is the current stamp: "Restart Sequence..." applies.
    bool sequenceChosen() const { return kind_ != PictureStamp && stamp(); }
    // Asks for the next value of the sequence, preset to what comes next;
    // OK makes it the next stamp at once.
    bool restartSequence();

    // The buttons in the window's order: ten symbols, then number, letter.
    void chooseSymbol(int button);
    void setSize(int size);
    void setStampColour(std::uint32_t stored);
    void setBackgroundColour(std::uint32_t stored);

    int kind() const { return kind_; }
    int counter() const { return counter_; }
    int letter() const { return letter_; }
    int size() const { return size_; }
    const QImage& preview() const { return scaled_; }
    TNumberDialog& numberDialog() { return *number_; }
    TLetterDialog& letterDialog() { return *letterDialog_; }

    // The colour dialog (the program's one); nothing when cancelled.
    std::function<std::optional<QColor>(const QColor&)> chooseColour;
    // Writes the stored values (as on close).
    bool save();

private:
    void regenerate();
    void rebuild();
    void showRecent();
    void placeOnScreen();
    QRgb stampPixel() const;
    QRgb backgroundPixel() const;

    notel::MainSettings& settings_;
    QString pathB_;
    int kind_ = PictureStamp;
    int symbol_ = 0;
    int counter_ = 1;
    int letter_ = 'A';
    int size_ = 20;
    bool placed_ = false;
    QImage source_;
    QImage scaled_;
    BoardStamp stamp_;
    QLabel* preview_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QSlider* xHeight_ = nullptr;
    QToolButton* recent_[5]{};
    QToolButton* recentBack_[5]{};
    TNumberDialog* number_ = nullptr;
    TLetterDialog* letterDialog_ = nullptr;
};

} // namespace mirovex::annotate
