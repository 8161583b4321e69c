/*
 * Builds the stamp chooser TfTisk and the two small dialogs that set where a number or letter
 * sequence starts. Each change of symbol, colour or size runs regenerate, which remakes the
 * 135-pixel source, and then rebuild, which rescales the preview and redraws the recent swatches.
 * The current stamp and background colours are slot 0 of recent lists held in the caller's
 * MainSettings, so choosing a colour means pushing it to the front. choose() runs the window
 * modally and, on OK, keeps the picture for the board. advance and restartSequence move a sequence
 * on between placements, and save writes colours, size and position.
 */
#include "annotate/stamps/stampswindow.h"

#include "annotate/board/strokes.h"
#include "common/settings/settingsfile.h"
#include "common/ui/dialogs.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirovex::annotate {

namespace {
// The symbols' buttons by the names the window gives them; cs13 and cs14
// are the number and the letter.
const char* const kSymbolButtons[kSymbolCount] = {"cs1", "cs2", "cs3", "cs4", "cs7", "cs9", "cs11", "cs12", "cs15", "cs18"};
// Button indices after the ten symbols: 10 is the number and 11 the letter.
constexpr int kNumberButton = kSymbolCount;
constexpr int kLetterButton = kSymbolCount + 1;

QIcon swatch(QRgb colour)
{
    QPixmap pm(16, 16);
    pm.fill(QColor::fromRgb(colour));
    return QIcon(pm);
}

// Lays out the label, the edit and Reset/OK/Cancel; Reset only puts `reset` into the edit and
// leaves the dialog open.
QDialog* sequenceDialog(QDialog* d, const QString& caption, const QString& label, QLineEdit* edit, const QString& reset)
{
    d->setWindowTitle(caption);
    auto* box = new QVBoxLayout(d);
    box->addWidget(new QLabel(label, d));
    box->addWidget(edit);
    auto* row = new QHBoxLayout;
    auto* resetButton = new QPushButton(QStringLiteral("Reset"), d);
    auto* ok = new QPushButton(QStringLiteral("OK"), d);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), d);
    ok->setDefault(true);
    row->addWidget(resetButton);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    box->addLayout(row);
    QObject::connect(resetButton, &QPushButton::clicked, edit, [edit, reset] { edit->setText(reset); });
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return d;
}
} // namespace

TNumberDialog::TNumberDialog(QWidget* parent) : QDialog(parent), edit_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("TNumberDialog"));
    edit_->setMaxLength(kMaxNumberDigits);
    // Empty text is allowed, and value() then reads it as 1; six digits stay within int.
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), edit_));
    sequenceDialog(this, QStringLiteral("Mirovex - Vidizizu - Number sequence"), QStringLiteral("Starting Number"), edit_,
                   QStringLiteral("1"));
}

void TNumberDialog::setValue(int n) { edit_->setText(QString::number(n)); }

int TNumberDialog::value() const
{
    bool ok = false;
    const int n = edit_->text().toInt(&ok);
    return ok ? n : 1;
}

TLetterDialog::TLetterDialog(QWidget* parent) : QDialog(parent), edit_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("TLetterDialog"));
    edit_->setMaxLength(1);
    // One ASCII letter or nothing; value() turns nothing into "A".
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z]?")), edit_));
    edit_->setText(QStringLiteral("A"));
    sequenceDialog(this, QStringLiteral("Mirovex - Vidizizu - Letter sequence"), QStringLiteral("Starting Letterr"),
                   edit_, QStringLiteral("A"));
}

// The code is normalised first, so setValue('Z') shows "a".
void TLetterDialog::setValue(int code) { edit_->setText(QString(QChar(normaliseLetter(code)))); }

// The code is not normalised here; callers do it, so a typed "z" becomes "A".
int TLetterDialog::value() const { return edit_->text().isEmpty() ? int('A') : edit_->text().at(0).unicode(); }

