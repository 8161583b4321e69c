// The display program's one table of window levels: the order the program's
// rule gives its windows, how a window's classes find its level, and that
// no window the program makes is without one.
#include "display/shell/windowlevels.h"

#include "display/shell/startcontroller.h"
#include "display/shell/windowstacking.h"
#include "tests/unit/testfolder.h"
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

namespace {
std::vector<std::string> chain(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }
} // namespace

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
    std::optional<Level> before;
    for (const auto& [name, classes] : order) {
        const std::optional<Level> level = levels::levelOf(classes);
        ASSERT_TRUE(level) << name;
        if (before) {
            EXPECT_LT(int(*before), int(*level)) << name;
        }
        before = level;
    }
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

TEST(WindowLevels, EachClassOnce)
{
    std::set<std::string_view> seen;
    for (const levels::Entry& e : levels::table())
        EXPECT_TRUE(seen.insert(e.windowClass).second) << e.windowClass;
}

TEST(WindowLevels, EveryWindowTheProgramMakesHasALevel)
{
    // The windows of the whole program as the start controller makes them,
    // on the offscreen platform: a window class added anywhere without a
    // level in the table fails here.
    test::ensureGuiApp();
    const test::TestFolder home;
    // The program's settings folder is the one the first test asked for,
    // which may be gone by now.
    const QString folder = settingsFolder();
    const bool made = !QFileInfo::exists(folder) && QDir().mkpath(folder);
    const ui::ModalRunner before = ui::setModalRunner([](QDialog& d) {
        if (auto* box = qobject_cast<QMessageBox*>(&d))
            ADD_FAILURE() << box->text().toStdString();
        return int(QDialog::Rejected);
    });
    {
        StartController start(nullptr, nullptr);
        QStringList without;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Desktop)
                continue;
            if (!levelOfWindow(*w))
                without << QString::fromStdString(windowClasses(*w).front()) + QStringLiteral(" \"") + w->objectName() +
                               QLatin1Char('"');
        }
        EXPECT_TRUE(without.isEmpty()) << without.join(QStringLiteral(", ")).toStdString();
        QCoreApplication::sendPostedEvents();
    }
    ui::setModalRunner(before);
    if (made)
        QDir(folder).removeRecursively();
}
