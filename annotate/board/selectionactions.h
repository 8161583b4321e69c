// What becomes of a selected area or a captured screen: the preview, a
// quick save under the next numbered name, the clipboard, the program's
// printer, or a mail with the picture attached, as "SelectType" says.
#pragma once

#include "annotate/settings/notelsettings.h"
#include "annotate/settings/settingsmodel.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>

class QPrinter;

namespace mirovex::annotate {

class PreviewSink;

// Keeps the pictures handed to the preview until the preview window takes
// them.
class PreviewStandIn;

// The program's one printer: the system's default until "Printer Setup"
// chooses another.
QPrinter& programPrinter();

// Prints `picture` on one page of `printer`, scaled to fit and centred;
// false when the printer cannot take it.
bool printPicture(QPrinter& printer, const QImage& picture);

// Whether a mail program takes mailto links and xdg-email is there to hand
// it a file; asked once, on a thread of its own, as it is made: xdg-mime can
// take seconds, and nothing on the UI thread waits for it.
class MailProgram : public QObject {
    Q_OBJECT
public:
    MailProgram();
    // Waits for the answer (at most a few seconds).
    bool available();
    // The answer when it is in, without waiting.
    std::optional<bool> known() const;
    // xdg-email with the file attached, started on its own (no shell); false
    // when no mail program is there or it did not start.
    bool send(const QString& attachment);

signals:
    // The answer is in (on the UI thread).
    void answered(bool available);

private:
    std::shared_future<bool> available_;
};

class SelectionActions : public QObject {
    Q_OBJECT
public:
    // `settings`: the program's settings (quick-save keys, "SelectType"),
    // written back to `settingsPath` after a save.
    SelectionActions(notel::Model& settings, QString settingsPath, PreviewSink& preview, QObject* parent = nullptr);
    ~SelectionActions() override;

    // The preview window takes the pictures from the stand-in once it exists.
    void setPreview(PreviewSink& preview) { preview_ = &preview; }

    // The settings window on its quick-save page.
    std::function<void()> openQuickSaveSettings;

    // A selection's cropped picture.
    void selected(const QImage& picture);
    // The whole display, captured.
    void capturedScreen(const QImage& picture);

    // The steps on their own.
    // Quick save: the question when the counter's file exists, then the
    // number held and the counter and the keys stored at once, the picture
    // written off this thread and named only when whole; `done` (may be
    // empty) hears whether a file was written.
    void quickSave(const QImage& picture, std::function<void(bool)> done = {});
    bool copyToClipboard(const QImage& picture);
    void askAndPrint(const QImage& picture);
    void askAndMail(const QImage& picture);
    bool quickSaveFolderExists() const;
    // Waits for writes still running (tests, closing).
    void waitForWrites();

    const notel::MainSettings& settings() const { return settings_; }
    MailProgram& mail() { return mail_; }

signals:
    void saved(const QString& path);

private:
    void folderMissing();
    void warn(const QString& text);
    void advanceCounter(int used);
    void storeCounter(int counter);
    void notSaved(const QString& path, const QString& why);

    notel::Model& model_;
    const notel::MainSettings& settings_;
    QString settingsPath_;
    PreviewSink* preview_;
    MailProgram mail_;
};

} // namespace mirovex::annotate
