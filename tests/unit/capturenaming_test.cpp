// Numbered pictures over a real folder: names that exist, numbers held by
// saves still being written, a name another program takes meanwhile, an
// agreed replacement, folders that cannot take a file, and a writer killed
// half way through a picture.

#include "common/atomicfile.h"
#include "common/picture/numberedsave.h"
#include "display/capture/capturenaming.h"
#include "display/capture/capturewindow.h"
#include "tests/support/writegate.h"
#include "tests/unit/testfolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <climits>
#include <set>

#include <csignal>
#include <sys/stat.h>

using namespace mirovex;
using picture::NumberedRequest;
using picture::SaveOutcome;
using picture::WhenTaken;
using test::TestFolder;
using test::WriteGate;

namespace {

QImage smallPicture(QRgb colour)
{
    QImage p(8, 6, QImage::Format_RGB32);
    p.fill(colour);
    return p;
}

// Outcomes as they reach the UI thread.
struct Outcomes {
    std::vector<SaveOutcome> list;
    std::function<void(const SaveOutcome&)> sink()
    {
        return [this](const SaveOutcome& o) { list.push_back(o); };
    }
    bool waitFor(std::size_t n)
    {
        QElapsedTimer t;
        t.start();
        while (list.size() < n && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return list.size() >= n;
    }
};

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

TEST(NumberedSave, FolderAndNameAreJoined)
{
    const struct {
        const char* folder;
        const char* want;
    } cases[] = {
        {"/home/p/Pictures", "/home/p/Pictures/image10.jpg"},
        {"/home/p/Pictures/", "/home/p/Pictures/image10.jpg"},
        {"/", "/image10.jpg"},
        {"", "image10.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(picture::numberedName(QString::fromUtf8(c.folder), QStringLiteral("image"), 10, QStringLiteral(".jpg")),
                  QString::fromUtf8(c.want))
            << c.folder;
}

// Two saves started before either is written, from the same counter, with
// names that exist already: each gets its own free number, nothing that was
// there is touched, and both pictures arrive whole.
TEST(NumberedSave, SavesUnderWayHoldTheirNumbers)
{
    test::ensureGuiApp();
    TestFolder folder;
    const QString dir = folder.path(QStringLiteral("shots"));
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const char* name : {"image10.jpg", "image12.jpg", "image11.png"})
        TestFolder::write(dir + QLatin1Char('/') + QLatin1String(name), "earlier capture");
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("image14.jpg")));

    Outcomes outcomes;
    {
        WriteGate gate({QStringLiteral("image11.jpg"), QStringLiteral("image13.jpg")});
        const NumberedRequest r{dir, QStringLiteral("image"), 10, picture::FileType::Jpeg, WhenTaken::NextNumber};
        EXPECT_EQ(picture::saveNumbered(smallPicture(qRgb(255, 0, 0)), r, qApp, outcomes.sink()), 11);
        EXPECT_EQ(picture::saveNumbered(smallPicture(qRgb(0, 0, 255)), r, qApp, outcomes.sink()), 13);
        ASSERT_TRUE(gate.waitForHeld(2));
        // Held half way: neither name exists yet, and a third save goes on past both.
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/image11.jpg")));
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/image13.jpg")));
        EXPECT_EQ(picture::saveNumbered(smallPicture(qRgb(0, 255, 0)), r, qApp, outcomes.sink()), 15);
        gate.release();
        picture::waitForNumberedSaves();
    }
    ASSERT_TRUE(outcomes.waitFor(3));
    std::set<int> numbers;
    for (const SaveOutcome& o : outcomes.list) {
        EXPECT_TRUE(o.ok) << o.error.toStdString();
        numbers.insert(o.number);
        EXPECT_FALSE(picture::readPictureFile(o.path).isNull()) << o.path.toStdString();
    }
    EXPECT_EQ(numbers, (std::set<int>{11, 13, 15}));
    for (const char* name : {"image10.jpg", "image12.jpg", "image11.png"})
        EXPECT_EQ(TestFolder::readAll(dir + QLatin1Char('/') + QLatin1String(name)), "earlier capture") << name;
    EXPECT_EQ(filesIn(dir), (QStringList{"image10.jpg", "image11.jpg", "image11.png", "image12.jpg", "image13.jpg",
                                         "image15.jpg"}));
}

// Another program writes the held name while our picture is being written:
// ours moves on to the next free number; theirs stays. An agreed replacement
// swaps the file and keeps its permissions.
TEST(NumberedSave, NameTakenMeanwhileAndAgreedReplacement)
{
    test::ensureGuiApp();
    TestFolder folder;
    const QString dir = folder.path(QStringLiteral("shots"));
    ASSERT_TRUE(QDir().mkpath(dir));
    Outcomes outcomes;
    {
        WriteGate gate({QStringLiteral("Image7.png")});
        const NumberedRequest r{dir, QStringLiteral("Image"), 7, picture::FileType::Png, WhenTaken::NextNumber};
        ASSERT_EQ(picture::saveNumbered(smallPicture(qRgb(1, 2, 3)), r, qApp, outcomes.sink()), 7);
        ASSERT_TRUE(gate.waitForHeld(1));
        TestFolder::write(dir + QStringLiteral("/Image7.png"), "the other program's");
        TestFolder::write(dir + QStringLiteral("/Image8.png"), "the other program's");
        gate.release();
        picture::waitForNumberedSaves();
    }
    ASSERT_TRUE(outcomes.waitFor(1));
    EXPECT_TRUE(outcomes.list[0].ok);
    EXPECT_EQ(outcomes.list[0].number, 9);
    EXPECT_EQ(TestFolder::readAll(dir + QStringLiteral("/Image7.png")), "the other program's");
    EXPECT_FALSE(picture::readPictureFile(dir + QStringLiteral("/Image9.png")).isNull());

    const QString old = dir + QStringLiteral("/Image7.png");
    ASSERT_EQ(::chmod(QFile::encodeName(old).constData(), 0640), 0);
    const NumberedRequest replace{dir, QStringLiteral("Image"), 7, picture::FileType::Png, WhenTaken::Replace};
    ASSERT_EQ(picture::saveNumbered(smallPicture(qRgb(9, 9, 9)), replace, qApp, outcomes.sink()), 7);
    ASSERT_TRUE(outcomes.waitFor(2));
    EXPECT_TRUE(outcomes.list[1].ok);
    EXPECT_EQ(picture::readPictureFile(old).pixel(0, 0), qRgb(9, 9, 9));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(old).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(filesIn(dir).size(), 3);
}

