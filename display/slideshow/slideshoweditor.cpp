/*
 * The editor window for a slideshow list: a table of picture rows, a preview box, the duration,
 * loop and show-on-target switches, and the list and file buttons. The SlideRows model rows_ holds
 * the list, and refreshTable rebuilds the QTreeWidget from it after each change. Every edit sets
 * modified_, which closeEditor turns into a save prompt; saving or opening a project clears it,
 * and fromProject_ decides whether a Yes saves a project or a slideshow. The editor reaches its
 * Slideshow owner directly (setPreviewLoop, showRow, editorClosed) and through the signals
 * selectionShown, sendWanted, showOnTargetToggled and rowsReplaced.
 */
#include "display/slideshow/slideshoweditor.h"

#include "common/settings/settingsfile.h"
#include "common/ui/dialogs.h"
#include "display/slideshow/slideshow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace mirovex::slides {

namespace {

// Side of the square preview label. previewSize fits each picture so that its longer side matches
// this value.
constexpr int kPreviewSide = 209;
constexpr quint32 kEditorColour = 5524035;

// Caption for the Loop and "Show On Target Display" switches, kept in step with their checked
// state.
QString onOff(bool on) { return on ? QStringLiteral("On") : QStringLiteral("Off"); }

// The dialogs' filters; both cases of each pattern, as file names on Linux
// keep theirs.
QString both(const QString& patterns)
{
    QStringList out;
    // Patterns are split on single spaces, so "*.jpg *.png" gives "*.jpg *.JPG *.png *.PNG". A
    // double space would add an empty pattern.
    for (const QString& p : patterns.split(QLatin1Char(' ')))
        out << p << p.toUpper();
    return out.join(QLatin1Char(' '));
}

QStringList pictureFilters()
{
    return {QStringLiteral("All (%1)").arg(both(QStringLiteral("*.jpg *.jpeg *.bmp *.png"))),
            QStringLiteral("JPEG Image File (%1)").arg(both(QStringLiteral("*.jpg"))),
            QStringLiteral("JPEG Image File (%1)").arg(both(QStringLiteral("*.jpeg"))),
            QStringLiteral("Bitmaps (%1)").arg(both(QStringLiteral("*.bmp"))),
            QStringLiteral("Png Images(%1)").arg(both(QStringLiteral("*.png")))};
}

// The preview's size: the longer side 209, the other in proportion, never 0.
QSize previewSize(QSize s)
{
    // A size with a zero or negative side gives a default QSize and is not scaled.
    if (s.isEmpty())
        return {};
    // Landscape or square: 400x300 gives 209 x (209*300/400 = 156). 1000x3 would give 0, which is
    // raised to 1. The qint64 keeps 209 times a large side from overflowing int.
    if (s.width() >= s.height())
        return {kPreviewSide, std::max(1, int(qint64(kPreviewSide) * s.height() / s.width()))};
    // Portrait: 300x400 gives 156x209.
    return {std::max(1, int(qint64(kPreviewSide) * s.width() / s.height())), kPreviewSide};
}

} // namespace

