// The preview's arithmetic and files: fit, zoom limits, crop mapping, print
// placement, the undo ring at 50, "Save as" formats, the background
// replacement, the printer memory and the window's place.
#include "annotate/board/strokes.h"
#include "annotate/preview/previewmodel.h"
#include "common/picture/picturefile.h"
#include "common/picture/undoring.h"
#include "tests/unit/testfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cerrno>
#include <cstring>

using namespace mirovex;
using namespace mirovex::annotate;
using namespace mirovex::annotate::preview;

TEST(PreviewFit, Table)
{
    struct Case {
        QSize picture, view;
        double z, expected;
    };
    const Case cases[] = {
        // Wide: the width decides, z = 3840 / 800.
        {{3840, 1080}, {800, 600}, 1, 3840.0 / 800},
        // Tall: the height decides.
        {{500, 2000}, {800, 600}, 1, 2000.0 / 600},
        // Smaller than the view: grown to fill it less the margins.
        {{200, 100}, {800, 600}, 1, 200.0 / 780},
        {{100, 300}, {800, 600}, 1, 300.0 / 580},
        // A view of 20 pixels or less keeps z.
        {{2000, 1000}, {20, 600}, 1.5, 1.5},
        {{2000, 1000}, {600, 10}, 1.5, 1.5},
        // An empty picture keeps z.
        {{0, 0}, {800, 600}, 1, 1},
    };
    for (const Case& c : cases) {
        const double z = fitDivisor(c.picture, c.view, c.z);
        EXPECT_NEAR(z, c.expected, 1e-9) << c.picture.width() << "x" << c.picture.height();
        if (c.view.width() > 20 && c.view.height() > 20 && !c.picture.isEmpty()) {
            const QSize shown = shownSize(c.picture, z);
            EXPECT_LE(shown.width(), c.view.width());
            EXPECT_LE(shown.height(), c.view.height());
        }
    }
    // Fit-if-larger leaves a picture that fits alone.
    EXPECT_EQ(fitIfLarger({200, 100}, {800, 600}, 1), 1);
    EXPECT_GT(fitIfLarger({2000, 100}, {800, 600}, 1), 1);
    // A picture exactly as tall as the view ends with one that fits.
    const double z = fitDivisor({700, 600}, {800, 600}, 1);
    EXPECT_LE(shownSize({700, 600}, z).height(), 600);
}

TEST(PreviewZoom, Limits)
{
    const QSize screen(1920, 1080);
    // Within twice the screen: one step in.
    EXPECT_NEAR(zoomedIn({700, 400}, 0.2, screen), 0.2 / 1.05, 1e-12); // 3500 x 2000 shown
    // Shown more than twice the screen: nothing.
    EXPECT_EQ(zoomedIn({700, 400}, 0.18, screen), 0.18); // 3888 wide
    EXPECT_EQ(zoomedIn({400, 500}, 0.2, screen), 0.2);   // 2500 tall
    // At z <= 0.1 only while the shown picture is narrower than the screen.
    EXPECT_NEAR(zoomedIn({100, 100}, 0.1, screen), 0.1 / 1.05, 1e-12);
    EXPECT_EQ(zoomedIn({200, 100}, 0.1, screen), 0.1); // 2000 wide
    // Out: up to 5, never past.
    EXPECT_NEAR(zoomedOut(1), 1.05, 1e-12);
    EXPECT_EQ(zoomedOut(4.9), 4.9);
    EXPECT_NEAR(zoomedOut(4.7), 4.7 * 1.05, 1e-12);
    // The point under the pointer stays: picture x = (scroll + px) * z.
    const QPoint kept = keptUnderPointer({100, 50}, {200, 100}, 1.0, 0.5);
    EXPECT_EQ(kept, QPoint(400, 200));
    EXPECT_EQ(keptUnderPointer({3, 4}, {5, 6}, 0, 1), QPoint(3, 4));
}

