#include "common/ui/textdialog.h"

#include "common/settings/objectfile.h"
#include "common/settings/settingsfile.h"
#include "common/ui/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace mirovex::ui {

namespace {

using objstream::Schema;
using State = TextDialogState;

const Schema<State>& memoSchema()
{
    static const auto s = Schema<State>("TMemo")
                              .strings("Lines.Strings", &State::lines)
                              .string("Font.Name", &State::fontName)
                              .integer("Font.Height", &State::fontHeight)
                              .colour("Font.Color", &State::fontColour)
                              .set("Font.Style", &State::fontStyle)
                              .colour("Color", &State::colour)
                              .identifier("Alignment", &State::alignment)
                              .boolean("WordWrap", &State::wordWrap);
    return s;
}
const Schema<State>& fontListSchema()
{
    static const auto s = Schema<State>("TComboBox").string("Text", &State::fontList);
    return s;
}
const Schema<State>& frameColourSchema()
{
    static const auto s = Schema<State>("TPanel").colour("Color", &State::frameColour);
    return s;
}
const Schema<State>& frameSchema()
{
    static const auto s = Schema<State>("TCheckBox").boolean("Checked", &State::frame);
    return s;
}
const Schema<State>& transparentSchema()
{
    static const auto s = Schema<State>("TCheckBox").boolean("Checked", &State::transparent);
    return s;
}
const Schema<State>& frameWidthSchema()
{
    static const auto s = Schema<State>("TSpinEdit").integer("Value", &State::frameWidth);
    return s;
}

struct StateFile {
    const Schema<State>& (*schema)();
    const char* objectName;
    bool read;
};
const StateFile kFiles[] = {
    {memoSchema, "Memo1", true},           {fontListSchema, "fcb", false},
    {frameColourSchema, "PanelFrameColor", true}, {frameSchema, "cbFrame", true},
    {transparentSchema, "CBTrans", true},  {frameWidthSchema, "SpinFrame", true},
};

QRgb rgbOf(std::uint32_t value) { return colourFromValue(value & 0xFFFFFF).rgb(); }
std::uint32_t valueOf(QRgb rgb) { return colourValue(QColor::fromRgb(rgb)); }

QToolButton* tool(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

} // namespace

std::string textStateBytes(int file, const TextDialogState& state)
{
    const StateFile& f = kFiles[file];
    return f.schema().write(state, f.objectName).value_or(std::string());
}

int readTextDialogState(const QString& folder, TextDialogState& state)
{
    int read = 0;
    for (int i = 0; i < 6; ++i) {
        if (!kFiles[i].read)
            continue;
        // Read into a copy: a file of another control's class, or one that
        // does not parse, changes nothing.
        TextDialogState next = state;
        if (readObjectFile(folder + QLatin1String(kTextStateFiles[i]), kFiles[i].schema(), next)) {
            state = next;
            ++read;
        }
    }
    state.frameWidth = std::clamp(state.frameWidth, 2, 100);
    return read;
}

bool writeTextDialogState(const QString& folder, const TextDialogState& state)
{
    bool ok = true;
    for (int i = 0; i < 6; ++i)
        ok = writeObjectFile(folder + QLatin1String(kTextStateFiles[i]), kFiles[i].schema(), state, kFiles[i].objectName) &&
             ok;
    return ok;
}

QFont textFont(const TextDialogState& state)
{
    QFont f(QString::fromStdString(state.fontName));
    f.setStyleHint(QFont::Serif);
    f.setPixelSize(std::clamp(std::abs(state.fontHeight), 1, 1000));
    const auto has = [&](const char* n) {
        return std::any_of(state.fontStyle.begin(), state.fontStyle.end(),
                           [n](const std::string& s) { return objstream::sameName(s, n); });
    };
    f.setBold(has("fsBold"));
    f.setItalic(has("fsItalic"));
    f.setUnderline(has("fsUnderline"));
    f.setStrikeOut(has("fsStrikeOut"));
    return f;
}

Qt::Alignment textAlignment(const TextDialogState& state)
{
    if (objstream::sameName(state.alignment, "taCenter"))
        return Qt::AlignHCenter;
    if (objstream::sameName(state.alignment, "taRightJustify"))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

QString textOf(const TextDialogState& state)
{
    QStringList lines;
    for (const std::string& l : state.lines)
        lines << QString::fromStdString(l);
    return lines.join(QLatin1Char('\n'));
}

TfdrawText::TfdrawText(QString folder, AdjustPolicy policy, QWidget* parent)
    : FixedDialog(parent), folder_(std::move(folder)), policy_(std::move(policy))
{
    setObjectName(QStringLiteral("fdrawText"));
    setWindowTitle(QStringLiteral("Mirovex - Text"));
    auto* root = new QVBoxLayout(this);

    auto* bar = new QHBoxLayout;
    auto* paste = tool(this, "sbPaste", QStringLiteral("Paste"), QStringLiteral("Paste"));
    auto* copy = tool(this, "sbCopy", QStringLiteral("Copy"), QStringLiteral("Copy"));
    auto* undo = tool(this, "sbUndo", QStringLiteral("Undo"), QStringLiteral("Undo"));
    auto* clear = tool(this, "sbClear", QStringLiteral("Clear"), QStringLiteral("Clear"));
    auto* font = tool(this, "sbFont", QStringLiteral("Font"), QStringLiteral("Font"));
    auto* bigger = tool(this, "sbPlus", QStringLiteral("A+"), QStringLiteral("Font size + 2"));
    auto* smaller = tool(this, "sbMinus", QStringLiteral("A-"), QStringLiteral("Font size - 2"));
    auto* fontColour = tool(this, "sbFontColor", QStringLiteral("Color"), QStringLiteral("Font color"));
    auto* backColour = tool(this, "sbBackColor", QStringLiteral("Back"), QStringLiteral("Background color"));
    auto* left = tool(this, "sbLeft", QStringLiteral("Left"), QStringLiteral("Align left"));
    auto* centre = tool(this, "sbCenter", QStringLiteral("Center"), QStringLiteral("Center"));
    auto* right = tool(this, "sbRight", QStringLiteral("Right"), QStringLiteral("Align right"));
    for (QToolButton* b : {paste, copy, undo, clear, font, bigger, smaller, fontColour, backColour, left, centre, right})
        bar->addWidget(b);
    bar->addStretch();
    root->addLayout(bar);

    auto* fonts = new QHBoxLayout;
    fcb_ = new QFontComboBox(this);
    fcb_->setObjectName(QStringLiteral("fcb"));
    wordWrap_ = new QCheckBox(QStringLiteral("Word Wrap"), this);
    wordWrap_->setObjectName(QStringLiteral("cbWordWrap"));
    fonts->addWidget(fcb_, 1);
    fonts->addWidget(wordWrap_);
    root->addLayout(fonts);

    auto* caption = new QLabel(QStringLiteral("    Enter Text Here    "), this);
    root->addWidget(caption);
    memo1_ = new QTextEdit(this);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    memo1_->setAcceptRichText(false);
    memo1_->setFixedSize(520, 200);
    root->addWidget(memo1_);

    auto* options = new QGridLayout;
    trans_ = new QCheckBox(QStringLiteral("Transparent"), this);
    trans_->setObjectName(QStringLiteral("CBTrans"));
    frame_ = new QCheckBox(QStringLiteral("Frame"), this);
    frame_->setObjectName(QStringLiteral("cbFrame"));
    spinFrame_ = new QSpinBox(this);
    spinFrame_->setObjectName(QStringLiteral("SpinFrame"));
    spinFrame_->setRange(2, 100);
    spinFrame_->setValue(10);
    auto* frameColour = new QPushButton(QStringLiteral("Frame Color"), this);
    frameColour->setObjectName(QStringLiteral("xiFrameColor"));
    frameColour->setAutoDefault(false);
    frameColourPanel_ = new QFrame(this);
    frameColourPanel_->setObjectName(QStringLiteral("PanelFrameColor"));
    frameColourPanel_->setFixedSize(40, 22);
    frameColourPanel_->setFrameShape(QFrame::Box);
    frameColourPanel_->setAutoFillBackground(true);
    options->addWidget(trans_, 0, 0);
    options->addWidget(frame_, 0, 1);
    options->addWidget(new QLabel(QStringLiteral("Frame Width"), this), 0, 2);
    options->addWidget(spinFrame_, 0, 3);
    options->addWidget(frameColour, 0, 4);
    options->addWidget(frameColourPanel_, 0, 5);
    root->addLayout(options);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("bbOK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("bbCancel"));
    cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);

    connect(paste, &QToolButton::clicked, memo1_, &QTextEdit::paste);
    connect(copy, &QToolButton::clicked, memo1_, [this] {
        if (memo1_->textCursor().hasSelection())
            memo1_->copy();
        else
            QApplication::clipboard()->setText(memo1_->toPlainText());
    });
    connect(undo, &QToolButton::clicked, memo1_, &QTextEdit::undo);
    connect(clear, &QToolButton::clicked, memo1_, &QTextEdit::clear);
    connect(font, &QToolButton::clicked, this, [this] {
        QFontDialog dialog(memo1_->font(), this);
        dialog.setOption(QFontDialog::DontUseNativeDialog);
        if (runModal(dialog) == QDialog::Accepted) {
            QFont f = dialog.selectedFont();
            // The box keeps its height in pixels, as the files do.
            if (f.pixelSize() <= 0)
                f.setPixelSize(std::max(1, QFontInfo(f).pixelSize()));
            setFont(f);
        }
    });
    const auto resize = [this](int by) {
        QFont f = memo1_->font();
        f.setPixelSize(std::clamp(QFontInfo(f).pixelSize() + by, 2, 500));
        setFont(f);
    };
    connect(bigger, &QToolButton::clicked, this, [resize] { resize(2); });
    connect(smaller, &QToolButton::clicked, this, [resize] { resize(-2); });
    connect(fontColour, &QToolButton::clicked, this, [this] {
        if (const auto c = chooseColour(policy_, this, QColor::fromRgb(textColour_)))
            setColours(c->rgb(), background_);
    });
    connect(backColour, &QToolButton::clicked, this, [this] {
        if (const auto c = chooseColour(policy_, this, QColor::fromRgb(background_)))
            setColours(textColour_, c->rgb());
    });
    const auto align = [this](Qt::Alignment a) {
        alignment_ = a;
        memo1_->selectAll();
        memo1_->setAlignment(a);
        QTextCursor c = memo1_->textCursor();
        c.clearSelection();
        memo1_->setTextCursor(c);
    };
    connect(left, &QToolButton::clicked, this, [align] { align(Qt::AlignLeft); });
    connect(centre, &QToolButton::clicked, this, [align] { align(Qt::AlignHCenter); });
    connect(right, &QToolButton::clicked, this, [align] { align(Qt::AlignRight); });
    connect(fcb_, &QFontComboBox::currentFontChanged, this, [this](const QFont& chosen) {
        QFont f = memo1_->font();
        f.setFamily(chosen.family());
        setFont(f);
    });
    connect(wordWrap_, &QCheckBox::toggled, this,
            [this](bool on) { memo1_->setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap); });
    connect(frameColour, &QPushButton::clicked, this, [this] {
        if (const auto c = chooseColour(policy_, this, QColor::fromRgb(frameColour_)))
            setFrameColour(c->rgb());
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        writeTextDialogState(folder_, state());
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The form's defaults first, then whatever the files give.
    TextDialogState start;
    readTextDialogState(folder_, start);
    setState(start);
    fixSize();
}

void TfdrawText::setFont(const QFont& font)
{
    memo1_->setFont(font);
    // The text keeps no formats of its own: the whole box is one font.
    QTextCursor c(memo1_->document());
    c.select(QTextCursor::Document);
    QTextCharFormat fmt;
    fmt.setFont(font);
    c.mergeCharFormat(fmt);
    memo1_->setCurrentFont(font);
}

void TfdrawText::setColours(QRgb text, QRgb background)
{
    textColour_ = text | 0xff000000u;
    background_ = background | 0xff000000u;
    memo1_->setStyleSheet(QStringLiteral("QTextEdit { color: %1; background: %2; }")
                              .arg(QColor::fromRgb(textColour_).name(), QColor::fromRgb(background_).name()));
}

void TfdrawText::setFrameColour(QRgb colour)
{
    frameColour_ = colour | 0xff000000u;
    paintPanel(frameColourPanel_, frameColour_);
}

void TfdrawText::setState(const TextDialogState& s)
{
    memo1_->setPlainText(textOf(s));
    setFont(textFont(s));
    setColours(rgbOf(s.fontColour), rgbOf(s.colour));
    alignment_ = textAlignment(s);
    memo1_->selectAll();
    memo1_->setAlignment(alignment_);
    memo1_->moveCursor(QTextCursor::End);
    wordWrap_->setChecked(s.wordWrap);
    memo1_->setLineWrapMode(s.wordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    trans_->setChecked(s.transparent);
    frame_->setChecked(s.frame);
    spinFrame_->setValue(std::clamp(s.frameWidth, 2, 100));
    setFrameColour(rgbOf(s.frameColour));
}

TextDialogState TfdrawText::state() const
{
    TextDialogState s;
    s.lines.clear();
    const QString text = memo1_->toPlainText();
    if (!text.isEmpty())
        for (const QString& line : text.split(QLatin1Char('\n')))
            s.lines.push_back(line.toStdString());
    const QFont f = memo1_->font();
    s.fontName = f.family().toStdString();
    s.fontHeight = -std::max(1, f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize());
    s.fontColour = valueOf(textColour_);
    s.fontStyle.clear();
    if (f.bold())
        s.fontStyle.emplace_back("fsBold");
    if (f.italic())
        s.fontStyle.emplace_back("fsItalic");
    if (f.underline())
        s.fontStyle.emplace_back("fsUnderline");
    if (f.strikeOut())
        s.fontStyle.emplace_back("fsStrikeOut");
    s.colour = valueOf(background_);
    s.alignment = alignment_ & Qt::AlignHCenter ? "taCenter" : alignment_ & Qt::AlignRight ? "taRightJustify" : "taLeftJustify";
    s.wordWrap = wordWrap_->isChecked();
    s.fontList = fcb_->currentText().toStdString();
    s.frameColour = valueOf(frameColour_);
    s.frame = frame_->isChecked();
    s.transparent = trans_->isChecked();
    s.frameWidth = spinFrame_->value();
    return s;
}

void TfdrawText::showEvent(QShowEvent* event)
{
    // The font list shows the box's font as the font system resolved it.
    const QSignalBlocker block(fcb_);
    fcb_->setCurrentFont(QFont(QFontInfo(memo1_->font()).family()));
    FixedDialog::showEvent(event);
}

} // namespace mirovex::ui
