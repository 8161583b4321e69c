/*
 * Builds the capture window and carries a capture from the hotkey to the file. The constructor
 * lays out the shared name fields, the beep and shortcut rows from the main settings file, and
 * startOrStop arms or disarms the hotkey through the armer. captureNow grabs what the target shows
 * and hands it to saveNumbered, which returns the held number at once, and the counter moves on.
 * finishCapture runs when the write ends and either rolls the counter back or follows a number
 * that moved. setCounter writes counter_ to the settings file on every change.
 */
#include "display/capture/capturewindow.h"

#include "common/picture/numberedsave.h"
#include "display/capture/capturenaming.h"
#include "display/capture/namefields.h"
#include "display/settings/mirovexsettings.h"
#include "display/engine/mirrorcontroller.h"
#include "common/ui/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>

#include <algorithm>


namespace mirovex {

namespace {
const QString kMissingFolder = QStringLiteral("The destination directory does not exist or is not writable.");
} // namespace

QPoint captureWindowPlace(const QRect& display, const QRect& frame)
{
    // For example, a display 1920 wide at x 0 and a frame 400 wide give left 760.
    const int left = display.left() + (display.width() - frame.width()) / 2;
    // QRect::bottom() is top + height - 1, hence the + 1; the frame fits only when its whole
    // height lies inside the display.
    const bool topFits = frame.top() >= display.top() && frame.top() + frame.height() <= display.bottom() + 1;
    // The max keeps a frame taller than the display at the display's top rather than above it; for
    // example, height 1080 with frame 1200 gives display.top().
    const int top = topFits ? frame.top() : display.top() + std::max(0, (display.height() - frame.height()) / 2);
    return {left, top};
}

// Kept on top, as every window of ours above the toolbar is: its place
// among them is its level's.
TFsave::TFsave(MirrorController& mirror) : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), mirror_(mirror)
{
    setObjectName(QStringLiteral("TFsave"));
    setWindowTitle(QStringLiteral("   Mirovex - Capture an Image"));

    const SettingsFile file(settings::mainFilePath());
    auto* grid = new QGridLayout(this);
    auto* heading = new QLabel(QStringLiteral("Capture An Image From A Target Display"));
    QFont big = heading->font();
    big.setBold(true);
    heading->setFont(big);
    grid->addWidget(heading, 0, 0, 1, 3);

    fields_ = capture::addNameFields(grid, 1, this, QStringLiteral("Select folder to save image"));
    fields_.folder->setText(settings::imageSavePath(file));
    fields_.name->setText(QStringLiteral("image"));
    // The counter and the number field come from two separate keys; showEvent later puts counter_
    // into the field, and setCounter writes both keys alike.
    counter_ = file.read(settings::key::imgCounter);
    fields_.number->setValue(file.read(settings::key::imageCounter));

    beep_ = new QCheckBox(QStringLiteral("Play Default Beep When Save"));
    beep_->setChecked(file.read(settings::key::cbBeep));
    grid->addWidget(beep_, 5, 0, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("Shortcut Key:")), 6, 0);
    shortcut_ = new ui::HotkeyField;
    shortcut_->setShortcut(hotkey::parse(file.read(settings::key::hotKey)));
    grid->addWidget(shortcut_, 6, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Enter your desired keyboard shortcut key and then click \u201cStart\u201d")), 7, 0, 1, 3);

    grid->addWidget(fields_.preview, 8, 0, 1, 3);

    auto* buttons = new QHBoxLayout;
    start_ = new QPushButton(QStringLiteral("Start"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    buttons->addStretch();
    buttons->addWidget(start_);
    buttons->addWidget(close);
    grid->addLayout(buttons, 9, 0, 1, 3);

    // The beep choice is written on each toggle, not only on close.
    connect(beep_, &QCheckBox::toggled, this, [](bool on) { writeSetting(settings::mainFilePath(), settings::key::cbBeep, on); });
    connect(start_, &QPushButton::clicked, this, &TFsave::startOrStop);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

TFsave::~TFsave() = default;

QString TFsave::previewText() const { return fields_.preview->text(); }

picture::FileType TFsave::fileType() const { return fields_.fileType(); }

void TFsave::setKeyboard(ui::HotkeyField::Keyboard keyboard) { shortcut_->setKeyboard(std::move(keyboard)); }

void TFsave::storeShortcut() { writeSetting(settings::mainFilePath(), settings::key::hotKey, hotkey::toText(shortcut_->shortcut())); }

void TFsave::startOrStop()
{
    // Stored on every press, even when the field holds no key and nothing else happens.
    storeShortcut();
    const std::optional<hotkey::Shortcut> key = shortcut_->shortcut();
    if (!key)
        return;
    const QString text = hotkey::toText(*key);
    // Disarming passes the same shortcut text; the armer's answer is ignored here.
    if (armed_) {
        if (armer_)
            armer_(text, false);
        armed_ = false;
        start_->setText(QStringLiteral("Start"));
        return;
    }
    // A key that does not work is never shown as armed.
    const QString refused = armer_ ? armer_(text, true) : QStringLiteral("hotkeys are not available");
    // An empty answer means the key now works; any other text is the reason shown.
    if (!refused.isEmpty()) {
        ui::ask({QStringLiteral("Mirovex"), QStringLiteral("The shortcut %1 cannot be used: %2.").arg(text, refused),
                 QMessageBox::Warning},
                this);
        return;
    }
    armed_ = true;
    start_->setText(QStringLiteral("Stop"));
    // Once armed, the window closes, and closeEvent stores the shortcut and folder.
    close();
}

void TFsave::setHomeDisplay(std::function<QRect()> display)
{
    homeDisplay_ = std::move(display);
    // adjustSize runs first so that frameGeometry has the laid-out size before centring.
    adjustSize();
    centreOnHome();
}

void TFsave::centreOnHome()
{
    const QRect display = homeDisplay_ ? homeDisplay_() : QRect();
    // Without a home display, or with an empty one, the window stays where it is.
    if (display.isEmpty())
        return;
    move(captureWindowPlace(display, frameGeometry()));
}

void TFsave::showEvent(QShowEvent* event)
{
    // Each showing puts the counter back into the field, dropping a number typed before the window
    // closed.
    fields_.number->setValue(counter_);
    // Opened, it comes to the middle of the toolbar's display again.
    if (!event->spontaneous())
        centreOnHome();
    QWidget::showEvent(event);
}

void TFsave::closeEvent(QCloseEvent* event)
{
    storeShortcut();
    // The folder is saved only here, on close.
    writeSetting(settings::mainFilePath(), settings::key::imageSavePath, fields_.folder->text());
    QWidget::closeEvent(event);
}

bool TFsave::folderMissing()
{
    if (picture::writableFolder(fields_.folder->text()))
        return false;
    // The window is shown and raised after the warning so the folder can be corrected, since
    // captures usually run with it closed.
    ui::ask({QStringLiteral("Mirovex"), kMissingFolder, QMessageBox::Warning}, this);
    show();
    raise();
    return true;
}

void TFsave::captureNow()
{
    if (folderMissing())
        return;
    // A hidden target gives no message and leaves the counter unchanged.
    if (!mirror_.target().isVisible())
        return;
    const QImage shown = mirror_.target().audienceSees();
    if (shown.isNull()) {
        ui::ask({QStringLiteral("Mirovex"), QStringLiteral("Error 915"), QMessageBox::Critical}, this);
        return;
    }
    // The number is held here, on this thread: a second capture started
    // before this one is written takes the next number, and the counter moves
    // on at once.
    const bool fromCounter = fields_.number->value() == counter_;
    const picture::NumberedRequest request{fields_.folder->text(), fields_.name->text(), fields_.number->value(),
                                           fileType(), picture::WhenTaken::NextNumber};
    QString error;
    // The copy hands the writer its own image, apart from the one the target returned.
    const auto held = picture::saveNumbered(shown.copy(), request, this,
                                            [this, fromCounter](const picture::SaveOutcome& out) { finishCapture(out, fromCounter); },
                                            &error);
    if (!held) {
        // No number was held, so nothing started: the failure is reported under the name the typed
        // number would have had, and the counter stays.
        failed(picture::numberedName(request.folder, request.base, request.from, picture::extension(request.type)), error);
        return;
    }
    // The held number can exceed the field's value when files already exist; for example, field 10
    // with files 10 and 11 present holds 12, and the counter becomes 13.
    advance(fromCounter, *held);
}

void TFsave::advance(bool fromCounter, int used) { setCounter(capture::nextCounter(counter_, fromCounter, used)); }

void TFsave::setCounter(int counter)
{
    counter_ = counter;
    fields_.number->setValue(counter_);
    // Written at once: a crash or a reset never sends the next capture back
    // over earlier ones.
    SettingsEdit(settings::mainFilePath())
        .set(settings::key::imgCounter, counter_)
        .set(settings::key::imageCounter, counter_)
        .commit();
}

void TFsave::failed(const QString& path, const QString& error)
{
    // The signal goes out before the message box is shown.
    emit captureFailed(path, error);
    ui::ask({QStringLiteral("Mirovex"), QStringLiteral("The picture could not be saved as %1: %2").arg(path, error),
             QMessageBox::Warning},
            this);
}

void TFsave::finishCapture(const picture::SaveOutcome& out, bool fromCounter)
{
    if (!out.ok) {
        // Nothing was written: the number goes back, unless a later capture
        // has taken the next one meanwhile.
        if (fromCounter && counter_ == out.number + 1)
            setCounter(out.number);
        failed(out.path, out.error);
        return;
    }
    if (beep_->isChecked())
        QApplication::beep();
    // Another program took the held name meanwhile: the picture went on to a
    // later number, and the counter follows it past.
    if (fromCounter && out.number >= counter_)
        advance(true, out.number);
    emit captured(out.path);
}

void TFsave::waitForWrites()
{
    picture::waitForNumberedSaves();
    // Pending events are then processed, so completions queued for this thread are handled before
    // returning.
    QCoreApplication::processEvents();
}

} // namespace mirovex