// Nothing is held and nothing is left where no file can be made.
TEST(NumberedSave, FoldersThatCannotTakeAFile)
{
    test::ensureGuiApp();
    TestFolder folder;
    const QString file = folder.path(QStringLiteral("plain-file"));
    TestFolder::write(file, "x");
    for (const QString& dir : {folder.path(QStringLiteral("missing")), file, QString()})
        EXPECT_FALSE(picture::writableFolder(dir)) << dir.toStdString();
    EXPECT_TRUE(picture::writableFolder(folder.path()));

    Outcomes outcomes;
    for (const QString& dir : {folder.path(QStringLiteral("missing")), file}) {
        const NumberedRequest r{dir, QStringLiteral("image"), 1, picture::FileType::Png, WhenTaken::NextNumber};
        ASSERT_TRUE(picture::saveNumbered(smallPicture(qRgb(0, 0, 0)), r, qApp, outcomes.sink()));
    }
    ASSERT_TRUE(outcomes.waitFor(2));
    for (const SaveOutcome& o : outcomes.list) {
        EXPECT_FALSE(o.ok);
        EXPECT_FALSE(o.error.isEmpty());
    }
    // A base name that would leave the folder holds nothing.
    QString error;
    const NumberedRequest escape{folder.path(), QStringLiteral("../image"), 1, picture::FileType::Png, WhenTaken::NextNumber};
    EXPECT_FALSE(picture::saveNumbered(smallPicture(qRgb(0, 0, 0)), escape, qApp, outcomes.sink(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(TestFolder::readAll(file), "x");
    EXPECT_EQ(filesIn(folder.path()), QStringList{"plain-file"});
    EXPECT_FALSE(QFileInfo::exists(folder.path(QStringLiteral("missing"))));
}

// A writer killed half way through a large picture: the file it replaces is
// as it was, no file of a new number appears, nothing else is left behind.
TEST(NumberedSave, KilledWriterLeavesTheOldFileAndNoNewOne)
{
    TestFolder folder;
    const QString dir = folder.path(QStringLiteral("shots"));
    ASSERT_TRUE(QDir().mkpath(dir));
    TestFolder::write(dir + QStringLiteral("/Image5.png"), "the presenter's earlier picture");
    for (const char* mode : {"replace", "next"}) {
        QProcess writer;
        writer.start(QStringLiteral(SETTINGS_WRITER), {QStringLiteral("--picture"), dir, QStringLiteral("Image"),
                                                        QStringLiteral("5"), QString::fromLatin1(mode)});
        ASSERT_TRUE(writer.waitForReadyRead(30000)) << mode;
        EXPECT_EQ(writer.readAllStandardOutput().trimmed(), "paused");
        ::kill(pid_t(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished(10000));
        EXPECT_EQ(TestFolder::readAll(dir + QStringLiteral("/Image5.png")), "the presenter's earlier picture") << mode;
        EXPECT_EQ(filesIn(dir), QStringList{"Image5.png"}) << mode;
    }
}

TEST(CaptureNaming, CounterAfterACapture)
{
    const struct {
        int counter;
        bool fromCounter;
        int used, want;
    } cases[] = {
        {10, true, 10, 11},  // the usual run: 10, 11, 12
        {10, true, 14, 15},  // files skipped: past them
        {12, true, 10, 12},  // a write that ends after a later one
        {10, false, 50, 11}, // a number typed in: the counter goes on by one
        {10, false, 53, 11},
        {INT_MAX, true, INT_MAX, INT_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(capture::nextCounter(c.counter, c.fromCounter, c.used), c.want) << c.counter << " " << c.used;
}

// The capture window opens centred across the toolbar's display; it keeps
// its top where it fits from there, and comes down the middle where it
// does not (never placed yet, or from another display's height).
TEST(CaptureWindowPlace, CentredAcrossItsDisplay)
{
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 200, 1280, 720);
    const struct {
        const char* name;
        QRect display, frame;
        QPoint want;
    } cases[] = {
        {"keeps its top", left, QRect(30, 100, 400, 300), QPoint(760, 100)},
        {"from the other display", right, QRect(30, 100, 400, 300), QPoint(2360, 410)},
        {"below the display's bottom", left, QRect(30, 900, 400, 300), QPoint(760, 390)},
        {"its bottom on the last row", left, QRect(30, 780, 400, 300), QPoint(760, 780)},
        {"taller than the display", right, QRect(0, 0, 400, 900), QPoint(2360, 200)},
        {"wider than the display", right, QRect(0, 300, 1500, 300), QPoint(1810, 300)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mirovex::captureWindowPlace(c.display, c.frame), c.want) << c.name;
}
