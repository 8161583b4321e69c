/*
 * Handles a new picture: a random title and a dialog that asks for size, background and title.
 * newDocumentTitle builds 16 random characters in groups of four, trying again while the `taken`
 * test says the name is in use. TfDrawNew keeps the width and height fields to digits only and
 * re-runs check on every text change, so OK is enabled only while the size is allowed. Each time
 * it is shown it proposes a fresh title that does not clash with a file in the current directory.
 * After accept, the caller reads documentSize, background and title.
 */
#include "display/editor/newdocument.h"

#include "common/effects/adjustments.h"
#include "common/picture/decode.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <random>

namespace mirovex::editor {

QString newDocumentTitle(const std::function<int(int)>& random, const std::function<bool(const QString&)>& taken)
{
    // 35 characters, so kCount below is 35 and draws fall in 0..34.
    static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXY";
    constexpr int kCount = int(sizeof kChars) - 1;
    QString title;
    // A name taken a thousand times over is as good as any: the save
    // dialog still asks before it replaces a file.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        title.clear();
        for (int i = 0; i < 16; ++i) {
            // A dash before positions 4, 8 and 12 gives a 19-character title such as "AB12-…" made
            // of four groups.
            if (i > 0 && i % 4 == 0)
                title += QLatin1Char('-');
            // The clamp keeps a draw that is out of range from indexing past the table.
            title += QLatin1Char(kChars[std::clamp(random(kCount), 0, kCount - 1)]);
        }
        // Without a `taken` test the first title is used; after 1000 clashes the last one drawn is
        // returned.
        if (!taken || !taken(title))
            break;
    }
    return title;
}

TfDrawNew::TfDrawNew(QWidget* parent) : ui::FixedDialog(parent)
{
    setObjectName(QStringLiteral("fDrawNew"));
    setWindowTitle(QStringLiteral("Mirovex - New Document"));
    setSnapBack(false);
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    inputW_ = new QLineEdit(this);
    inputW_->setObjectName(QStringLiteral("InputW"));
    inputH_ = new QLineEdit(this);
    inputH_->setObjectName(QStringLiteral("inputH"));
    for (QLineEdit* e : {inputW_, inputH_}) {
        // Nine digits are at most 999999999, which still fits an int for documentSize's toInt.
        e->setMaxLength(9);
        // Characters other than digits are dropped as they come, typed or
        // pasted; Backspace, Delete and the arrows edit as usual.
        connect(e, &QLineEdit::textEdited, this, [this, e](const QString& text) {
            const QString digits = effects::digitsOnly(text);
            if (digits != text) {
                // The cursor keeps its place among the digits: in "12a3" with the cursor after "a"
                // (position 3), the digits before it are "12", so it moves to 2.
                const int cursor = int(effects::digitsOnly(text.left(e->cursorPosition())).size());
                e->setText(digits);
                e->setCursorPosition(cursor);
            }
        });
        // textChanged also fires for setText, so a size given by propose is checked too.
        connect(e, &QLineEdit::textChanged, this, &TfDrawNew::check);
    }
    colorBox1_ = new QComboBox(this);
    colorBox1_->setObjectName(QStringLiteral("ColorBox1"));
    const struct {
        const char* name;
        QRgb colour;
    } colours[] = {
        {"White", 0xffffffff}, {"Black", 0xff000000},  {"Maroon", 0xff800000}, {"Green", 0xff008000},
        {"Olive", 0xff808000}, {"Navy", 0xff000080},   {"Purple", 0xff800080}, {"Teal", 0xff008080},
        {"Gray", 0xff808080},  {"Silver", 0xffc0c0c0}, {"Red", 0xffff0000},    {"Lime", 0xff00ff00},
        {"Yellow", 0xffffff00}, {"Blue", 0xff0000ff},  {"Fuchsia", 0xffff00ff}, {"Aqua", 0xff00ffff},
    };
    for (const auto& c : colours) {
        QPixmap swatch(16, 12);
        swatch.fill(QColor::fromRgb(c.colour));
        // The colour is stored as the item's uint data, which background() reads back for the
        // current item.
        colorBox1_->addItem(QIcon(swatch), QLatin1String(c.name), QVariant::fromValue(uint(c.colour)));
    }
    untitled_ = new QLineEdit(this);
    untitled_->setObjectName(QStringLiteral("Untitled"));
    form->addRow(QStringLiteral("Width Pixels"), inputW_);
    form->addRow(QStringLiteral("Height Pixels"), inputH_);
    form->addRow(QStringLiteral("Background Color"), colorBox1_);
    form->addRow(QStringLiteral("Title"), untitled_);
    root->addLayout(form);
    range_ = new QLabel(this);
    range_->setObjectName(QStringLiteral("lRange"));
    range_->setText(QStringLiteral("Each side %1 to %2 pixels, at most %3 pixels in all")
                        .arg(effects::kMinDocumentSide)
                        .arg(effects::kMaxDocumentSide)
                        .arg(picture::kMaxPixels));
    root->addWidget(range_);
    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("bbOK"));
    ok_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("bbCancel"));
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // 640×480 is the size shown until a caller proposes another.
    propose({640, 480});
    fixSize();
}

void TfDrawNew::propose(QSize size)
{
    // Sides below the minimum are raised to it; larger sides are kept as they are, and check then
    // decides whether OK is enabled.
    inputW_->setText(QString::number(std::max(size.width(), effects::kMinDocumentSide)));
    inputH_->setText(QString::number(std::max(size.height(), effects::kMinDocumentSide)));
    check();
}

// Empty fields read as 0.
QSize TfDrawNew::documentSize() const { return {inputW_->text().toInt(), inputH_->text().toInt()}; }

QRgb TfDrawNew::background() const { return QRgb(colorBox1_->currentData().toUInt()); }

QString TfDrawNew::title() const { return untitled_->text(); }

void TfDrawNew::check()
{
    // Parsed as long long, so nine-digit sides can be multiplied without int overflow.
    const bool ok = effects::documentSizeAllowed(inputW_->text().toLongLong(), inputH_->text().toLongLong(), picture::kMaxPixels);
    ok_->setEnabled(ok);
    // The range is always named; red while the size is outside it.
    range_->setStyleSheet(ok ? QString() : QStringLiteral("color: #c00000;"));
}

void TfDrawNew::showEvent(QShowEvent* event)
{
    // One generator for the whole program, seeded once and shared by every dialog.
    static std::mt19937 generator{std::random_device{}()};
    const QDir here = QDir::current();
    // Draws are uniform over 0..n-1, and a name counts as taken when a file of that name exists in
    // the current directory.
    untitled_->setText(newDocumentTitle([](int n) { return std::uniform_int_distribution<int>(0, n - 1)(generator); },
                                        [&here](const QString& name) { return QFileInfo::exists(here.filePath(name)); }));
    check();
    ui::FixedDialog::showEvent(event);
}

} // namespace mirovex::editor
