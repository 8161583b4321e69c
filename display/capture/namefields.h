// The fields both save windows name the next picture file with: a folder
// with its "Browse" button, a name, a number, the file type, and the name
// as it will be written.
#pragma once

#include "common/picture/picturefile.h"

#include <QString>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace mirovex::capture {

struct NameFields {
    QLineEdit* folder = nullptr;
    QLineEdit* name = nullptr;
    QSpinBox* number = nullptr;
    QComboBox* type = nullptr;
    // "[ name + number ]", kept up to date; the caller places it.
    QLabel* preview = nullptr;

    picture::FileType fileType() const;
};

// Lays the folder, name, number and type rows into the three columns of
// `grid` from `row` on; "Browse" asks for a folder under `browseCaption`.
NameFields addNameFields(QGridLayout* grid, int row, QWidget* owner, const QString& browseCaption);

} // namespace mirovex::capture
