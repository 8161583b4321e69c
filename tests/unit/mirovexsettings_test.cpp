/*
 * Tests the main settings layer: defaults and range fallbacks read through SettingsFile, key names
 * matched on read and write whatever their case, the exit save that SettingsEdit and addEveryKey
 * make in one atomic write, settings held in memory after their file is deleted, and
 * resetAllSettings removing only the program's own files from the one folder it accepts. Each test
 * works in its own TestFolder and builds every path with t.path. The expected default save paths
 * lie under that folder's home, so no test touches a real settings folder.
 */
#include "common/atomicfile.h"
#include "display/settings/mirovexsettings.h"
#include "display/settings/reset.h"
#include "common/settings/settingsfolder.h"
#include "common/settings/settingsreset.h"
#include "tests/unit/testfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace mirovex;
using namespace mirovex::settings;
using mirovex::test::TestFolder;

namespace {

TEST(MainSettings, EmptyFileGivesEveryDefault)
{
    // Nothing is written at this path, so every read below falls back to its key's default.
    TestFolder t;
    const SettingsFile f(t.path("MirovexA.cfg"));
    // Pairs each int key with its default; a failure names the section and key so the wrong entry
    // shows.
    const struct {
        IntKey k;
        int want;
    } ints[] = {
        {key::imgCounter, 10},     {key::imageCounter, 1},   {key::qsImageCounter, 1},  {key::opScaleValue, 100},
        {key::opPikaValue, 200},   {key::opSencaValue, 50},  {key::opKrizValue, 503},   {key::opKrizVelikosr, 25},
        {key::spotLightIdx, 2},    {key::swapColorIdx, 0},   {key::fslikaL, 100},       {key::fSLikaT, 250},
        {key::slikaVisina, 150},   {key::mainFormX, 300},    {key::mainFormY, 600},     {key::autoStartMirror, 0},
        {key::selectMonitor, 1},   {key::sourceMonitor, 0},  {key::optX, 300},          {key::optY, 300},
        {key::fgridX, 300},        {key::fgridY, 300},       {key::transp, 50},         {key::sew, 6},
        {key::oznaciCurrent, 1},   {key::cursorCurrent, 0},  {key::displayDaf, 3},      {key::velikostLevo, 300},
        {key::velikostGor, 600},
    };
    for (const auto& c : ints)
        EXPECT_EQ(f.read(c.k), c.want) << c.k.section << "/" << c.k.key;
    const struct {
        BoolKey k;
        bool want;
    } bools[] = {
        {key::samozagon, true},         {key::optAutohide, false},     {key::optAutohideagain, false},
        {key::displayOptions, false},   {key::cbBeep, false},          {key::dynamicCursor, false},
        {key::animation, false},        {key::showSendOne, true},      {key::prosojenBar, false},
        {key::on2C, false},             {key::preview, false},         {key::toolBarAutoStart, true},
        {key::monitorAutoStart, false}, {key::prvizagonMonitorja, true}, {key::configLoad, false},
        {key::configSelectArea, true},
    };
    for (const auto& c : bools)
        EXPECT_EQ(f.read(c.k), c.want) << c.k.key;
    // The colour keys read back unsigned, so the expected values carry a u suffix.
    EXPECT_EQ(f.read(key::selectDotColor), 255u);
    EXPECT_EQ(f.read(key::selectCrossColor), 255u);
    EXPECT_EQ(f.read(key::panelImgColor), 0u);
    EXPECT_EQ(f.read(key::imageName), QStringLiteral("Image"));
    EXPECT_EQ(f.read(key::hotKey), QStringLiteral("None"));
    // The default depends on the screen width passed in: 1920 gives 240 here, 1280 gives 160 below
    // and 1600 gives 200 in the exit save, an eighth of the width in each case.
    EXPECT_EQ(spotLightPremer(f, 1920), 240);
    EXPECT_EQ(imageSavePath(f), t.path("home/Documents/"));
    EXPECT_EQ(qsImageSavePath(f), t.path("home/Documents/"));
}

TEST(MainSettings, OutOfRangeValuesFallBackToTheDefault)
{
    TestFolder t;
    const QString path = t.path("MirovexA.cfg");
    // Each value lies outside what its key accepts, or is empty for the save path, so each read
    // below must return the default instead.
    TestFolder::write(path, "[Options]\nAutoStartMirror=6\nopPikaValue=10\nsew=11\nTransp=256\nSpotLightIDX=0\n"
                            "SpotLightPremer=0\nImageSavePath=\n[Display]\nDaf=4\n[Cursor]\nCurrent=-1\n[Oznaci]\nCurrent=3\n");
    const SettingsFile f(path);
    EXPECT_EQ(f.read(key::autoStartMirror), 0);
    EXPECT_EQ(f.read(key::opPikaValue), 200);
    EXPECT_EQ(f.read(key::sew), 6);
    EXPECT_EQ(f.read(key::transp), 50);
    EXPECT_EQ(f.read(key::spotLightIdx), 2);
    // SpotLightPremer=0 is refused, so the value is derived from the width again: 1280 / 8 = 160.
    EXPECT_EQ(spotLightPremer(f, 1280), 160);
    EXPECT_EQ(imageSavePath(f), t.path("home/Documents/"));
    EXPECT_EQ(f.read(key::displayDaf), 3);
    EXPECT_EQ(f.read(key::cursorCurrent), 0);
    EXPECT_EQ(f.read(key::oznaciCurrent), 1);
}

TEST(MainSettings, OneKeyWhateverItsCase)
{
    TestFolder t;
    const QString path = t.path("MirovexA.cfg");
    // The file spells the key MainFormy while key::mainFormY asks for MainFormY; the read still
    // finds it.
    TestFolder::write(path, "[Options]\nMainFormy=123\n");
    EXPECT_EQ(SettingsFile(path).read(key::mainFormY), 123);
    ASSERT_TRUE(writeSetting(path, key::mainFormY, 456));
    // The write replaces the value under the file's own spelling instead of adding a second line
    // for the same key.
    EXPECT_EQ(TestFolder::readAll(path), QByteArray("[Options]\nMainFormy=456\n"));
}

// The save at exit: every key of the table, from the values the file holds
// now, in one write.
TEST(MainSettings, ExitSaveWritesEveryKeyInOneWrite)
{
    TestFolder t;
    const QString path = t.path("MirovexA.cfg");
    ASSERT_TRUE(SettingsEdit(path)
                    .set(key::imageSavePath, QStringLiteral("/pics/"))
                    .set(key::imgCounter, 11)
                    .set(key::selectDotColor, 0x00ff00)
                    .set(key::cursorCurrent, 2)
                    .commit());
    // The count of atomic writes before and after the commit shows that the whole save reaches the
    // disk as a single write.
    const int before = atomicWriteCount();
    SettingsEdit e(path);
    // Fills the edit with every key of the table from the values the file holds now; the 1600
    // width feeds the derived SpotLightPremer.
    addEveryKey(e, SettingsFile(path), 1600);
    // A key set after addEveryKey replaces the value it added, within the same commit.
    e.set(key::velikostLevo, 40);
    ASSERT_TRUE(e.commit());
    EXPECT_EQ(atomicWriteCount() - before, 1);

    const SettingsFile f(path);
    for (const AnyKey& any : keyTable())
        std::visit([&](const auto& k) { EXPECT_TRUE(f.raw(k.section, k.key)) << k.key; }, any);
    EXPECT_EQ(f.read(key::imageSavePath), QStringLiteral("/pics/"));
    // The quick-save path was never set, so the save writes its default.
    EXPECT_EQ(f.read(key::qsImageSavePath), t.path("home/Documents/"));
    EXPECT_EQ(f.read(key::imgCounter), 11);
    EXPECT_EQ(f.read(key::selectDotColor), 0x00ff00u);
    EXPECT_EQ(f.read(key::cursorCurrent), 2);
    EXPECT_EQ(f.read(key::velikostLevo), 40);
    // Read raw with a default of 0, so a missing key would fail; the saved value is 1600 / 8.
    EXPECT_EQ(f.readInt("Options", "SpotLightPremer", 0), 200);
}

// A reset deletes the file while the program runs on. Held in memory, the
// settings stay as they were for every reader, a key changed afterwards
// reaches the disk alone, and the save at exit writes all of them again.
TEST(MainSettings, HeldSettingsOutliveTheirFile)
{
    TestFolder t;
    const QString path = t.path("MirovexA.cfg");
    TestFolder::write(path, "[Options]\nopPikaValue=300\nHotKey=Ctrl+F9\nImgCounter=42\n");
    // Holding must come before the removal, or the values are lost with the file.
    holdInMemory(path);
    ASSERT_TRUE(QFile::remove(path));
    // The file is gone, but the held copy still answers with the value it had.
    EXPECT_EQ(SettingsFile(path).read(key::opPikaValue), 300);

    ASSERT_TRUE(writeSetting(path, key::animation, true));
    // A single write while held puts only the changed key on disk, not the rest of the held copy.
    EXPECT_EQ(TestFolder::readAll(path), QByteArray("[Options]\nanimation=1\n"));
    EXPECT_TRUE(SettingsFile(path).read(key::animation));
    // The held values the new file lacks are still what readers see.
    EXPECT_EQ(SettingsFile(path).read(key::imgCounter), 42);

    SettingsEdit e(path);
    // The exit save writes every key from the held copy, bringing back what the deletion took from
    // the disk.
    addEveryKey(e, SettingsFile(path), 1920);
    ASSERT_TRUE(e.commit());
    // Released, so the reads below come from the disk and not from memory.
    releaseFromMemory(path);
    const SettingsFile disk(path);
    EXPECT_EQ(disk.read(key::opPikaValue), 300);
    EXPECT_EQ(disk.read(key::hotKey), QStringLiteral("Ctrl+F9"));
    EXPECT_EQ(disk.read(key::imgCounter), 42);
    EXPECT_TRUE(disk.read(key::animation));

    // A held file another writer cannot reach still takes the change in
    // memory; restoring writes it once the disk takes it again.
    const QString blocked = t.path("blocked/MirovexHOT.cfg");
    // A plain file takes the folder's name, so the settings file's folder cannot be made.
    TestFolder::write(t.path("blocked"), "a file where the folder should be");
    holdInMemory(blocked);
    // The commit fails on disk, yet the held copy takes the change, as the read below shows.
    EXPECT_FALSE(SettingsEdit(blocked).setString("Options", "HotKey2", QStringLiteral("Ctrl+Alt+R")).commit());
    EXPECT_EQ(SettingsFile(blocked).readString("Options", "HotKey2", {}), QStringLiteral("Ctrl+Alt+R"));
    // Restoring fails while the folder is blocked and succeeds once a real folder is there.
    EXPECT_FALSE(restoreHeldCopy(blocked));
    ASSERT_TRUE(QFile::remove(t.path("blocked")));
    ASSERT_TRUE(QDir().mkpath(t.path("blocked")));
    EXPECT_TRUE(restoreHeldCopy(blocked));
    releaseFromMemory(blocked);
    EXPECT_EQ(TestFolder::readAll(blocked), QByteArray("[Options]\nHotKey2=Ctrl+Alt+R\n"));
}

// "Reset All Settings" removes the programs' own files by name and nothing
// else: a presenter's pictures, lists and texts in the folder stay.
TEST(ResetAllSettings, DeletesOurFilesAndNothingElse)
{
    TestFolder t;
    // Only a folder named exactly Mirovex is accepted; see the test below.
    const QString folder = t.path("data/Mirovex/");
    for (const QString& name : ownSettingsFiles())
        TestFolder::write(folder + name, "x");
    const QStringList theirs{"image10.jpg", "Image3.png", "slides.tss", "talk.mef", "ticker.sct", "notes.txt",
                             "hotkeys.cfg", "MirovexA.cfg.bak", ".hidden", "unknown"};
    for (const QString& name : theirs)
        TestFolder::write(folder + name, "the presenter's");
    // What a killed rewrite of ours can leave.
    for (const char* name : {"MirovexA.cfg.Ab12Cd", ".NotelB.cfg.x1y2z3"})
        TestFolder::write(folder + name, "x");
    // A file in a subfolder stays: the reset does not descend into subfolders.
    TestFolder::write(folder + "sub/inner.cfg", "x");
    TestFolder::write(t.path("outside.cfg"), "keep");
    QFile::link(t.path("outside.cfg"), folder + "NotelA.cfg.lnk");
    // Replaces the file of that name with a link to a file outside the folder; the link is kept
    // and its target's contents are untouched.
    QFile::remove(folder + "progset.cfg");
    QFile::link(t.path("outside.cfg"), folder + "progset.cfg");

    ASSERT_TRUE(resetAllSettings(folder));
    // Hidden and system entries are listed too, so a leftover such as .NotelB.cfg.x1y2z3 would
    // show up if the reset missed it.
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList want = theirs;
    want << "NotelA.cfg.lnk" << "progset.cfg";
    left.sort();
    want.sort();
    EXPECT_EQ(left, want);
    for (const QString& name : theirs)
        EXPECT_EQ(TestFolder::readAll(folder + name), "the presenter's") << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + "sub/inner.cfg"));
    EXPECT_EQ(TestFolder::readAll(t.path("outside.cfg")), QByteArray("keep"));
    // The only picture on the list is the attachment the mail is made from.
    for (const QString& name : ownSettingsFiles())
        EXPECT_TRUE(name == QLatin1String("Mirovex_graphic.jpg") || !name.endsWith(".jpg")) << name.toStdString();
}

TEST(ResetAllSettings, RefusesAnyOtherFolder)
{
    TestFolder t;
    // A home folder, a lowercase name and a suffixed name are all refused, and the file in each
    // stays.
    for (const QString& folder : {t.path("home/"), t.path("data/mirovex/"), t.path("data/Mirovex-old/")}) {
        TestFolder::write(folder + "MirovexA.cfg", "x");
        EXPECT_FALSE(resetAllSettings(folder));
        EXPECT_TRUE(QFileInfo::exists(folder + "MirovexA.cfg")) << folder.toStdString();
    }
    // A folder that does not exist is refused as well.
    EXPECT_FALSE(resetAllSettings(t.path("data/no-such/Mirovex/")));
    // A link named Mirovex to some other folder is not ours either.
    QFile::link(t.path("home"), t.path("data/Mirovex"));
    // The link's own name is Mirovex, but it leads to home, so it is refused and home's file
    // survives.
    EXPECT_FALSE(resetAllSettings(t.path("data/Mirovex/")));
    EXPECT_TRUE(QFileInfo::exists(t.path("home/MirovexA.cfg")));
}

} // namespace
