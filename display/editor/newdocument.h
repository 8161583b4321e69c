// "Mirovex - New Document": the size, background colour and title of a new
// picture. The size fields take digits only (editing keys still work) and
// "OK" stays disabled while a side is under 10 pixels or the picture would
// be over the picture files' pixel budget.
#pragma once

#include "common/ui/adjustdialogs.h"

#include <QRgb>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mirovex::editor {

// A fresh title: four groups of four characters from 0-9 and A-Y joined by
// "-", drawn again while `taken` says a file of that name exists.
// `random(n)` gives 0 … n-1.
QString newDocumentTitle(const std::function<int(int)>& random, const std::function<bool(const QString&)>& taken);

class TfDrawNew : public ui::FixedDialog {
    Q_OBJECT
public:
    explicit TfDrawNew(QWidget* parent = nullptr);

    // The proposed size, shown when the dialog opens.
    void propose(QSize size);
    QSize documentSize() const;
    QRgb background() const;
    QString title() const;

    QLineEdit* widthField() const { return inputW_; }
    QLineEdit* heightField() const { return inputH_; }
    QPushButton* okButton() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void check();
    QLineEdit* inputW_ = nullptr;
    QLineEdit* inputH_ = nullptr;
    QComboBox* colorBox1_ = nullptr;
    QLineEdit* untitled_ = nullptr;
    QLabel* range_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace mirovex::editor
