// The display program's one table of window levels: the order the program's
// rule gives its windows, how a window's classes find its level, and that
// no window the program makes is without one.
#include "display/shell/windowlevels.h"

#include "display/shell/startcontroller.h"
#include "display/shell/windowstacking.h"
#include "tests/unit/levelchecks.h"
#include "common/settings/settingsfolder.h"
#include "common/ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>

using namespace mirovex;
using levels::Level;

using test::chain;

TEST(WindowLevels, OurWindowsStandInTheRulesOrder)
{
    // Lowest first: the marking under everything of ours, then the target
    // and what is shown over it, toolbar, control panel, image window,
    // window picker, capture window, and every dialog and message box on top.
    const std::vector<std::pair<const char*, std::vector<std::string>>> order{
        {"marking", chain({"mirovex::MarkingOverlay", "QWidget", "QObject"})},
        {"target", chain({"mirovex::TFmonitor", "QWidget", "QObject"})},
        {"scrolling text over the target", chain({"mirovex::TFloatTXT", "QWidget", "QObject"})},
        {"toolbar", chain({"mirovex::TMainForm", "QWidget", "QObject"})},
        {"control panel", chain({"mirovex::TFoptions", "QWidget", "QObject"})},
        {"image window", chain({"mirovex::TFslika", "QWidget", "QObject"})},
        {"window picker", chain({"mirovex::TFselectWindow", "QDialog", "QWidget", "QObject"})},
        {"capture window", chain({"mirovex::TFsave", "QWidget", "QObject"})},
        {"message box", chain({"QMessageBox", "QDialog", "QWidget", "QObject"})},
    };
    test::expectRisingLevels(order, levels::levelOf);
}

TEST(WindowLevels, TheMostDerivedNamedClassDecides)
{
    const struct {
        std::vector<std::string> classes;
        std::optional<Level> want;
    } cases[] = {
        // A dialog of a feature, named nowhere: a dialog.
        {chain({"mirovex::editor::Tfarrow", "mirovex::ui::FixedDialog", "QDialog", "QWidget", "QObject"}), Level::Dialog},
        {chain({"QColorDialog", "QDialog", "QWidget", "QObject"}), Level::Dialog},
        // A QDialog that the table names itself keeps its own level.
        {chain({"mirovex::TfGrab", "QDialog", "QWidget", "QObject"}), Level::WindowPicker},
        {chain({"mirovex::editor::TFFullView", "QDialog", "QWidget", "QObject"}), Level::Picture},
        // A plain window of no named class has none: it must be given one.
        {chain({"QWidget", "QObject"}), std::nullopt},
        {chain({"mirovex::SomethingNew", "QWidget", "QObject"}), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(levels::levelOf(c.classes), c.want) << c.classes.front();
}

TEST(WindowLevels, EachClassOnce) { test::expectEachClassOnce(levels::table()); }

TEST(WindowLevels, EveryWindowTheProgramMakesHasALevel)
{
    test::expectEveryWindowHasALevel<StartController>([](const QWidget& w) { return levelOfWindow(w).has_value(); }, nullptr, nullptr);
}
