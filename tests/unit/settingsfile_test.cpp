/*
 * Tests the settings file layer: typed reads with defaults and range checks, and SettingsEdit
 * batches that rewrite a file atomically while keeping every line they do not touch. They also
 * check that refusals leave files byte for byte, that failures raise one notice per folder, and
 * how the folder lookups resolve. Two tests run the settings_writer helper as separate processes,
 * once writing at the same time and once killed mid-write, and check that no update is lost and
 * the file stays whole.
 */
#include "common/atomicfile.h"
#include "common/settings/settingsfile.h"
#include "common/settings/settingsfolder.h"
#include "common/settings/objectfile.h"
#include "tests/unit/testfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

using namespace mirovex;
using mirovex::test::TestFolder;

namespace {

// Keys give section, name, default and bounds; kCount falls back to 10 below 0, so ImgCounter=-1
// reads 10.
constexpr IntKey kCount{"Options", "ImgCounter", 10, 0};
// Any int passes the bounds, but the check allows only 1, 2, 3 and 5, so Daf=4 reads the default
// 3.
constexpr IntKey kView{"Display", "Daf", 3, INT_MIN, INT_MAX, [](int v) { return v == 1 || v == 2 || v == 3 || v == 5; }};
constexpr BoolKey kFlag{"Options", "samozagon", true};
// Colour reads fall back to 255 for -1 and for 16777216, one past 0xFFFFFF.
constexpr ColourKey kColour{"Options", "SelectDotColor", 255};

TEST(SettingsFile, TypedReadsApplyDefaults)
{
    TestFolder t;
    const struct {
        const char* name;
        QByteArray file;
        int count, view;
        bool flag;
        quint32 colour;
    } cases[] = {
        {"values", "[Options]\nImgCounter=17\nsamozagon=0\nSelectDotColor=65280\n[Display]\nDaf=5\n", 17, 5, false, 65280},
        {"nonzero is true", "[Options]\nsamozagon=-3\n", 10, 3, true, 255},
        {"not a number", "[Options]\nImgCounter=lots\nsamozagon=yes\nSelectDotColor=red\n[Display]\nDaf=x\n", 10, 3, true, 255},
        {"out of range", "[Options]\nImgCounter=-1\nSelectDotColor=16777216\n[Display]\nDaf=4\n", 10, 3, true, 255},
        {"negative colour", "[Options]\nSelectDotColor=-1\n", 10, 3, true, 255},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 20), 10, 3, true, 255},
        {"truncated", "[Options]\nImgCounter=1", 1, 3, true, 255},
        {"truncated mid-name", "[Opti", 10, 3, true, 255},
        {"crlf and bom", "\xEF\xBB\xBF[Options]\r\nImgCounter=12\r\n", 12, 3, true, 255},
        {"duplicate keys", "[Options]\nImgCounter=1\nImgCounter=2\n", 1, 3, true, 255},
    };
    // The rows show -3 reading true, a last line without a newline still read, a BOM and CRLF
    // accepted, text and binary garbage giving defaults, and the first of two duplicate keys
    // winning.
    for (const auto& c : cases) {
        const QString path = t.path("a.cfg");
        TestFolder::write(path, c.file);
        const SettingsFile f(path);
        EXPECT_EQ(f.read(kCount), c.count) << c.name;
        EXPECT_EQ(f.read(kView), c.view) << c.name;
        EXPECT_EQ(f.read(kFlag), c.flag) << c.name;
        EXPECT_EQ(f.read(kColour), c.colour) << c.name;
    }
}

TEST(SettingsFile, MissingOrUnreadableReadsAsDefaults)
{
    TestFolder t;
    QDir().mkpath(t.path("dir.cfg"));
    TestFolder::write(t.path("locked.cfg"), "[Options]\nImgCounter=5\n");
    QFile::setPermissions(t.path("locked.cfg"), QFileDevice::Permissions{});
    // A missing file, a missing folder and a folder under the name all read as defaults, not as
    // errors.
    QStringList paths{t.path("none.cfg"), t.path("no/such/folder/a.cfg"), t.path("dir.cfg")};
    // Root can read a file with no permissions, so that case is added only when the read would
    // really fail.
    if (!QFileInfo(t.path("locked.cfg")).isReadable()) // root reads it all the same
        paths << t.path("locked.cfg");
    for (const QString& p : paths) {
        const SettingsFile f(p);
        EXPECT_EQ(f.read(kCount), 10) << p.toStdString();
        EXPECT_TRUE(f.read(kFlag));
    }
}