TfTisk::TfTisk(notel::MainSettings& settings, QString pathB)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint), settings_(settings), pathB_(std::move(pathB))
{
    setObjectName(QStringLiteral("TfTisk"));
    setWindowTitle(QStringLiteral("Mirovex - Vidizizu- Stamps"));
    number_ = new TNumberDialog(this);
    letterDialog_ = new TLetterDialog(this);

    auto* box = new QVBoxLayout(this);
    auto* symbols = new QGridLayout;
    // Twelve buttons, six to a row: symbol 7 sits at row 1, column 1, the number at (1, 4) and the
    // letter at (1, 5).
    for (int i = 0; i < kSymbolCount + 2; ++i) {
        auto* b = new QToolButton(this);
        b->setFixedSize(41, 41);
        b->setIconSize(QSize(33, 33));
        if (i < kSymbolCount) {
            b->setObjectName(QString::fromLatin1(kSymbolButtons[i]));
            b->setIcon(QIcon(QPixmap::fromImage(symbolSource(i))));
        } else {
            b->setObjectName(i == kNumberButton ? QStringLiteral("cs13") : QStringLiteral("cs14"));
            b->setIcon(QIcon(QPixmap::fromImage(textSource(i == kNumberButton ? QStringLiteral("1") : QStringLiteral("A"),
                                                           0xFFFFFF))));
        }
        symbols->addWidget(b, i / 6, i % 6);
        connect(b, &QToolButton::clicked, this, [this, i] { chooseSymbol(i); });
    }
    box->addLayout(symbols);

    // Each row is a picker button and five recent swatches named prefix plus first…first+4 (R1…R5,
    // r11…r15); `back` picks the background list instead of the stamp list.
    auto colourRow = [&](const QString& text, QToolButton** recent, const char* prefix, int first, bool back) {
        auto* row = new QHBoxLayout;
        auto* select = new QPushButton(text, this);
        row->addWidget(select);
        for (int i = 0; i < 5; ++i) {
            recent[i] = new QToolButton(this);
            recent[i]->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(first + i));
            recent[i]->setFixedSize(22, 22);
            row->addWidget(recent[i]);
            // A swatch re-pushes its colour, making it current and moving it to the front.
            connect(recent[i], &QToolButton::clicked, this, [this, i, back] {
                if (back)
                    setBackgroundColour(settings_.stampBack[std::size_t(i)]);
                else
                    setStampColour(settings_.stamp[std::size_t(i)]);
            });
        }
        row->addStretch();
        connect(select, &QPushButton::clicked, this, [this, back] {
            const QRgb now = back ? backgroundPixel() : stampPixel();
            // With no chooseColour callback, or a cancelled choice, nothing changes.
            const auto chosen = chooseColour ? chooseColour(QColor::fromRgb(now)) : std::nullopt;
            if (!chosen)
                return;
            const std::uint32_t stored = storedColour(chosen->rgb());
            if (back)
                setBackgroundColour(stored);
            else
                setStampColour(stored);
        });
        box->addLayout(row);
    };
    colourRow(QStringLiteral("Select color"), recent_, "R", 1, false);
    colourRow(QStringLiteral("Select Color"), recentBack_, "r", 11, true);

    auto* sizeRow = new QHBoxLayout;
    xHeight_ = new QSlider(Qt::Horizontal, this);
    xHeight_->setObjectName(QStringLiteral("xHeight"));
    xHeight_->setRange(kMinStampSize, kMaxStampSize);
    sizeLabel_ = new QLabel(this);
    sizeRow->addWidget(xHeight_);
    sizeRow->addWidget(sizeLabel_);
    box->addLayout(sizeRow);
    connect(xHeight_, &QSlider::valueChanged, this, &TfTisk::setSize);

    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("Preview"));
    preview_->setFixedSize(kMaxStampSize, kMaxStampSize);
    preview_->setAlignment(Qt::AlignCenter);
    box->addWidget(preview_, 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    box->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The slider is set with signals blocked, so setSize does not rebuild before source_ holds
    // symbol 0; rebuild then runs once.
    size_ = std::clamp(settings_.velikost, kMinStampSize, kMaxStampSize);
    xHeight_->blockSignals(true);
    xHeight_->setValue(size_);
    xHeight_->blockSignals(false);
    source_ = symbolSource(0);
    rebuild();
}

// Slot 0 of each recent list is the current colour; alpha bits are dropped.
QRgb TfTisk::stampPixel() const { return toolPixel(settings_.stamp[0]) & 0xFFFFFFu; }
QRgb TfTisk::backgroundPixel() const { return toolPixel(settings_.stampBack[0]) & 0xFFFFFFu; }

// Remakes source_ from kind_ with the current counter, letter or symbol; every caller follows with
// rebuild.
void TfTisk::regenerate()
{
    // Generated on white whatever the background: black text on a plain
    // ground recolours the same for every background, black included.
    if (kind_ == NumberStamp)
        source_ = textSource(QString::number(counter_), 0xFFFFFF);
    else if (kind_ == LetterStamp)
        source_ = textSource(QString(QChar(letter_)), 0xFFFFFF);
    else
        source_ = symbolSource(symbol_);
}

// Scales from source_, so regenerate must run first whenever the kind, number, letter or symbol
// changes.
void TfTisk::rebuild()
{
    scaled_ = scaledStamp(source_, backgroundPixel(), stampPixel(), size_);
    preview_->setPixmap(QPixmap::fromImage(scaled_));
    sizeLabel_->setText(QString::number(size_));
    showRecent();
}

void TfTisk::showRecent()
{
    for (int i = 0; i < 5; ++i) {
        recent_[i]->setIcon(swatch(toolPixel(settings_.stamp[std::size_t(i)])));
        recentBack_[i]->setIcon(swatch(toolPixel(settings_.stampBack[std::size_t(i)])));
    }
}

