// The annotation program's one table of window levels: the order its rule
// gives its windows (the board lowest, the toolbar above other programs'
// windows but under every window opened from it), how a window's classes
// find its level, and that no window the program makes is without one.
#include "annotate/shell/windowlevels.h"

#include "annotate/shell/annotateapp.h"
#include "annotate/shell/windowstacking.h"
#include "common/settings/settingsfolder.h"
#include "common/ui/dialogs.h"
#include "common/ui/windowclasses.h"
#include "tests/unit/levelchecks.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>

using namespace mirovex;
using annotate::levels::Level;
namespace levels = annotate::levels;

using test::chain;

TEST(AnnotateLevels, OurWindowsStandInTheRulesOrder)
{
    // Lowest first. Each row must be strictly above the one before it.
    const std::vector<std::pair<const char*, std::vector<std::string>>> order{
        {"board", chain({"mirovex::annotate::TfBoard", "QWidget", "QObject"})},
        {"cut-out frame", chain({"mirovex::annotate::TfIzrez", "QWidget", "QObject"})},
        {"toolbar", chain({"mirovex::annotate::TFloat", "QWidget", "QObject"})},
        {"tool panel", chain({"mirovex::annotate::TfAll", "QWidget", "QObject"})},
        {"preview", chain({"mirovex::annotate::Tfprev", "QMainWindow", "QWidget", "QObject"})},
        {"settings window", chain({"mirovex::annotate::TfSettings", "QWidget", "QObject"})},
        {"message box", chain({"QMessageBox", "QDialog", "QWidget", "QObject"})},
    };
    test::expectRisingLevels(order, levels::levelOf);
    // Beside each other: what stands in for the board in Desktop mode, the
    // toolbar's strip and tray button, the Stamps window by the settings.
    const std::vector<std::pair<const char*, const char*>> same{
        {"mirovex::annotate::TPassThrough", "mirovex::annotate::TfBoard"},
        {"mirovex::annotate::TfMinimal", "mirovex::annotate::TFloat"},
        {"mirovex::annotate::TfMenu", "mirovex::annotate::TFloat"},
        {"mirovex::annotate::TfTisk", "mirovex::annotate::TfSettings"},
    };
    for (const auto& [a, b] : same)
        EXPECT_EQ(levels::levelOf(chain({a, "QWidget", "QObject"})), levels::levelOf(chain({b, "QWidget", "QObject"}))) << a;
}

TEST(AnnotateLevels, TheMostDerivedNamedClassDecides)
{
    const struct {
        std::vector<std::string> classes;
        std::optional<Level> want;
    } cases[] = {
        // The Stamps window is a dialog, but a window of its own level.
        {chain({"mirovex::annotate::TfTisk", "QDialog", "QWidget", "QObject"}), Level::Window},
        // Its sequence dialogs and every other dialog: dialogs.
        {chain({"mirovex::annotate::TNumberDialog", "QDialog", "QWidget", "QObject"}), Level::Dialog},
        {chain({"mirovex::ui::TfdrawText", "mirovex::ui::FixedDialog", "QDialog", "QWidget", "QObject"}), Level::Dialog},
        // A plain window of no named class has none: it must be given one.
        {chain({"QWidget", "QObject"}), std::nullopt},
        {chain({"mirovex::annotate::SomethingNew", "QWidget", "QObject"}), std::nullopt},
        // The display program's windows are not this program's.
        {chain({"mirovex::TMainForm", "QWidget", "QObject"}), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(levels::levelOf(c.classes), c.want) << c.classes.front();
}

TEST(AnnotateLevels, EachClassOnce) { test::expectEachClassOnce(levels::table()); }

TEST(AnnotateLevels, EveryWindowTheProgramMakesHasALevel)
{
    test::expectEveryWindowHasALevel<annotate::AnnotateApp>([](const QWidget& w) { return annotate::levelOfWindow(w).has_value(); }, std::nullopt, nullptr);
}