TEST(SettingsFile, StringsRoundTripAndOldLatin1FilesStillRead)
{
    TestFolder t;
    const QString path = t.path("a.cfg");
    const QString folder = QStringLiteral("/home/ana/Slike čšž/");
    ASSERT_TRUE(writeSetting(path, StringKey{"Options", "ImageSavePath"}, folder));
    EXPECT_EQ(SettingsFile(path).readString("Options", "ImageSavePath", {}), folder);

    TestFolder::write(path, "[Options]\nImageName=Caf\xe9\n");
    // The byte 0xE9 alone is not valid UTF-8, so the file is read as Latin-1.
    EXPECT_EQ(SettingsFile(path).readString("Options", "ImageName", {}), QStringLiteral("Café"));
}

TEST(SettingsEdit, KeepsOtherLinesByteForByte)
{
    TestFolder t;
    const QString path = t.path("a.cfg");
    const QByteArray before = "; written by hand\r\n[Options]\r\nmainFormY=5\r\nunknown = stays  \r\n\x01junk\r\n[Display]\r\nDaf=2\r\n";
    TestFolder::write(path, before);
    // The key is matched without regard to case and keeps the file's spelling, mainFormY. The new
    // key goes after the section's last key line, before the junk line, with the file's CRLF
    // endings.
    ASSERT_TRUE(SettingsEdit(path).setInt("Options", "MainFormy", 77).setInt("Options", "new", 1).commit());
    EXPECT_EQ(TestFolder::readAll(path),
              QByteArray("; written by hand\r\n[Options]\r\nmainFormY=77\r\nunknown = stays  \r\nnew=1\r\n\x01junk\r\n[Display]\r\nDaf=2\r\n"));
}

TEST(SettingsEdit, BatchWritesOnceAndNoChangeWritesNothing)
{
    TestFolder t;
    const QString path = t.path("a.cfg");
    int before = atomicWriteCount();
    SettingsEdit e(path);
    for (int i = 0; i < 30; ++i)
        e.setInt("Options", ("k" + std::to_string(i)).c_str(), i);
    ASSERT_TRUE(e.commit());
    // Thirty sets reach the disk as one atomic write.
    EXPECT_EQ(atomicWriteCount() - before, 1);

    before = atomicWriteCount();
    const QDateTime stamp = QFileInfo(path).lastModified();
    // Setting a value already stored commits successfully without writing, so the modification
    // time stays the same.
    EXPECT_TRUE(SettingsEdit(path).setInt("Options", "k3", 3).commit());
    EXPECT_EQ(atomicWriteCount(), before);
    EXPECT_EQ(QFileInfo(path).lastModified(), stamp);
}

TEST(SettingsEdit, RefusedValueLeavesTheFileAsItWas)
{
    TestFolder t;
    const QString path = t.path("a.cfg");
    TestFolder::write(path, "[Options]\nImageName=Image\n");
    // A line break in a value could plant any key in the file.
    EXPECT_FALSE(SettingsEdit(path)
                     .setInt("Options", "ImgCounter", 1)
                     .setString("Options", "ImageName", QStringLiteral("x\n[Config]\nload=1"))
                     .commit());
    // One refused value fails the whole commit, so the earlier ImgCounter is not written either.
    EXPECT_EQ(TestFolder::readAll(path), QByteArray("[Options]\nImageName=Image\n"));
}

TEST(SettingsEdit, OversizedFileIsReadInPartAndNeverRewritten)
{
    TestFolder t;
    const QString path = t.path("a.cfg");
    QByteArray big = "[Options]\nImgCounter=42\n";
    const QByteArray filler = "; " + QByteArray(60, 'x') + "\n";
    // The loop goes just past kSettingsFileCap, so the Display section added next lies beyond the
    // cap.
    while (big.size() <= kSettingsFileCap)
        big += filler;
    big += "[Display]\nDaf=5\n"; // beyond the cap: not read
    TestFolder::write(path, big);

    const SettingsFile f(path);
    EXPECT_TRUE(f.oversized());
    EXPECT_EQ(f.read(kCount), 42);
    // Keys within the cap are read, Daf beyond it gives the default, and writeSetting refuses, so
    // the bytes stay.
    EXPECT_EQ(f.read(kView), 3);
    EXPECT_FALSE(writeSetting(path, kCount, 1));
    EXPECT_EQ(TestFolder::readAll(path), big);
}

