// The tool panel's two layouts: the presenter switches between them, and
// the choice is "Tip" in NotelD.cfg, read at the next start.
#include "annotate/panel/tfall.h"
#include "annotate/settings/notelsettings.h"
#include "annotate/shell/annotateapp.h"
#include "common/settings/settingsfile.h"
#include "common/settings/settingsfolder.h"
#include "common/ui/dialogs.h"
#include "tests/unit/testfolder.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace mirovex;

TEST(ToolPanelLayout, SwitchedByItsButtonWrittenAndReadAtStart)
{
    // The app builds real widgets, so a GUI application must exist first.
    test::ensureGuiApp();
    const test::TestFolder home;
    const QString folder = settingsFolder();
    // made is true only when this test created the settings folder itself, so only such a folder
    // is removed at the end.
    const bool made = !QFileInfo::exists(folder) && QDir().mkpath(folder);
    // Every modal dialog is rejected at once without being shown. The previous runner is kept so
    // it can be put back at the end.
    const ui::ModalRunner before = ui::setModalRunner([](QDialog&) { return int(QDialog::Rejected); });
    // The file is read afresh on each call, so the value seen is what the button's click has just
    // written.
    const auto tip = [] { return SettingsFile(notel::pathD()).read(notel::d::tip); };
    // Each call starts from no file, or from the given text, and builds a new app so that the
    // layout comes only from what is stored.
    const auto panelAt = [](const char* stored) {
        QFile::remove(notel::pathD());
        if (stored)
            test::TestFolder::write(notel::pathD(), stored);
        annotate::AnnotateApp app(std::nullopt, nullptr);
        return app.toolPanel().expanded();
    };
    // The stored layout at start: expanded by default, and for anything
    // that is not a layout.
    const struct {
        const char* stored;
        bool expanded;
    } starts[] = {
        {nullptr, true},
        {"[Aditional]\nTip=2\n", true},
        {"[Aditional]\nTip=1\n", false},
        {"[Aditional]\nTip=abc\n", true},
        {"\x01\x02garbage", true},
    };
    for (const auto& s : starts)
        EXPECT_EQ(panelAt(s.stored), s.expanded) << (s.stored ? s.stored : "(no file)");

    {
        QFile::remove(notel::pathD());
        annotate::AnnotateApp app(std::nullopt, nullptr);
        annotate::TfAll& panel = app.toolPanel();
        ASSERT_TRUE(panel.expanded());
        const QSize expanded = panel.size();
        QAbstractButton* button = panel.layoutButton();
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isChecked());
        // A click turns the compact layout on: the panel gets narrower, the button is unchecked,
        // and Tip becomes 1. A second click restores the exact earlier size and writes Tip=2.
        button->click();
        EXPECT_FALSE(panel.expanded());
        EXPECT_LT(panel.width(), expanded.width());
        EXPECT_FALSE(button->isChecked());
        EXPECT_EQ(tip(), 1);
        button->click();
        EXPECT_TRUE(panel.expanded());
        EXPECT_EQ(panel.size(), expanded);
        EXPECT_EQ(tip(), 2);
    }
    // The runner is restored before the folder is removed, so later tests get the runner they had.
    ui::setModalRunner(before);
    if (made)
        QDir(folder).removeRecursively();
}
