/*
 * Builds the folder, name, number and type widgets into a caller's grid and wires them together.
 * The preview label follows the name and number, the folder field's tooltip follows its text, and
 * "Browse" sets the folder from a directory dialog. The caller gets the widget pointers back in a
 * NameFields and places the preview itself.
 */
#include "display/capture/namefields.h"

#include "common/ui/dialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <climits>

namespace mirovex::capture {

picture::FileType NameFields::fileType() const
{
    // The indices follow the order the items are added in addNameFields; any other index,
    // including -1 for an empty box, gives Jpeg.
    switch (type->currentIndex()) {
    case 1: return picture::FileType::Png;
    case 2: return picture::FileType::Bmp;
    default: return picture::FileType::Jpeg;
    }
}

NameFields addNameFields(QGridLayout* grid, int row, QWidget* owner, const QString& browseCaption)
{
    NameFields f;
    f.folder = new QLineEdit;
    f.folder->setObjectName(QStringLiteral("folder"));
    auto* browse = new QPushButton(QStringLiteral("Browse"));
    grid->addWidget(new QLabel(QStringLiteral("Folder:")), row, 0);
    grid->addWidget(f.folder, row, 1);
    grid->addWidget(browse, row, 2);

    f.name = new QLineEdit;
    f.name->setObjectName(QStringLiteral("name"));
    grid->addWidget(new QLabel(QStringLiteral("Name:")), row + 1, 0);
    grid->addWidget(f.name, row + 1, 1, 1, 2);

    f.number = new QSpinBox;
    f.number->setObjectName(QStringLiteral("number"));
    // The upper bound matches the cap that nextCounter keeps.
    f.number->setRange(0, INT_MAX);
    grid->addWidget(new QLabel(QStringLiteral("Number:")), row + 2, 0);
    grid->addWidget(f.number, row + 2, 1, 1, 2);

    f.type = new QComboBox;
    f.type->addItems({QStringLiteral("JPG - JPG/JPEG Format"), QStringLiteral("PNG - Portable Network Graphics"),
                      QStringLiteral("BMP - Windows Bitmap")});
    grid->addWidget(f.type, row + 3, 0, 1, 3);

    f.preview = new QLabel;
    f.preview->setObjectName(QStringLiteral("preview"));

    // The preview follows every field, not only the first showing.
    auto update = [f] {
        f.preview->setText(QStringLiteral("[ ") + f.name->text() + QString::number(f.number->value()) +
                           QStringLiteral(" ]"));
    };
    QObject::connect(f.folder, &QLineEdit::textChanged, f.folder, [folder = f.folder](const QString& t) {
        folder->setToolTip(t);
    });
    // Using the preview as context ends these connections when the preview is destroyed.
    QObject::connect(f.name, &QLineEdit::textChanged, f.preview, update);
    QObject::connect(f.number, &QSpinBox::valueChanged, f.preview, update);
    // The browse lambda reads the folder's current text each time, so the dialog opens on whatever
    // folder is typed.
    QObject::connect(browse, &QPushButton::clicked, owner, [owner, folder = f.folder, browseCaption] {
        QFileDialog dialog(owner, browseCaption, folder->text());
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // A cancelled dialog, or one with no selection, leaves the folder unchanged.
        if (ui::runModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            QString chosen = dialog.selectedFiles().first();
            // The folder text always ends with '/'; for example, "/data/pics" becomes
            // "/data/pics/".
            if (!chosen.endsWith(QLatin1Char('/')))
                chosen += QLatin1Char('/');
            folder->setText(chosen);
        }
    });
    // Fills the preview before any edit; an empty name and number 0 give "[ 0 ]".
    update();
    return f;
}

} // namespace mirovex::capture