TEST(PreviewCrop, Mapping)
{
    const QSize picture(400, 300);
    struct Case {
        QPoint a, b;
        double z;
        std::optional<QRect> expected;
    };
    const Case cases[] = {
        {{10, 20}, {110, 70}, 1, QRect(10, 20, 100, 50)},
        {{110, 70}, {10, 20}, 1, QRect(10, 20, 100, 50)},  // reversed equals
        {{110, 20}, {10, 70}, 1, QRect(10, 20, 100, 50)},  // right to left
        {{10, 20}, {110, 70}, 2, QRect(20, 40, 200, 100)}, // zoomed out
        {{10, 10}, {13, 13}, 0.5, QRect(5, 5, 2, 2)},      // zoomed in, rounded
        {{-50, -50}, {600, 900}, 1, QRect(0, 0, 400, 300)}, // clamped at the edges
        {{350, 250}, {999, 999}, 1, QRect(350, 250, 50, 50)},
        {{50, 50}, {50, 50}, 1, std::nullopt},  // a single point
        {{50, 50}, {120, 50}, 1, std::nullopt}, // a line
        {{500, 10}, {600, 40}, 1, std::nullopt}, // wholly outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(cropRect(c.a, c.b, c.z, picture), c.expected) << c.a.x() << "," << c.a.y();
    EXPECT_EQ(pointReadout({12, 34}), QStringLiteral(" ( 12, 34 ) "));
    EXPECT_EQ(dragReadout({10, 20}, {50, 40}), QStringLiteral(" ( 10,20  :  50,40 ) (40 x 20 Pixels , 2.00)"));
}

TEST(PreviewPrint, Placement)
{
    const PrintPlace portrait = printPlace({2000, 1000}, {4800, 6600});
    EXPECT_DOUBLE_EQ(portrait.scale, 2.4);
    EXPECT_EQ(portrait.target, QRect(0, 2100, 4800, 2400));
    const PrintPlace landscape = printPlace({2000, 1000}, {6600, 4800});
    EXPECT_DOUBLE_EQ(landscape.scale, 3.3);
    EXPECT_EQ(landscape.target, QRect(0, 750, 6600, 3300));
}

TEST(PreviewUndo, RingOfFifty)
{
    picture::UndoRing ring(qint64(1) << 32, kUndoSteps);
    QImage pic(8, 4, QImage::Format_RGB32);
    for (int i = 0; i < 51; ++i) {
        pic.fill(QColor(i, 0, 0));
        ring.push(pic);
        pic = pic.copy();
    }
    EXPECT_EQ(ring.count(), 50);
    EXPECT_TRUE(ring.full());
    // The 51st dropped the oldest: the oldest left is number 1.
    std::optional<QImage> last;
    for (int i = 0; i < 50; ++i)
        last = ring.undo();
    EXPECT_EQ(qRed(last->pixel(0, 0)), 1);
    EXPECT_FALSE(ring.undo());

    // Sizes after turns come back as they were.
    QImage wide(30, 10, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ring.push(wide);
    QImage tall = wide.transformed(QTransform().rotate(90));
    ring.push(tall);
    EXPECT_EQ(ring.undo()->size(), QSize(10, 30));
    EXPECT_EQ(ring.undo()->size(), QSize(30, 10));
    // A push shares the pixels: it costs a reference.
    ring.push(wide);
    EXPECT_FALSE(wide.isDetached());
}

TEST(PreviewSaveAs, FiltersInTheirOrderWithJpegAmongThem)
{
    const QStringList filters = saveFilters().split(QStringLiteral(";;"));
    EXPECT_EQ(filters, (QStringList{QStringLiteral("PNG Image File (*.png)"), QStringLiteral("JPEG Image File (*.jpg)"),
                                    QStringLiteral("BMP Image File (*.bmp)"), QStringLiteral("ICO Icon File (*.ico)")}));
    // The dialog opens on this one.
    EXPECT_TRUE(filters.contains(jpegFilter()));
}

TEST(PreviewSaveAs, FormatsByExtension)
{
    struct Case {
        const char* name;
        SaveFormat format;
        const char* decodedAs;
    };
    const Case cases[] = {
        {"a.jpg", SaveFormat::Jpeg, "jpeg"}, {"a.JPEG", SaveFormat::Jpeg, "jpeg"}, {"a b.jpeg", SaveFormat::Jpeg, "jpeg"},
        {"a.png", SaveFormat::Png, "png"},   {"a.Bmp", SaveFormat::Bmp, "bmp"},    {"a.ICO", SaveFormat::Ico, "ico"},
        {"a.gif", SaveFormat::None, ""},     {"a", SaveFormat::None, ""},          {"a.jpg.txt", SaveFormat::None, ""},
    };
    test::TestFolder folder;
    QImage pic(40, 30, QImage::Format_RGB32);
    pic.fill(QColor(10, 200, 30));
    for (const Case& c : cases) {
        const QString path = folder.path(QLatin1String(c.name));
        EXPECT_EQ(saveFormatFor(path), c.format) << c.name;
        EXPECT_EQ(writeAs(path, pic, c.format), c.format != SaveFormat::None) << c.name;
        if (c.format == SaveFormat::None) {
            EXPECT_FALSE(QFile::exists(path));
            continue;
        }
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), QByteArray(c.decodedAs)) << c.name;
        EXPECT_EQ(reader.read().size(), QSize(40, 30)) << c.name;
    }
    // An unwritable place: false, nothing left behind.
    EXPECT_FALSE(writeAs(QStringLiteral("/proc/nowhere.png"), pic, SaveFormat::Png));
    EXPECT_FALSE(writeAs(QStringLiteral("/proc/nowhere.ico"), pic, SaveFormat::Ico));
    EXPECT_FALSE(writeAs(folder.path(QStringLiteral("empty.png")), QImage(), SaveFormat::Png));
    // Each format, icons too, gives the system's reason, and an old file
    // under the name stays as it was.
    const QString old = folder.path(QStringLiteral("old"));
    QDir().mkpath(old);
    for (const SaveFormat f : {SaveFormat::Jpeg, SaveFormat::Png, SaveFormat::Bmp, SaveFormat::Ico}) {
        QString why;
        EXPECT_FALSE(writeAs(folder.path(QStringLiteral("none/x.ico")), pic, f, &why));
        EXPECT_EQ(why, QString::fromLocal8Bit(std::strerror(ENOENT)));
        EXPECT_FALSE(writeAs(old, pic, f, &why)); // a folder under the name
        EXPECT_EQ(why, QString::fromLocal8Bit(std::strerror(EISDIR)));
        EXPECT_TRUE(QFileInfo(old).isDir());
    }
}

