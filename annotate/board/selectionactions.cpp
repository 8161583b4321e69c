/*
 * Carries out what the "SelectType" setting asks for a picture: selected() chooses one action,
 * while capturedScreen() always quick-saves first and runs the chosen action from the save's
 * completion callback. quickSave() takes its number from the settings counter, asks
 * picture::saveNumbered to write off this thread, and moves the counter as soon as a number is
 * held, correcting it when the write reports back. storeCounter() writes through the model and
 * then saves the quick-save keys to the settings file. MailProgram answers its availability
 * through a shared future filled by a worker thread, and printing always goes through the one
 * static printer.
 */
#include "annotate/board/selectionactions.h"

#include "annotate/board/board.h"
#include "annotate/board/strokes.h"
#include "common/picture/numberedsave.h"
#include "common/settings/settingsfolder.h"
#include "common/ui/dialogs.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <chrono>
#include <thread>

namespace mirovex::annotate {

namespace {
// Maps the stored imgType to a writer format: 1 is PNG, 2 is BMP, and every other value, including
// 0 and out-of-range ones, falls back to JPEG.
picture::FileType typeOf(int imgType)
{
    switch (imgType) {
    case 1: return picture::FileType::Png;
    case 2: return picture::FileType::Bmp;
    default: return picture::FileType::Jpeg;
    }
}

// A modal Yes/No question under the program's caption; callers go on only on Yes, so any other
// result stops them.
QMessageBox::StandardButton question(const QString& text)
{
    ui::Message m;
    m.caption = notel::kCaption;
    m.text = text;
    m.icon = QMessageBox::Question;
    m.buttons = QMessageBox::Yes | QMessageBox::No;
    return ui::ask(m);
}
} // namespace

// A function-local static, made on the first call and the same object afterwards, so a setup
// chosen on it stays for later prints.
QPrinter& programPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

bool printPicture(QPrinter& printer, const QImage& picture)
{
    // A null picture or an invalid printer fails before any painter is opened.
    if (picture.isNull() || !printer.isValid())
        return false;
    // The printable area only and one copy, set again on every call because the printer is shared.
    printer.setFullPage(false);
    printer.setCopyCount(1);
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // The page in device pixels at the printer's resolution. E.g. a 1000x500 picture on a
    // 4000x6000 page: scale min(4, 12) = 4, target 4000x2000 at (0, 2000).
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const PrintPlace place = printPlace(picture.size(), page.size());
    // An empty target still ends the painter before false is returned.
    if (place.target.isEmpty()) {
        p.end();
        return false;
    }
    p.drawImage(place.target, picture);
    return p.end();
}

MailProgram::MailProgram()
{
    // Asked on a thread of its own: xdg-mime can take its time.
    std::packaged_task<bool()> ask([] {
        // Without xdg-email no mail can be sent whatever the default handler is, so xdg-mime is
        // not run at all.
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty())
            return false;
        QProcess mime;
        mime.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                                QStringLiteral("x-scheme-handler/mailto")});
        // Nothing waits for it but the menus; a look-up that hangs ends.
        if (!mime.waitForFinished(30000)) {
            mime.kill();
            mime.waitForFinished(1000);
            return false;
        }
        // Available only when xdg-mime exits with 0 and prints a handler name; empty output means
        // no mailto handler is set.
        return mime.exitCode() == 0 && !mime.readAllStandardOutput().trimmed().isEmpty();
    });
    // The future is taken before the task is moved into the thread; sharing it lets available()
    // and known() read the one result any number of times.
    available_ = ask.get_future().share();
    // The thread's end is told on the UI thread; once we are gone, to no
    // one. A thread still asking when the program ends is left to it.
    QThread* thread = QThread::create(std::move(ask));
    // By the time finished arrives the task has stored its value, so known() already holds the
    // answer here.
    connect(thread, &QThread::finished, this, [this] { emit answered(known().value_or(false)); });
    // The thread object deletes itself once it ends; nothing else keeps its pointer.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

bool MailProgram::available()
{
    // Waits at most six seconds; a look-up still running then counts as unavailable for this call
    // only, and a later call waits again.
    return available_.wait_for(std::chrono::seconds(6)) == std::future_status::ready && available_.get();
}

