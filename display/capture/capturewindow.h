// "Capture an Image": the window that sets where and how what the target
// display shows is saved, and arms the capture hotkey; and the capture
// itself. A capture holds the next free number on the spot and the counter
// moves on at once; the picture is encoded and written on a thread of its
// own (the frames and the hotkeys never wait for the disk) and takes its name
// only once it is whole.
#pragma once

#include "common/picture/numberedsave.h"
#include "common/ui/hotkeyfield.h"
#include "display/capture/namefields.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace mirovex {

class MirrorController;

class TFsave : public QWidget {
    Q_OBJECT
public:
    explicit TFsave(MirrorController& mirror);
    ~TFsave() override;

    QLineEdit* folderEdit() const { return fields_.folder; }
    QLineEdit* baseEdit() const { return fields_.name; }
    QSpinBox* numberBox() const { return fields_.number; }
    QComboBox* typeBox() const { return fields_.type; }
    QCheckBox* beepBox() const { return beep_; }
    ui::HotkeyField* shortcutEdit() const { return shortcut_; }
    QPushButton* startButton() const { return start_; }
    QString previewText() const;

    picture::FileType fileType() const;
    int counter() const { return counter_; }
    bool armed() const { return armed_; }

    // How the capture hotkey is armed (true) and disarmed (false) with the
    // given shortcut text. Arming answers why the key cannot be used, or
    // nothing when it now works. Without an armer nothing can be armed.
    using Armer = std::function<QString(const QString& shortcut, bool arm)>;
    void setHotkeyArmer(Armer armer) { armer_ = std::move(armer); }
    // What the shortcut field needs of the keyboard to record keys.
    void setKeyboard(ui::HotkeyField::Keyboard keyboard);
    // The display the window opens on (the toolbar's, on the root): centred
    // across it from now on and whenever it opens.
    void setHomeDisplay(std::function<QRect()> display);

    // "Start" / "Stop".
    void startOrStop();
    // The capture hotkey's command: saves what the target display shows.
    void captureNow();
    // Waits until every capture in flight is written (tests, exit).
    void waitForWrites();

signals:
    void captured(const QString& path);
    void captureFailed(const QString& path, const QString& why);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void storeShortcut();
    void finishCapture(const picture::SaveOutcome& out, bool fromCounter);
    void advance(bool fromCounter, int used);
    void setCounter(int counter);
    void failed(const QString& path, const QString& error);
    bool folderMissing();
    void centreOnHome();

    MirrorController& mirror_;
    capture::NameFields fields_;
    QCheckBox* beep_ = nullptr;
    ui::HotkeyField* shortcut_ = nullptr;
    QPushButton* start_ = nullptr;
    int counter_ = 10;
    bool armed_ = false;
    Armer armer_;
    std::function<QRect()> homeDisplay_;
};

// Where the window goes on `display`: centred across it, at the same top
// when the window fits there from that top, else centred down it too (a
// window never placed, or brought from another display).
QPoint captureWindowPlace(const QRect& display, const QRect& frame);

} // namespace mirovex
