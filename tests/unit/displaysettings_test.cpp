// The display settings program chosen for a desktop, over a search path of
// our own with fake programs in it.
#include "platform/displaysettings.h"
#include "tests/unit/testfolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace mirovex;
using mirovex::test::TestFolder;

namespace {
// Creates the folder if needed and puts a stub shell script named after program in it, with owner
// read, write and execute rights, so that a lookup on a path naming that folder finds a runnable
// program.
void install(const QString& folder, const char* program)
{
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + QLatin1String(program);
    TestFolder::write(path, "#!/bin/sh\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

TEST(DisplaySettingsProgram, TheDesktopsOwnElseARandrTool)
{
    TestFolder home;
    const QString all = home.path(QStringLiteral("all"));
    // One folder holding every candidate, so in the rows using it the desktop name alone decides
    // which program is chosen.
    for (const char* p : {"gnome-control-center", "kcmshell5", "xfce4-display-settings", "cinnamon-settings",
                          "mate-display-properties", "lxqt-config-monitor", "lxrandr", "arandr"})
        install(all, p);
    const QString onlyArandr = home.path(QStringLiteral("arandr"));
    install(onlyArandr, "arandr");
    const QString onlyLxrandr = home.path(QStringLiteral("lxrandr"));
    install(onlyLxrandr, "lxrandr");
    // Holds kcmshell5 and arandr but no gnome-control-center: GNOME falls back to arandr, while
    // "Unity:KDE" reaches KDE through its second name.
    const QString gnomeMissing = home.path(QStringLiteral("nognome"));
    install(gnomeMissing, "kcmshell5");
    install(gnomeMissing, "arandr");
    const QString empty = home.path(QStringLiteral("empty"));
    QDir().mkpath(empty);
    // Not executable: not a program.
    const QString notRunnable = home.path(QStringLiteral("plain"));
    QDir().mkpath(notRunnable);
    TestFolder::write(notRunnable + QStringLiteral("/arandr"), "#!/bin/sh\n");
    // The same stub as install writes, but without the execute right.
    QFile::setPermissions(notRunnable + QStringLiteral("/arandr"), QFile::ReadOwner | QFile::WriteOwner);

    const struct {
        const char* name;
        bool select;
        // desktops is a colon-separated list of names and path a colon-separated search path, so
        // one row can list two folders and test which program is preferred.
        QString desktops, path;
        const char* program; // null: none
        QStringList arguments;
    } cases[] = {
        {"ubuntu's GNOME", false, "ubuntu:GNOME", all, "gnome-control-center", {"display"}},
        {"KDE", false, "KDE", all, "kcmshell5", {"kcm_kscreen"}},
        {"XFCE, change", false, "XFCE", all, "xfce4-display-settings", {}},
        {"XFCE, select", true, "XFCE", all, "xfce4-display-settings", {"--minimal"}},
        {"Cinnamon", true, "X-Cinnamon", all, "cinnamon-settings", {"display"}},
        {"MATE, any case", false, "mate", all, "mate-display-properties", {}},
        {"LXQt", false, "LXQt", all, "lxqt-config-monitor", {}},
        {"LXDE", false, "LXDE", all, "lxrandr", {}},
        {"unknown desktop", false, "Openbox", all, "arandr", {}},
        {"no desktop named", true, "", all, "arandr", {}},
        {"the desktop's program missing", false, "GNOME", gnomeMissing, "arandr", {}},
        {"the second of two names", false, "Unity:KDE", gnomeMissing, "kcmshell5", {"kcm_kscreen"}},
        {"lxrandr anywhere", false, "", onlyLxrandr, "lxrandr", {}},
        {"arandr before lxrandr", false, "", onlyArandr + QLatin1Char(':') + onlyLxrandr, "arandr", {}},
        {"nothing installed", false, "GNOME", empty, nullptr, {}},
        {"not executable", false, "", notRunnable, nullptr, {}},
        {"empty search path", false, "GNOME", "", nullptr, {}},
    };
    for (const auto& c : cases) {
        // In these rows select changes the arguments only for XFCE, adding --minimal.
        const auto got = platform::displaySettingsProgram(c.select, c.desktops, c.path);
        if (!c.program) {
            EXPECT_FALSE(got) << c.name;
            continue;
        }
        // ASSERT ends the test here so that an empty result is never dereferenced below.
        ASSERT_TRUE(got) << c.name;
        // Folders differ per row, so only the file name is compared; the next line requires that
        // the program comes back as an absolute path.
        EXPECT_EQ(QFileInfo(got->program).fileName(), QLatin1String(c.program)) << c.name;
        EXPECT_TRUE(QFileInfo(got->program).isAbsolute()) << c.name;
        EXPECT_EQ(got->arguments, c.arguments) << c.name;
    }
}
