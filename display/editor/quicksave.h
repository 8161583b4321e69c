// "Mirovex - Quick Save": where "QuickSave" writes the editor's picture, as
// numbered files named like the captures. Its fields are read from the
// settings when it opens and stored when it is confirmed with "OK";
// "Cancel" leaves the stored settings as they were.
#pragma once

#include "common/picture/picturefile.h"
#include "display/capture/namefields.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace mirovex::editor {

class TfSpeedSave : public QDialog {
    Q_OBJECT
public:
    explicit TfSpeedSave(QWidget* parent = nullptr);

    QLineEdit* folderEdit() const { return fields_.folder; }
    QLineEdit* baseEdit() const { return fields_.name; }
    QSpinBox* numberBox() const { return fields_.number; }
    QComboBox* typeBox() const { return fields_.type; }
    QString previewText() const;

    QString folder() const;
    QString baseName() const;
    int counter() const;
    picture::FileType fileType() const;
    // Confirmed with "OK" in this run of the program.
    bool configured() const { return configured_; }

    // After a quick save that took `used`: the counter moves past it, is
    // shown and stored at once.
    void advance(int used);
    // After a quick save of `used` that wrote nothing: the number is free
    // again, unless a later save has taken the next one meanwhile.
    void giveBack(int used);
    // The fields as stored.
    void reload();

    void accept() override;
    void reject() override;

private:
    capture::NameFields fields_;
    void setCounter(int counter);
    int counter_ = 1;
    bool configured_ = false;
};

} // namespace mirovex::editor