std::optional<bool> MailProgram::known() const
{
    // A zero wait only polls; nullopt while the worker is still asking.
    if (available_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return std::nullopt;
    return available_.get();
}

bool MailProgram::send(const QString& attachment)
{
    // This can block the caller for up to six seconds while the look-up finishes.
    if (!available())
        return false;
    // An argument list, no shell: the path is one argument whatever it
    // holds. Some mail programs keep xdg-email running until they close, so
    // it runs on its own.
    return QProcess::startDetached(QStringLiteral("xdg-email"), {QStringLiteral("--attach"), attachment});
}

// settings_ is bound to what the model's get() returns and is read throughout for the current
// quick-save keys and counter.
SelectionActions::SelectionActions(notel::Model& settings, QString settingsPath, PreviewSink& preview, QObject* parent)
    : QObject(parent), model_(settings), settings_(settings.get()), settingsPath_(std::move(settingsPath)), preview_(&preview)
{
}

// Pending writes finish before the object goes, since their completion callbacks capture this.
SelectionActions::~SelectionActions() { waitForWrites(); }

void SelectionActions::waitForWrites() { picture::waitForNumberedSaves(); }

void SelectionActions::warn(const QString& text)
{
    ui::Message m;
    m.caption = notel::kCaption;
    m.text = text;
    m.icon = QMessageBox::Warning;
    m.beep = true;
    ui::ask(m);
}

bool SelectionActions::quickSaveFolderExists() const
{
    // The path must be a directory and writable; a path naming a file fails.
    const QFileInfo folder(settings_.imageSavePath);
    return folder.isDir() && folder.isWritable();
}

void SelectionActions::folderMissing()
{
    // The hook may be empty; the warning is shown either way.
    warn(QStringLiteral("The destination directory does not exist or is not writable."));
    if (openQuickSaveSettings)
        openQuickSaveSettings();
}

void SelectionActions::selected(const QImage& picture)
{
    // A null picture does nothing, not even a warning.
    if (picture.isNull())
        return;
    // Unknown selectType values reach default and do nothing.
    switch (settings_.selectType) {
    case notel::Preview: preview_->showPicture(picture); break;
    case notel::Save:
        // Checked before quickSave so a missing folder never reaches the overwrite question or
        // takes a number.
        if (!quickSaveFolderExists()) {
            folderMissing();
            return;
        }
        quickSave(picture);
        break;
    case notel::Clipboard:
        if (!copyToClipboard(picture))
            warn(QStringLiteral("The selection is not copied to the clipboard."));
        break;
    case notel::Print: askAndPrint(picture); break;
    case notel::Email: askAndMail(picture); break;
    default: break;
    }
}

void SelectionActions::capturedScreen(const QImage& picture)
{
    if (picture.isNull())
        return;
    // Preview takes the screen alone, with no save.
    if (settings_.selectType == notel::Preview) {
        preview_->showPicture(picture);
        return;
    }
    // Every other action, including Save and unknown values, needs the folder because the capture
    // is saved first.
    if (!quickSaveFolderExists()) {
        folderMissing();
        return;
    }
    // The whole screen is always kept; the chosen action comes on top.
    const int action = settings_.selectType;
    // QPointer lets the later callback find out whether this object was deleted meanwhile.
    QPointer<SelectionActions> self(this);
    // The follow-up runs whether or not the save succeeded; for Save itself the switch has nothing
    // to add.
    quickSave(picture, [self, action, picture](bool) {
        if (!self)
            return;
        switch (action) {
        case notel::Clipboard:
            if (!self->copyToClipboard(picture))
                self->warn(QStringLiteral("The selection is not copied to the clipboard."));
            break;
        case notel::Print: self->askAndPrint(picture); break;
        case notel::Email: self->askAndMail(picture); break;
        default: break;
        }
    });
}

void SelectionActions::quickSave(const QImage& picture, std::function<void(bool)> done)
{
    // done still hears false, so a capture's follow-up runs even after this failure.
    if (picture.isNull()) {
        warn(QStringLiteral("The selection is not saved."));
        if (done)
            done(false);
        return;
    }
    // The file takes the current counter: counter 7 and name "shot" give the folder + "shot7" +
    // the imgType's extension.
    const int number = settings_.imageCounter;
    const QString path = quickSaveName(settings_.imageSavePath, settings_.imageName, number, settings_.imgType);
    // Asked only about a file that was there before this save began: the
    // numbers of saves still being written are held, and the counter has
    // already moved past them.
    picture::WhenTaken whenTaken = picture::WhenTaken::NextNumber;
    if (QFileInfo::exists(path)) {
        if (question(QStringLiteral("A file with the same name already exists. Do you want to overwrite it?")) !=
            QMessageBox::Yes) {
            // Declining leaves the counter untouched and reports false.
            if (done)
                done(false);
            return;
        }
        // Replace lets the save take the existing name; the default NextNumber lets a taken name
        // move the picture to a later number.
        whenTaken = picture::WhenTaken::Replace;
    }
    // The sanitised name, the same one quickSaveName built the checked path from.
    const picture::NumberedRequest request{settings_.imageSavePath, notel::safeImageName(settings_.imageName), number,
                                           typeOf(settings_.imgType), whenTaken};
    QString error;
    // Returns at once with the number it holds, or nothing with error filled in, and reports the
    // finished write to the lambda later.
    const auto held = picture::saveNumbered(
        picture, request, this,
        [this, done](const picture::SaveOutcome& out) {
            if (out.ok) {
                // A name another program took meanwhile sent the picture on
                // to a later number: the counter follows it past.
                advanceCounter(out.number);
                emit saved(out.path);
            } else {
                // Nothing was written: the number goes back, unless a later
                // save has taken the next one meanwhile.
                if (settings_.imageCounter == out.number + 1)
                    storeCounter(out.number);
                notSaved(out.path, out.error);
            }
            if (done)
                done(out.ok);
        },
        &error);
    // Nothing was started, so the counter has not moved; the checked path is reported.
    if (!held) {
        notSaved(path, error);
        if (done)
            done(false);
        return;
    }
    // The counter moves as soon as the number is held, so a second quick save before this write
    // ends gets 8 rather than 7 again.
    advanceCounter(*held);
}

void SelectionActions::advanceCounter(int used)
{
    // Only forward: using 7 with the counter at 8 changes nothing; using 9 with the counter at 8
    // stores 10.
    if (used >= settings_.imageCounter)
        storeCounter(used + 1);
}

void SelectionActions::storeCounter(int counter)
{
    // The model first, then all five quick-save keys go to the settings file in one commit, the
    // counter read back from settings_.
    model_.set(&notel::MainSettings::imageCounter, counter);
    SettingsEdit(settingsPath_)
        .set(notel::b::imageSavePath, settings_.imageSavePath)
        .set(notel::b::imageCounter, settings_.imageCounter)
        .set(notel::b::imageName, settings_.imageName)
        .set(notel::b::selectType, settings_.selectType)
        .set(notel::b::imgType, settings_.imgType)
        .commit();
}

void SelectionActions::notSaved(const QString& path, const QString& why)
{
    warn(QStringLiteral("Image not saved.\n\n%1: %2").arg(path, why));
}

bool SelectionActions::copyToClipboard(const QImage& picture)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || picture.isNull())
        return false;
    // Converted to RGB32 before it is handed over; success means this program still owns the
    // clipboard right after setting it.
    clipboard->setImage(picture.convertToFormat(QImage::Format_RGB32));
    return clipboard->ownsClipboard();
}

void SelectionActions::askAndPrint(const QImage& picture)
{
    if (question(QStringLiteral("Do you want to print the selected area?")) != QMessageBox::Yes)
        return;
    // Uses the shared printer with whatever setup it holds; no print dialog is shown here.
    if (!printPicture(programPrinter(), picture))
        warn(QStringLiteral("Selected area cannot be printed. Please select a valid printing area or adjust your "
                            "printing settings."));
}

void SelectionActions::askAndMail(const QImage& picture)
{
    if (question(QStringLiteral("Do you want to send the image of the selected area via email?")) != QMessageBox::Yes)
        return;
    // The attachment is written as JPEG under a fixed name from the settings folder.
    const QString path = settingsPath(notel::kGraphicFile);
    if (!picture::writePictureFile(path, picture, picture::FileType::Jpeg)) {
        warn(QStringLiteral("Error processing attachment"));
        return;
    }
    // send's result is not checked, so no warning follows here when no mail program takes it.
    mail_.send(path);
}

} // namespace mirovex::annotate
