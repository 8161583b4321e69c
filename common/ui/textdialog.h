// "Mirovex - Text": the text both programs put on a picture, with its font,
// colours, alignment, wrapping, frame and transparency. Its state is kept in
// six object-stream files of the settings folder that both programs share:
// "txt502.obj" the text box (`Memo1`), "txt503.obj" the font list (written,
// never read), "txt504.obj" the frame colour, "txt505.obj" the "Frame" box,
// "txt506.obj" the "Transparent" box, "txt507.obj" the frame width. Each is
// read on its own: a missing or damaged file leaves its control as it was.
#pragma once

#include "common/objstream/objstream.h"
#include "common/ui/adjustdialogs.h"

#include <QFont>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QFontComboBox;
class QFrame;
class QSpinBox;
class QTextEdit;

namespace mirovex::ui {

struct TextDialogState {
    // txt502.obj, the text box.
    std::vector<std::string> lines;
    std::string fontName = "Times New Roman";
    std::int32_t fontHeight = -21; // pixels, negative as the stream keeps a height
    std::uint32_t fontColour = 0;  // 0x00BBGGRR
    std::vector<std::string> fontStyle; // fsBold, fsItalic, fsUnderline, fsStrikeOut
    std::uint32_t colour = 0xFFFFFF;
    std::string alignment = "taLeftJustify"; // taCenter, taRightJustify
    bool wordWrap = true;
    // txt503.obj, the font list's text.
    std::string fontList;
    // txt504.obj … txt507.obj.
    std::uint32_t frameColour = 3629292;
    bool frame = false;
    bool transparent = false;
    std::int32_t frameWidth = 10;

    bool operator==(const TextDialogState&) const = default;
};

// The files, by their bare names.
inline constexpr const char* kTextStateFiles[] = {"txt502.obj", "txt503.obj", "txt504.obj",
                                                  "txt505.obj", "txt506.obj", "txt507.obj"};

// Reads whichever files exist in `folder` (ending in '/'), "txt503.obj"
// never; returns how many were read.
int readTextDialogState(const QString& folder, TextDialogState& state);
// Writes all six; false when any write failed (the others are written).
bool writeTextDialogState(const QString& folder, const TextDialogState& state);
// The bytes of one file (its index in kTextStateFiles), for the tests.
std::string textStateBytes(int file, const TextDialogState& state);

// The state as a font, an alignment and colours.
QFont textFont(const TextDialogState& state);
Qt::Alignment textAlignment(const TextDialogState& state);
QString textOf(const TextDialogState& state);

class TfdrawText : public FixedDialog {
    Q_OBJECT
public:
    // `folder`: the settings folder the state files are in.
    TfdrawText(QString folder, AdjustPolicy policy, QWidget* parent = nullptr);

    // The dialog's state as its controls show it.
    TextDialogState state() const;
    void setState(const TextDialogState& state);
    QTextEdit* memo() const { return memo1_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setFont(const QFont& font);
    void setColours(QRgb text, QRgb background);
    void setFrameColour(QRgb colour);
    QString folder_;
    AdjustPolicy policy_;
    QTextEdit* memo1_ = nullptr;
    QFontComboBox* fcb_ = nullptr;
    QCheckBox* wordWrap_ = nullptr;
    QCheckBox* trans_ = nullptr;
    QCheckBox* frame_ = nullptr;
    QSpinBox* spinFrame_ = nullptr;
    QFrame* frameColourPanel_ = nullptr;
    QRgb textColour_ = 0xff000000, background_ = 0xffffffff, frameColour_ = 0xff000000;
    Qt::Alignment alignment_ = Qt::AlignLeft;
};

} // namespace mirovex::ui
