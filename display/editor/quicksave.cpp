/*
 * A dialog that mirrors three values from the main settings file: the quick-save folder, the base
 * name and the counter. reload fills the fields from the file. accept writes them back and marks
 * the dialog configured, while reject reloads to drop what was typed. advance and giveBack move
 * the counter after each save and store it at once through setCounter, whether or not the dialog
 * is confirmed.
 */
#include "display/editor/quicksave.h"

#include "common/settings/settingsfile.h"
#include "common/ui/dialogs.h"
#include "display/capture/capturenaming.h"
#include "display/capture/namefields.h"
#include "display/settings/mirovexsettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>


namespace mirovex::editor {

TfSpeedSave::TfSpeedSave(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfSpeedSave"));
    setWindowTitle(QStringLiteral("Mirovex - Quick Save"));
    auto* grid = new QGridLayout(this);
    auto* heading = new QLabel(QStringLiteral("Quick Save Options"));
    QFont big = heading->font();
    big.setBold(true);
    heading->setFont(big);
    grid->addWidget(heading, 0, 0, 1, 3);

    // The preview and buttons go in rows 5 and 6, after the helper's rows, which start at row 1.
    fields_ = capture::addNameFields(grid, 1, this, QStringLiteral("Select folder to quick save image"));
    grid->addWidget(fields_.preview, 5, 0, 1, 3);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    grid->addWidget(buttons, 6, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Loading here means counter() and the other getters give the stored values before the dialog
    // is ever shown.
    reload();
}

void TfSpeedSave::reload()
{
    const SettingsFile file(settings::mainFilePath());
    fields_.folder->setText(settings::qsImageSavePath(file));
    fields_.name->setText(file.read(settings::key::imageName));
    counter_ = file.read(settings::key::qsImageCounter);
    fields_.number->setValue(counter_);
}

QString TfSpeedSave::previewText() const { return fields_.preview->text(); }

QString TfSpeedSave::folder() const { return fields_.folder->text(); }
QString TfSpeedSave::baseName() const { return fields_.name->text(); }
int TfSpeedSave::counter() const { return counter_; }

picture::FileType TfSpeedSave::fileType() const { return fields_.fileType(); }

void TfSpeedSave::accept()
{
    // The spin box's number is taken only on "OK"; until then counter_ keeps the stored value.
    counter_ = fields_.number->value();
    configured_ = true;
    SettingsEdit(settings::mainFilePath())
        .set(settings::key::qsImageSavePath, fields_.folder->text())
        .set(settings::key::imageName, fields_.name->text())
        .set(settings::key::qsImageCounter, counter_)
        .commit();
    QDialog::accept();
}

void TfSpeedSave::reject()
{
    // What was typed and not confirmed is dropped; the type stays chosen.
    const int type = fields_.type->currentIndex();
    reload();
    fields_.type->setCurrentIndex(type);
    QDialog::reject();
}

// The next number is worked out from counter_, not from what the spin box shows.
void TfSpeedSave::advance(int used) { setCounter(capture::nextCounter(counter_, true, used)); }

void TfSpeedSave::giveBack(int used)
{
    // With used 7 and the counter at 8, the counter goes back to 7; if another save has already
    // moved it to 9, it stays at 9.
    if (counter_ == used + 1)
        setCounter(used);
}

void TfSpeedSave::setCounter(int counter)
{
    counter_ = counter;
    // The spin box is updated too, so an open dialog shows the number that will be used next.
    fields_.number->setValue(counter_);
    // At once: a crash never sends the next quick save back over this one.
    writeSetting(settings::mainFilePath(), settings::key::qsImageCounter, counter_);
}

} // namespace mirovex::editor