// A top-level dialog window with no parent. It is built once and then shown and hidden by open and
// closeEditor.
Tfss::Tfss(Slideshow& owner) : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), owner_(owner)
{
    setObjectName(QStringLiteral("fss"));
    setWindowTitle(QStringLiteral("Mirovex - Slideshow"));
    setAcceptDrops(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colourFromValue(kEditorColour));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    table_ = new QTreeWidget;
    table_->setObjectName(QStringLiteral("tabela"));
    table_->setRootIsDecorated(false);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setUniformRowHeights(true);
    // The column order must match the order of Row fields that refreshTable puts into each item.
    table_->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Size [B]"), QStringLiteral("Type"), QStringLiteral("Location"),
                             QStringLiteral("Dimensions")});
    const int widths[] = {120, 90, 150, 210, 150};
    for (int i = 0; i < 5; ++i)
        table_->setColumnWidth(i, widths[i]);
    table_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    table_->header()->setSectionsClickable(true);
    table_->setMinimumWidth(120 + 90 + 150 + 210 + 150 + 24);
    table_->setMinimumHeight(300);
    // A click on a header sorts by that column. sortBy flips the direction on every click.
    connect(table_->header(), &QHeaderView::sectionClicked, this, &Tfss::sortBy);
    connect(table_, &QTreeWidget::itemSelectionChanged, this, &Tfss::selectionChanged);

    label2_ = new QLabel(QStringLiteral("0/0"));
    label2_->setObjectName(QStringLiteral("Label2"));
    slika_ = new QLabel;
    slika_->setObjectName(QStringLiteral("slika"));
    slika_->setFixedSize(kPreviewSide, kPreviewSide);
    slika_->setAlignment(Qt::AlignCenter);
    slika_->setStyleSheet(QStringLiteral("background: black;"));

    tbr_ = new QSpinBox;
    tbr_->setObjectName(QStringLiteral("tbr"));
    tbr_->setRange(kMinDuration, kMaxDuration);
    tbr_->setValue(kDefaultDuration);
    cbLoop_ = new QCheckBox(onOff(true));
    cbLoop_->setObjectName(QStringLiteral("cbLoop"));
    cbLoop_->setChecked(true);
    // toggled also fires on setChecked, so setLoop from an opened project updates both the caption
    // and the owner's preview loop.
    connect(cbLoop_, &QCheckBox::toggled, this, [this](bool on) {
        cbLoop_->setText(onOff(on));
        owner_.setPreviewLoop(on);
    });
    fssbcMonitor_ = new QCheckBox(onOff(false));
    fssbcMonitor_->setObjectName(QStringLiteral("fssbcMonitor"));
    // clicked fires only on the presenter's clicks, not on setChecked, so showOnTargetToggled
    // reports only changes the presenter made.
    connect(fssbcMonitor_, &QCheckBox::clicked, this, [this](bool on) {
        fssbcMonitor_->setText(onOff(on));
        emit showOnTargetToggled(on);
    });

    play_ = new QPushButton;
    play_->setObjectName(QStringLiteral("XiButton7"));
    play_->setToolTip(QStringLiteral("Play"));
    play_->setIconSize(QSize(24, 24));
    // The play button starts with the Play icon. It is not made through makeButton, so it is not
    // in buttons_.
    setPlaying(false);
    connect(play_, &QPushButton::clicked, this, &Tfss::playClicked);

    // Each button made here goes into buttons_, which button() searches by caption.
    const auto makeButton = [this](const char* name, const char* caption, auto slot) {
        auto* b = new QPushButton(QString::fromUtf8(caption));
        b->setObjectName(QString::fromUtf8(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons_.append(b);
        return b;
    };
    QPushButton* add = makeButton("XiButton6", "Add Images", [this] { chooseAndAddImages(); });
    QPushButton* remove = makeButton("XiButton4", "Remove Image", [this] { removeSelected(); });
    QPushButton* clear = makeButton("XiButton9", "Clear All", [this] { clearAll(); });
    QPushButton* openProject = makeButton("XiButton2", "Open Project", [this] { chooseAndOpenProject(); });
    QPushButton* saveProject = makeButton("XiButton8", "Save Project", [this] { saveWithDialog(true); });
    QPushButton* saveShow = makeButton("XiButton3", "Save Slideshow", [this] { saveWithDialog(false); });
    QPushButton* send = makeButton("XiButton10", "  Send ", [this] { sendClicked(); });
    // Close takes the same path as the window's close box, save prompt included.
    QPushButton* close = makeButton("XiButton11", "Close", [this] { closeEditor(); });
    QPushButton* up = makeButton("SbClipboard", "Move up", [this] { moveSelected(-1); });
    QPushButton* down = makeButton("XiButton1", "Move down", [this] { moveSelected(1); });

    auto* side = new QVBoxLayout;
    side->addWidget(slika_);
    side->addWidget(label2_);
    auto* settings = new QGridLayout;
    settings->addWidget(new QLabel(QStringLiteral("Slide Duration (S)")), 0, 0);
    settings->addWidget(tbr_, 0, 1);
    settings->addWidget(new QLabel(QStringLiteral("Loop")), 1, 0);
    settings->addWidget(cbLoop_, 1, 1);
    settings->addWidget(new QLabel(QStringLiteral("Show On Target Display")), 2, 0);
    settings->addWidget(fssbcMonitor_, 2, 1);
    side->addLayout(settings);
    auto* playRow = new QHBoxLayout;
    playRow->addWidget(play_);
    playRow->addWidget(send);
    side->addLayout(playRow);
    side->addStretch();

    auto* listButtons = new QHBoxLayout;
    for (QPushButton* b : {add, remove, clear, up, down})
        listButtons->addWidget(b);
    listButtons->addStretch();
    auto* fileButtons = new QHBoxLayout;
    for (QPushButton* b : {openProject, saveProject, saveShow})
        fileButtons->addWidget(b);
    fileButtons->addStretch();
    fileButtons->addWidget(close);

    auto* grid = new QGridLayout(this);
    grid->addWidget(table_, 0, 0);
    grid->addLayout(side, 0, 1);
    grid->addLayout(listButtons, 1, 0, 1, 2);
    grid->addLayout(fileButtons, 2, 0, 1, 2);
    // The window is fixed at the size its layouts ask for.
    setFixedSize(sizeHint());
}

// Matches the exact caption, spaces included: "  Send " finds Send, "Send" finds nothing. "Play"
// falls through to play_, whose text is empty. Any other unknown caption gives nullptr.
QPushButton* Tfss::button(const QString& caption) const
{
    for (QPushButton* b : buttons_)
        if (b->text() == caption)
            return b;
    return caption == QStringLiteral("Play") ? play_ : nullptr;
}

int Tfss::duration() const { return tbr_->value(); }
// A project's duration outside the spin box's range lands on the nearest limit.
void Tfss::setDuration(int seconds) { tbr_->setValue(std::clamp(seconds, kMinDuration, kMaxDuration)); }
bool Tfss::loop() const { return cbLoop_->isChecked(); }
void Tfss::setLoop(bool on) { cbLoop_->setChecked(on); }
bool Tfss::showOnTarget() const { return fssbcMonitor_->isChecked(); }

void Tfss::open(QPoint toolbarCentre)
{
    // When the editor is already visible, its flags and position are left alone and it is only
    // brought to the front.
    if (!isVisible()) {
        // Cleared only as the editor opens: a trip to another window and
        // back keeps the save prompt and where the list came from.
        modified_ = false;
        fromProject_ = false;
        // The editor is centred on the screen that holds the toolbar's centre, falling back to the
        // primary screen. With no screen at all it keeps its position.
        QScreen* screen = QGuiApplication::screenAt(toolbarCentre);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    // The play button shows Play again each time the editor opens.
    setPlaying(false);
    show();
    raise();
    activateWindow();
}

bool Tfss::closeEditor()
{
    if (modified_) {
        ui::Message m;
        m.text = QStringLiteral("Do you want to save changes ?");
        m.icon = QMessageBox::Question;
        m.buttons = QMessageBox::Yes | QMessageBox::No;
        m.beep = true;
        // Yes is a promise to keep the list: a save dialog cancelled or a
        // file that could not be written leaves the editor open and the
        // list unsaved, so that the next Close asks again. An empty list
        // has nothing to keep (and no file to be saved as).
        if (ui::ask(m, this) == QMessageBox::Yes && rows_.count() > 0 && !saveWithDialog(fromProject_))
            return false;
    }
    // Hidden first, then the owner is told, so the players stop and the slideshow stops being the
    // source.
    hide();
    owner_.editorClosed();
    return true;
}

void Tfss::closeEvent(QCloseEvent* event)
{
    // Qt must not close the window itself: closeEditor hides it, or leaves it open when the
    // presenter said Yes and did not save.
    event->ignore();
    closeEditor();
}

void Tfss::setPlaying(bool playing)
{
    play_->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    play_->setToolTip(playing ? QStringLiteral("Stop") : QStringLiteral("Play"));
    play_->setProperty("playing", playing);
}

void Tfss::setCountLabel(int index, int count)
{
    // The index is zero-based: row 0 of 5 reads "1 / 5". With no selection (-1) it reads "0 / 5".
    label2_->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(count));
}

QString Tfss::countLabel() const { return label2_->text(); }

void Tfss::refreshLabel()
{
    const int row = selectedRow();
    // An empty list shows "0/0", without the spaces used by setCountLabel.
    if (rows_.count() == 0)
        label2_->setText(QStringLiteral("0/0"));
    else
        setCountLabel(row, rows_.count());
}

void Tfss::refreshTable()
{
    // While refreshing_ is set, selectionChanged ignores the selection changes that clear() and
    // re-adding cause. Without it the preview would be cleared and the owner told on every
    // rebuild.
    refreshing_ = true;
    table_->setUpdatesEnabled(false);
    table_->clear();
    static QFileIconProvider icons;
    // One icon per type: asking the desktop's theme per file is slow.
    QHash<QString, QIcon> iconFor;
    QList<QTreeWidgetItem*> items;
    items.reserve(rows_.count());
    for (const Row& r : rows_.rows()) {
        auto* item = new QTreeWidgetItem({r.name, r.size, r.type, r.folder, r.dimensions});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // Icons are keyed by the lower-cased suffix, so "a.JPG" and "b.jpg" share the icon fetched
        // for whichever came first.
        const QString key = QFileInfo(r.path).suffix().toLower();
        auto icon = iconFor.find(key);
        if (icon == iconFor.end())
            icon = iconFor.insert(key, icons.icon(QFileInfo(r.path)));
        item->setIcon(0, *icon);
        items.append(item);
    }
    // All items are added at once while updates are off, then drawing resumes.
    table_->addTopLevelItems(items);
    table_->setUpdatesEnabled(true);
    refreshing_ = false;
    // clear() dropped the selection, so the label reads "0 / N" until a row is selected again.
    refreshLabel();
}

int Tfss::selectedRow() const
{
    const QList<QTreeWidgetItem*> selected = table_->selectedItems();
    // Returns -1 with nothing selected. With several selected it returns the first item of
    // selectedItems, as with one.
    if (selected.size() != 1)
        return selected.isEmpty() ? -1 : table_->indexOfTopLevelItem(selected.first());
    return table_->indexOfTopLevelItem(selected.first());
}

QList<int> Tfss::selectedRows() const
{
    QList<int> out;
    for (QTreeWidgetItem* item : table_->selectedItems())
        out.append(table_->indexOfTopLevelItem(item));
    return out;
}

void Tfss::selectRow(int index)
{
    // Selecting the item fires selectionChanged, which shows that row's picture and count.
    table_->clearSelection();
    if (QTreeWidgetItem* item = table_->topLevelItem(index)) {
        item->setSelected(true);
        table_->setCurrentItem(item);
    }
}

void Tfss::selectionChanged()
{
    if (refreshing_)
        return;
    // The preview is emptied before the new row's picture, if any, arrives through showPreview.
    slika_->clear();
    const QList<int> rows = selectedRows();
    if (rows.size() != 1) {
        owner_.showRow(QString(), false); // ends a playing preview all the same
        return;
    }
    refreshLabel();
    // The table's rows follow rows_ in order after refreshTable, so a table index is also an index
    // into rows_.
    emit selectionShown(rows_.rows()[rows.first()].path);
}

void Tfss::sendClicked()
{
    // "  Send " puts the chosen picture on the target display whatever
    // "Show On Target Display" says: a button of that name must send.
    const QList<int> rows = selectedRows();
    // With no row or several rows selected, nothing is sent.
    if (rows.size() == 1)
        emit sendWanted(rows_.rows()[rows.first()].path);
}

void Tfss::showPreview(const QImage& picture)
{
    // A null picture, such as one that failed to decode, leaves the preview empty.
    if (picture.isNull()) {
        slika_->clear();
        return;
    }
    // previewSize already keeps the proportions, so IgnoreAspectRatio only takes its exact size.
    slika_->setPixmap(QPixmap::fromImage(picture.scaled(previewSize(picture.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

int Tfss::addFiles(const QStringList& paths)
{
    int added = 0;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // Folders, missing files and empty files are skipped without a message.
        if (!info.isFile() || info.size() == 0)
            continue;
        // Only rows that rows_ reports as Added::Yes are counted.
        if (rows_.add(makeRow(info.absoluteFilePath()), true) == SlideRows::Added::Yes)
            ++added;
    }
    // When nothing was added, modified_ and the table stay as they were.
    if (added > 0) {
        modified_ = true;
        refreshTable();
    }
    return added;
}

void Tfss::chooseAndAddImages()
{
    QFileDialog dialog(this, QStringLiteral("Add Images"));
    dialog.setObjectName(QStringLiteral("odold"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(pictureFilters());
    if (ui::runModal(dialog) == QDialog::Accepted)
        addFiles(dialog.selectedFiles());
    // The label is refreshed even when the dialog is cancelled.
    refreshLabel();
}

void Tfss::dragEnterEvent(QDragEnterEvent* event)
{
    // Any URL is accepted on entry; non-local ones are dropped in dropEvent.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void Tfss::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    // A drop with no local file is not accepted.
    if (!paths.isEmpty()) {
        addFiles(paths);
        event->acceptProposedAction();
    }
}

void Tfss::removeSelected()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    rows_.remove(rows);
    modified_ = true;
    refreshTable();
    slika_->clear();
    // Listeners learn that the picture shown may no longer be in the list.
    emit rowsReplaced();
}

void Tfss::clearAll()
{
    // An empty list is cleared without asking.
    if (rows_.count() == 0)
        return;
    ui::Message m;
    m.text = QStringLiteral("All images will be deleted. OK? ");
    m.icon = QMessageBox::Warning;
    m.buttons = QMessageBox::Yes | QMessageBox::No;
    // No is the default, so Enter keeps the pictures.
    m.defaultButton = QMessageBox::No;
    m.beep = true; // as every other box of the program
    if (ui::ask(m, this) == QMessageBox::No)
        return;
    rows_.clear();
    modified_ = true;
    refreshTable();
    slika_->clear();
    label2_->setText(QStringLiteral("0/0"));
    emit rowsReplaced();
}

void Tfss::moveSelected(int direction)
{
    const QList<int> rows = selectedRows();
    if (rows.size() != 1)
        return;
    // Each move gives the row's new index, or nothing when the row is already at that edge and
    // nothing changes.
    const std::optional<int> to = direction < 0 ? rows_.moveUp(rows.first()) : rows_.moveDown(rows.first());
    if (!to)
        return;
    modified_ = true;
    refreshTable();
    // The moved row stays selected, so repeated clicks keep moving the same picture.
    selectRow(*to);
}

void Tfss::sortBy(int column)
{
    // The direction flips on every click, whatever the column, so a first click on a new column
    // sorts opposite to the previous sort.
    sortAscending_ = !sortAscending_;
    // Clamped to the five columns 0 to 4.
    rows_.sort(Column(std::clamp(column, 0, 4)), sortAscending_);
    refreshTable();
}

bool Tfss::writeList(const QString& path, ListFormat format)
{
    SlideList list;
    list.duration = duration();
    list.loop = loop();
    list.paths = rows_.paths();
    const auto cannotSave = [this](const QString& file, const QString& why) {
        ui::Message m;
        m.text = QStringLiteral("Can't save %1").arg(file) + QStringLiteral("\n\n%1: %2").arg(file, why);
        m.icon = QMessageBox::Warning;
        m.beep = true;
        ui::ask(m, this);
    };
    QString why;
    // When the chosen file cannot be written, the auto-start list is not touched and the caller
    // keeps its flags.
    if (!writeListFile(path, list, format, &why)) {
        cannotSave(path, why);
        return false;
    }
    // What Run and "Continue Last Session" play from now on. The
    // presenter's own file is saved all the same: the list is not lost, but
    // Run would play an older one, so that is said.
    if (format == ListFormat::Slideshow && !writeListFile(autoStartPath(), list, ListFormat::AutoStart, &why))
        cannotSave(autoStartPath(), why);
    return true;
}

bool Tfss::saveSlideshowTo(const QString& path)
{
    // An empty list is never saved. A refusal or a failed write leaves modified_ and fromProject_
    // unchanged.
    if (rows_.count() == 0 || !writeList(path, ListFormat::Slideshow))
        return false;
    modified_ = false;
    // The next Yes on close offers a slideshow save, matching what was last saved.
    fromProject_ = false;
    return true;
}

bool Tfss::saveProjectTo(const QString& path)
{
    if (rows_.count() == 0 || !writeList(path, ListFormat::Project))
        return false;
    modified_ = false;
    // The next Yes on close offers a project save.
    fromProject_ = true;
    return true;
}

bool Tfss::saveWithDialog(bool project)
{
    // An empty list opens no dialog.
    if (rows_.count() == 0)
        return false;
    QFileDialog dialog(this, project ? QStringLiteral("Save Project") : QStringLiteral("Save Slideshow"));
    dialog.setObjectName(project ? QStringLiteral("SaveDialog") : QStringLiteral("SaveSlideShow"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(project ? QStringLiteral("Mirovex Slideshow project (*.mef *.MEF)")
                                 : QStringLiteral("Mirovex Slideshow (*.tss *.TSS)"));
    // A name typed without a suffix gets ".mef" or ".tss".
    dialog.setDefaultSuffix(project ? QStringLiteral("mef") : QStringLiteral("tss"));
    if (ui::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString path = dialog.selectedFiles().first();
    return project ? saveProjectTo(path) : saveSlideshowTo(path);
}

void Tfss::chooseAndOpenProject()
{
    QFileDialog dialog(this, QStringLiteral("Open Project"));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Mirovex Slideshow project (*.mef *.MEF)"));
    dialog.setDefaultSuffix(QStringLiteral("mef"));
    if (ui::runModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        openProjectFrom(dialog.selectedFiles().first());
}

bool Tfss::openProjectFrom(const QString& path)
{
    // The whole file first: one that cannot be read changes nothing.
    const auto list = readListFile(path, ListFormat::Project);
    if (!list)
        return false;
    SlideRows rows;
    QStringList missing;
    for (const QString& p : list->paths) {
        // Files no longer present are left out of the list and reported after it loads.
        if (QFileInfo(p).isFile())
            rows.add(makeRow(p), false); // duplicates kept, as the project has them
        else
            missing.append(p);
    }
    // The current list is replaced only once the file has been read in full.
    rows_ = rows;
    fromProject_ = true;
    modified_ = false;
    // setLoop fires toggled, which also passes the loop setting on to the owner's preview player.
    setLoop(list->loop);
    setDuration(list->duration);
    refreshTable();
    slika_->clear();
    emit rowsReplaced();
    // One box for each missing file up to kMissingShown; the rest are counted in a single box
    // below.
    for (int i = 0; i < std::min<int>(kMissingShown, int(missing.size())); ++i) {
        ui::Message m;
        m.text = QStringLiteral("File does not exist ") + missing[i];
        m.icon = QMessageBox::Warning;
        ui::ask(m, this);
    }
    if (missing.size() > kMissingShown) {
        ui::Message m;
        m.text = QStringLiteral("%1 more files do not exist.").arg(missing.size() - kMissingShown);
        m.icon = QMessageBox::Warning;
        ui::ask(m, this);
    }
    // Missing files still count as a successful open; only an unreadable file returns false.
    return true;
}

} // namespace mirovex::slides