TEST(SettingsEdit, WriteFailuresAreHarmless)
{
    TestFolder t;
    // A file where the folder must be; a folder where the file must be; a
    // folder that refuses writes; a file system that refuses them all.
    TestFolder::write(t.path("blocker"), "not a folder");
    QDir().mkpath(t.path("dir.cfg"));
    QDir().mkpath(t.path("ro"));
    TestFolder::write(t.path("ro/a.cfg"), "[Options]\nImgCounter=3\n");
    // Read and enter only, so the file inside ro cannot be replaced.
    QFile::setPermissions(t.path("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool root = QFileInfo(t.path("ro")).isWritable(); // root ignores permissions

    EXPECT_FALSE(writeSetting(t.path("blocker/a.cfg"), kCount, 1));
    EXPECT_EQ(TestFolder::readAll(t.path("blocker")), QByteArray("not a folder"));
    EXPECT_FALSE(writeSetting(t.path("dir.cfg"), kCount, 1));
    EXPECT_TRUE(QFileInfo(t.path("dir.cfg")).isDir());
    EXPECT_FALSE(writeSetting(QStringLiteral("/proc/mirovex.cfg"), kCount, 1));
    if (!root) {
        EXPECT_FALSE(writeSetting(t.path("ro/a.cfg"), kCount, 1));
        EXPECT_EQ(TestFolder::readAll(t.path("ro/a.cfg")), QByteArray("[Options]\nImgCounter=3\n"));
    }
    // Write permission is restored so the test folder's contents can be removed afterwards.
    QFile::setPermissions(t.path("ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A settings write the disk refuses is silent where it happens; the program
// hears of it once per folder, with the folder and the reason, to show one
// notice rather than a box per write.
TEST(SettingsEdit, RefusedWritesGiveOneNoticePerFolder)
{
    test::ensureGuiApp();
    TestFolder t;
    TestFolder::write(t.path("blocker"), "not a folder");
    QStringList notices;
    // The notice receives the folder and the reason, and the list collects them as "folder:
    // reason".
    setSettingsFailureNotice([&](const QString& folder, const QString& reason) { notices << folder + QStringLiteral(": ") + reason; });
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(writeSetting(t.path("blocker/MirovexA.cfg"), kCount, i));
        EXPECT_FALSE(writeStreamFile(t.path("blocker/color.cld"), "TPF0"));
    }
    EXPECT_FALSE(writeSetting(QStringLiteral("/proc/mirovex.cfg"), kCount, 1));
    // A caller that says why itself raises no notice.
    QString why;
    // Passing a why string to commit hands the reason back to the caller and raises no notice.
    EXPECT_FALSE(SettingsEdit(QStringLiteral("/proc/sys/other.cfg")).setInt("Options", "a", 1).commit(&why));
    EXPECT_FALSE(why.isEmpty());
    // Notices may be queued as posted events, so they are delivered before counting.
    QCoreApplication::sendPostedEvents();
    setSettingsFailureNotice(nullptr);
    // Six failures under blocker give one notice and /proc one more: two in all.
    ASSERT_EQ(notices.size(), 2) << notices.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(notices[0], t.path("blocker") + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    EXPECT_TRUE(notices[1].startsWith(QStringLiteral("/proc: "))) << notices[1].toStdString();
}

QProcess* startWriter(QObject* parent, const QString& file, const QString& prefix, int count)
{
    auto* p = new QProcess(parent);
    // SETTINGS_WRITER names the helper program; its arguments are file, key prefix and count, and
    // the parent QObject owns the process.
    p->start(QStringLiteral(SETTINGS_WRITER), {file, prefix, QString::number(count)});
    return p;
}

TEST(SettingsEdit, TwoProcessesWritingAtOnceLoseNothing)
{
    TestFolder t;
    const QString path = t.path("a.cfg");
    QObject owner;
    constexpr int kEach = 60;
    QProcess* a = startWriter(&owner, path, QStringLiteral("a"), kEach);
    QProcess* b = startWriter(&owner, path, QStringLiteral("b"), kEach);
    ASSERT_TRUE(a->waitForFinished(30000));
    ASSERT_TRUE(b->waitForFinished(30000));
    EXPECT_EQ(a->exitCode(), 0);
    EXPECT_EQ(b->exitCode(), 0);
    const SettingsFile f(path);
    for (int i = 0; i < kEach; ++i) {
        // All 60 keys from each writer are present, so the concurrent commits lose none of each
        // other's updates.
        EXPECT_EQ(f.readInt("Options", ("a" + std::to_string(i)).c_str(), -1), i);
        EXPECT_EQ(f.readInt("Options", ("b" + std::to_string(i)).c_str(), -1), i);
    }
}

TEST(SettingsEdit, KilledWriterLeavesAWholeFile)
{
    TestFolder t;
    const QString path = t.path("a.cfg");
    const QByteArray keep = "[Keep]\nvalue=1\n";
    TestFolder::write(path, keep);
    for (int delayMs : {0, 3, 10, 30}) {
        QObject owner;
        // A count of 100000 keeps the writer committing while the kill lands 0 to 30 ms after its
        // ready line.
        QProcess* w = startWriter(&owner, path, QStringLiteral("k"), 100000);
        ASSERT_TRUE(w->waitForReadyRead(10000));
        QThread::msleep(delayMs);
        ::kill(pid_t(w->processId()), SIGKILL);
        ASSERT_TRUE(w->waitForFinished(10000));
        const QByteArray after = TestFolder::readAll(path);
        // Some prefix of the writes landed; every line is whole and the key
        // that was there before is still there.
        EXPECT_TRUE(after.startsWith(keep)) << delayMs;
        // Each commit replaced the file whole, so whatever prefix landed keeps the original lines
        // first and ends on a complete line.
        EXPECT_TRUE(after.endsWith('\n')) << delayMs;
        const SettingsFile f(path);
        EXPECT_EQ(f.readInt("Keep", "value", 0), 1);
    }
    // The next write clears what a write killed between linking its side
    // name and renaming it over the file can leave, and nothing else.
    TestFolder::write(t.path("a.cfg.Zz9Zz9"), "a side name left by a kill");
    // These names differ from the side-name shape: a backup, another file's side name, and one
    // with an extra suffix. All must survive the next commit.
    for (const char* other : {"a.cfg.bak", "b.cfg.Ab12Cd", "a.cfg.Ab12Cd.png"})
        TestFolder::write(t.path(other), "not ours to remove");
    ASSERT_TRUE(SettingsEdit(path).setInt("Keep", "after", 1).commit());
    // Only a.cfg.Zz9Zz9 is gone after the commit.
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"a.cfg", "a.cfg.Ab12Cd.png", "a.cfg.bak", "b.cfg.Ab12Cd"}));
}

TEST(SettingsFolder, FollowsXdgDataHomeAndSurvivesAFileInTheWay)
{
    {
        TestFolder t;
        // Inside a TestFolder the data home is its data folder; the settings folder is Mirovex
        // under it, made when missing.
        const QString folder = computeSettingsFolder();
        EXPECT_EQ(folder, t.path("data/Mirovex/"));
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
    {
        TestFolder t;
        qunsetenv("XDG_DATA_HOME");
        // Without XDG_DATA_HOME the folder falls back to .local/share under home.
        EXPECT_EQ(computeSettingsFolder(), t.path("home/.local/share/Mirovex/"));
    }
    {
        TestFolder t;
        TestFolder::write(t.path("data/Mirovex"), "a file");
        // A file named like the folder does not change the path: reads give defaults, writes fail,
        // and the file keeps its bytes.
        const QString folder = computeSettingsFolder();
        EXPECT_EQ(folder, t.path("data/Mirovex/"));
        EXPECT_EQ(SettingsFile(folder + "MirovexA.cfg").read(kCount), 10);
        EXPECT_FALSE(writeSetting(folder + "MirovexA.cfg", kCount, 1));
        EXPECT_EQ(TestFolder::readAll(t.path("data/Mirovex")), QByteArray("a file"));
    }
}

// Pictures never default into the settings folder, which a reset empties
// of its own files: the documents folder, made when missing, else home.
TEST(SettingsFolder, DefaultImageFolder)
{
    TestFolder t;
    EXPECT_EQ(defaultImageFolder(), t.path("home/Documents/"));
    // A window-manager-only desktop has no documents folder: one is made.
    QDir(t.path("home/Documents")).removeRecursively();
    // A missing documents folder is created and still returned.
    EXPECT_EQ(defaultImageFolder(), t.path("home/Documents/"));
    EXPECT_TRUE(QFileInfo(t.path("home/Documents")).isDir());
    // The desktop's own name for it.
    TestFolder::write(t.path("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    // $HOME in user-dirs.dirs is expanded to the home folder.
    EXPECT_EQ(defaultImageFolder(), t.path("home/Dokumente/"));
    // One that cannot be made: home.
    TestFolder::write(t.path("home/Blocked"), "a file in the way");
    TestFolder::write(t.path("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Blocked/Docs\"\n");
    // A documents path that cannot be created, because a file stands in its way, gives home.
    EXPECT_EQ(defaultImageFolder(), t.path("home/"));
    // One that names the settings folder: home too.
    TestFolder::write(t.path("config/user-dirs.dirs"),
                      "XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(QDir::cleanPath(settingsFolder())) + "\"\n");
    // A documents folder equal to the settings folder also gives home.
    EXPECT_EQ(defaultImageFolder(), t.path("home/"));
}

} // namespace