void TfTisk::chooseSymbol(int button)
{
    // A symbol just selects. The number always asks for a start; on Cancel the kind still switches
    // but the counter stays.
    if (button >= 0 && button < kSymbolCount) {
        kind_ = PictureStamp;
        symbol_ = button;
    } else if (button == kNumberButton) {
        kind_ = NumberStamp;
        number_->setValue(counter_);
        if (ui::runModal(*number_) == QDialog::Accepted)
            counter_ = number_->value();
    } else if (button == kLetterButton) {
        kind_ = LetterStamp;
        const bool accepted = ui::runModal(*letterDialog_) == QDialog::Accepted;
        // An empty edit counts as "A", whichever way the dialog closed.
        if (accepted || letterDialog_->edit().text().isEmpty())
            letter_ = normaliseLetter(letterDialog_->value());
    } else {
        // Indices outside 0…11 change nothing and skip the rebuild.
        return;
    }
    regenerate();
    rebuild();
}

void TfTisk::setSize(int size)
{
    // The slider is resynced silently, so its valueChanged does not call setSize again.
    size_ = std::clamp(size, kMinStampSize, kMaxStampSize);
    if (xHeight_->value() != size_) {
        xHeight_->blockSignals(true);
        xHeight_->setValue(size_);
        xHeight_->blockSignals(false);
    }
    rebuild();
}

void TfTisk::setStampColour(std::uint32_t stored)
{
    // Every pick reorders the list, a recent swatch included, because the front of the list is the
    // current colour.
    pushRecent(settings_.stamp, stored);
    rebuild();
}

void TfTisk::setBackgroundColour(std::uint32_t stored)
{
    pushRecent(settings_.stampBack, stored);
    rebuild();
}

void TfTisk::placeOnScreen()
{
    // The saved corner is kept only if a 40 × 40 square there lies wholly on one screen; otherwise
    // the window goes to (200, 200).
    QPoint at(settings_.tiskLevo, settings_.tiskTop);
    bool onScreen = false;
    for (QScreen* s : QGuiApplication::screens())
        onScreen = onScreen || s->geometry().contains(QRect(at, QSize(40, 40)));
    if (!onScreen)
        at = QPoint(200, 200);
    move(at);
    placed_ = true;
}

bool TfTisk::choose()
{
    placeOnScreen();
    // save runs on Cancel too, so colours, size and position persist; stamp_ changes only on OK.
    const bool ok = ui::runModal(*this) == QDialog::Accepted;
    if (ok) {
        stamp_.image = stampImage(scaled_, backgroundPixel());
        stamp_.background = backgroundPixel();
        // True for number and letter stamps, which advance moves on.
        stamp_.sequence = kind_ != PictureStamp;
    }
    save();
    return ok;
}

void TfTisk::dismiss()
{
    // Child dialogs are rejected first, each only if shown, so an open sequence dialog closes
    // before the window itself.
    if (number_->isVisible())
        number_->reject();
    if (letterDialog_->isVisible())
        letterDialog_->reject();
    if (isVisible())
        reject();
}

void TfTisk::advance()
{
    // For example, counter 7 becomes 8 and letter "Y" becomes "a"; picture stamps return
    // untouched.
    if (kind_ == NumberStamp)
        ++counter_;
    else if (kind_ == LetterStamp)
        letter_ = nextLetter(letter_);
    else
        return;
    regenerate();
    rebuild();
    // Only the image is refreshed; stamp_'s background and sequence flag stay as choose set them.
    stamp_.image = stampImage(scaled_, backgroundPixel());
}

bool TfTisk::restartSequence()
{
    // Returns false when sequenceChosen() is false or the dialog is cancelled, and then nothing
    // changes.
    if (!sequenceChosen())
        return false;
    if (kind_ == NumberStamp) {
        number_->setValue(counter_);
        if (ui::runModal(*number_) != QDialog::Accepted)
            return false;
        counter_ = number_->value();
    } else {
        letterDialog_->setValue(letter_);
        if (ui::runModal(*letterDialog_) != QDialog::Accepted)
            return false;
        // The letter is normalised, so a typed "Z" starts the sequence at "a".
        letter_ = normaliseLetter(letterDialog_->value());
    }
    regenerate();
    rebuild();
    stamp_.image = stampImage(scaled_, backgroundPixel());
    return true;
}

bool TfTisk::save()
{
    // The position is written back only after placeOnScreen has run, so the saved corner is not
    // overwritten before the window was moved.
    if (placed_) {
        settings_.tiskLevo = x();
        settings_.tiskTop = y();
    }
    settings_.velikost = size_;
    SettingsEdit edit(pathB_);
    // Stamp colours go to General/s1…s5 and backgrounds to s11…s15, slot 0 first; sStamp repeats
    // the current stamp colour.
    for (int i = 0; i < 5; ++i) {
        edit.setInt("General", qPrintable(QStringLiteral("s%1").arg(i + 1)), int(settings_.stamp[std::size_t(i)]));
        edit.setInt("General", qPrintable(QStringLiteral("s%1").arg(i + 11)), int(settings_.stampBack[std::size_t(i)]));
    }
    edit.setInt("General", "sStamp", int(settings_.stamp[0]));
    edit.set(notel::b::velikost, size_);
    edit.set(notel::b::tiskLevo, settings_.tiskLevo);
    edit.set(notel::b::tiskTop, settings_.tiskTop);
    // The result of commit is returned; the fields in settings_ are already updated either way.
    return edit.commit();
}

} // namespace mirovex::annotate