TEST(PreviewSaveAs, IconScaledAndTransparent)
{
    QImage pic(600, 300, QImage::Format_RGB32);
    pic.fill(QColor(0, 0, 255));
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 300; ++y)
            pic.setPixel(x, y, qRgb(250, 0, 0));
    pic.setPixel(0, 299, qRgb(0, 0, 255)); // the bottom-left: the transparent colour
    const QImage icon = iconPicture(pic);
    EXPECT_EQ(icon.size(), QSize(256, 128));
    EXPECT_EQ(qAlpha(icon.pixel(200, 60)), 0);    // blue: gone
    EXPECT_EQ(icon.pixel(20, 60), qRgb(250, 0, 0)); // red: kept
    // Small pictures keep their size.
    EXPECT_EQ(iconPicture(QImage(32, 16, QImage::Format_RGB32)).size(), QSize(32, 16));
    EXPECT_TRUE(iconPicture(QImage()).isNull());
}

TEST(PreviewBackground, ExactMatchesOnly)
{
    QImage pic(4, 1, QImage::Format_RGB32);
    pic.setPixel(0, 0, qRgb(255, 255, 255));
    pic.setPixel(1, 0, qRgb(254, 255, 255));
    pic.setPixel(2, 0, qRgb(255, 255, 255));
    pic.setPixel(3, 0, qRgb(0, 0, 0));
    ASSERT_TRUE(replaceExact(pic, qRgb(255, 255, 255), qRgb(1, 2, 3)));
    EXPECT_EQ(pic.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(pic.pixel(1, 0), qRgb(254, 255, 255));
    EXPECT_EQ(pic.pixel(2, 0), qRgb(1, 2, 3));
    EXPECT_EQ(pic.pixel(3, 0), qRgb(0, 0, 0));
    QImage eight(4, 4, QImage::Format_Indexed8);
    EXPECT_FALSE(replaceExact(eight, 0, 1));
}

TEST(PreviewFiles, PrinterMemoryRoundTripAndDamage)
{
    test::TestFolder folder;
    const QString path = folder.path(kPrinterFile);
    // Missing: portrait, no name.
    PrinterMemory m = readPrinterMemory(path);
    EXPECT_TRUE(m.name.isEmpty());
    EXPECT_TRUE(m.portrait);
    ASSERT_TRUE(writePrinterMemory(path, {QStringLiteral("Office, 2nd \"floor\""), false, 6600}));
    m = readPrinterMemory(path);
    EXPECT_EQ(m.name, QStringLiteral("Office, 2nd \"floor\""));
    EXPECT_FALSE(m.portrait);
    EXPECT_EQ(m.paperSize, 6600);
    const QByteArray text = test::TestFolder::readAll(path);
    EXPECT_TRUE(text.contains("[Printer]"));
    // Garbage reads as defaults.
    test::TestFolder::write(path, QByteArray("\x00\xff[Printer\nPortrait=maybe\n", 26));
    m = readPrinterMemory(path);
    EXPECT_TRUE(m.portrait);
    // Unwritable (a file standing where the folder must be): false.
    test::TestFolder::write(folder.path(QStringLiteral("f")), "x");
    EXPECT_FALSE(writePrinterMemory(folder.path(QStringLiteral("f/PenvaleB.cfg")), m));
}

TEST(PreviewFiles, Placement)
{
    test::TestFolder folder;
    const QString path = folder.path(QStringLiteral("NotelA.cfg"));
    Placement p = readPlacement(path);
    EXPECT_FALSE(p.stored); // maximised
    EXPECT_EQ(p.rect, QRect(200, 200, 660, 400));
    EXPECT_EQ(p.levi, 45);
    ASSERT_TRUE(writePlacement(path, QRect(10, 20, 700, 500), 0));
    ASSERT_TRUE(writeEffectsWidth(path, 0));
    p = readPlacement(path);
    EXPECT_TRUE(p.stored);
    EXPECT_EQ(p.rect, QRect(10, 20, 700, 500));
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.levi, 0);
    const QByteArray text = test::TestFolder::readAll(path);
    for (const char* key : {"[Velikost]", "Sirina=700", "Visina=500", "Levo=10", "Gor=20", "Status=0", "[Menu]", "Levi=0"})
        EXPECT_TRUE(text.contains(key)) << key;
    // Off every screen: the default rectangle.
    p.rect = QRect(9000, 9000, 700, 500);
    const Placement back = placedOnScreens(p, {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)});
    EXPECT_EQ(back.rect, QRect(200, 200, 660, 400));
    EXPECT_TRUE(back.stored);
    p.rect = QRect(1900, 10, 700, 500);
    EXPECT_EQ(placedOnScreens(p, {QRect(1920, 0, 1280, 1024)}).rect, p.rect);
    // Damaged values read as defaults.
    test::TestFolder::write(path, "[Velikost]\nSirina=-5\nVisina=abc\n[Menu]\nLevi=17\n");
    p = readPlacement(path);
    EXPECT_EQ(p.rect.size(), QSize(660, 400));
    EXPECT_EQ(p.levi, 45);
}
