// Numbered pictures: "<folder>/<base><number><ext>", the one way both
// programs save a capture or a quick save. The number is held from the moment
// the save starts, so a second save started before the first is written gets
// the next number; the picture is encoded and written off the UI thread and
// takes its name only when it is whole. Nothing a presenter saved before is
// replaced unless they agreed to it, and a failed save leaves no file.
#pragma once

#include "common/picture/picturefile.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace mirovex::picture {

// "<folder>/<base><number><ext>": the folder always ends in a separator
// first, so a folder typed without one never runs into the base name.
QString numberedName(const QString& folder, const QString& base, int number, const QString& ext);

// Whether `folder` exists and files can be made in it.
bool writableFolder(const QString& folder);

enum class WhenTaken {
    // Another file has the name: take the next free number (captures).
    NextNumber,
    // The presenter agreed to replace the file of this exact number.
    Replace,
};

struct SaveOutcome {
    bool ok = false;
    int number = 0; // the number the picture was published under
    QString path;
    QString error; // why it failed, when it did
};

struct NumberedRequest {
    QString folder;
    QString base;
    int from = 1;
    FileType type = FileType::Jpeg;
    WhenTaken whenTaken = WhenTaken::NextNumber;
};

// Starts saving `picture`. On this thread it holds a number: `from` itself
// for Replace, else the first number from `from` on whose name no file has
// and no save of this process under way holds. The encoding and writing run
// on a worker; a name another program took meanwhile moves the picture on to
// the next free number. `done` runs on `context`'s thread (not at all when
// `context` is gone by then; `context` lives on the UI thread). Returns the number held, or nothing with
// `error` set when no number can be held (a base name with "/", no free
// number left); nothing is written then.
std::optional<int> saveNumbered(const QImage& picture, const NumberedRequest& request, QObject* context,
                                std::function<void(const SaveOutcome&)> done, QString* error = nullptr);

// Waits until every numbered save started in this process has finished
// writing (their `done` calls may still be queued). For the program's exit,
// which must not cut a save short, and for tests.
void waitForNumberedSaves();

} // namespace mirovex::picture
