#include "display/editor/quicksave.h"

#include "common/settings/settingsfile.h"
#include "common/ui/dialogs.h"
#include "display/capture/capturenaming.h"
#include "display/settings/mirovexsettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <climits>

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

    folder_ = new QLineEdit;
    folder_->setObjectName(QStringLiteral("folder"));
    auto* browse = new QPushButton(QStringLiteral("Browse"));
    grid->addWidget(new QLabel(QStringLiteral("Folder:")), 1, 0);
    grid->addWidget(folder_, 1, 1);
    grid->addWidget(browse, 1, 2);

    base_ = new QLineEdit;
    base_->setObjectName(QStringLiteral("name"));
    grid->addWidget(new QLabel(QStringLiteral("Name:")), 2, 0);
    grid->addWidget(base_, 2, 1, 1, 2);

    number_ = new QSpinBox;
    number_->setObjectName(QStringLiteral("number"));
    number_->setRange(0, INT_MAX);
    grid->addWidget(new QLabel(QStringLiteral("Number:")), 3, 0);
    grid->addWidget(number_, 3, 1, 1, 2);

    type_ = new QComboBox;
    type_->addItems({QStringLiteral("JPG - JPG/JPEG Format"), QStringLiteral("PNG - Portable Network Graphics"),
                     QStringLiteral("BMP - Windows Bitmap")});
    grid->addWidget(type_, 4, 0, 1, 3);

    preview_ = new QLabel;
    preview_->setObjectName(QStringLiteral("preview"));
    grid->addWidget(preview_, 5, 0, 1, 3);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    grid->addWidget(buttons, 6, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The preview follows every field, not only the first showing.
    connect(folder_, &QLineEdit::textChanged, this, [this](const QString& t) { folder_->setToolTip(t); });
    connect(base_, &QLineEdit::textChanged, this, &TfSpeedSave::updatePreview);
    connect(number_, &QSpinBox::valueChanged, this, &TfSpeedSave::updatePreview);
    connect(browse, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, QStringLiteral("Select folder to quick save image"), folder_->text());
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (ui::runModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            QString chosen = dialog.selectedFiles().first();
            if (!chosen.endsWith(QLatin1Char('/')))
                chosen += QLatin1Char('/');
            folder_->setText(chosen);
        }
    });
    reload();
}

void TfSpeedSave::reload()
{
    const SettingsFile file(settings::mainFilePath());
    folder_->setText(settings::qsImageSavePath(file));
    base_->setText(file.read(settings::key::imageName));
    counter_ = file.read(settings::key::qsImageCounter);
    number_->setValue(counter_);
    updatePreview();
}

QString TfSpeedSave::previewText() const { return preview_->text(); }

void TfSpeedSave::updatePreview()
{
    preview_->setText(QStringLiteral("[ ") + base_->text() + QString::number(number_->value()) + QStringLiteral(" ]"));
}

QString TfSpeedSave::folder() const { return folder_->text(); }
QString TfSpeedSave::baseName() const { return base_->text(); }
int TfSpeedSave::counter() const { return counter_; }

picture::FileType TfSpeedSave::fileType() const
{
    switch (type_->currentIndex()) {
    case 1: return picture::FileType::Png;
    case 2: return picture::FileType::Bmp;
    default: return picture::FileType::Jpeg;
    }
}

void TfSpeedSave::accept()
{
    counter_ = number_->value();
    configured_ = true;
    SettingsEdit(settings::mainFilePath())
        .set(settings::key::qsImageSavePath, folder_->text())
        .set(settings::key::imageName, base_->text())
        .set(settings::key::qsImageCounter, counter_)
        .commit();
    QDialog::accept();
}

void TfSpeedSave::reject()
{
    // What was typed and not confirmed is dropped; the type stays chosen.
    const int type = type_->currentIndex();
    reload();
    type_->setCurrentIndex(type);
    QDialog::reject();
}

void TfSpeedSave::advance(int used)
{
    counter_ = capture::nextCounter(counter_, true, used);
    number_->setValue(counter_);
    // At once: a crash never sends the next quick save back over this one.
    writeSetting(settings::mainFilePath(), settings::key::qsImageCounter, counter_);
}

} // namespace mirovex::editor
