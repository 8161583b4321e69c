// Checks a program's table of window levels against itself and against the
// windows the program really makes.
#pragma once

#include "common/settings/settingsfolder.h"
#include "common/ui/dialogs.h"
#include "common/ui/windowclasses.h"
#include "tests/unit/testfolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirovex::test {

// A window's class chain as windowClasses gives it, most derived first.
inline std::vector<std::string> chain(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

// Each named window, lowest first, has a level strictly above the one
// before it.
template <typename LevelOf>
void expectRisingLevels(const std::vector<std::pair<const char*, std::vector<std::string>>>& order, LevelOf levelOf)
{
    std::optional<int> before;
    for (const auto& [name, classes] : order) {
        const auto level = levelOf(classes);
        ASSERT_TRUE(level) << name;
        if (before) {
            EXPECT_LT(*before, int(*level)) << name;
        }
        before = int(*level);
    }
}

template <typename Level>
void expectEachClassOnce(std::span<const ui::LevelEntry<Level>> table)
{
    std::set<std::string_view> seen;
    for (const ui::LevelEntry<Level>& e : table)
        EXPECT_TRUE(seen.insert(e.windowClass).second) << e.windowClass;
}

// Makes the whole program (`Program`, as its start makes every window) on the
// offscreen platform, in a settings folder of its own, and expects each of
// its top-level windows to have a level by `levelOf`: a window class added
// anywhere without a level in the table fails here. Menus and tooltips are
// never asked about.
template <typename Program, typename LevelOf, typename... Args>
void expectEveryWindowHasALevel(LevelOf levelOf, Args&&... args)
{
    ensureGuiApp();
    const TestFolder home;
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
        Program program(std::forward<Args>(args)...);
        QStringList without;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Desktop)
                continue;
            if (!levelOf(*w))
                without << QString::fromStdString(ui::windowClasses(*w).front()) + QStringLiteral(" \"") + w->objectName() +
                               QLatin1Char('"');
        }
        EXPECT_TRUE(without.isEmpty()) << without.join(QStringLiteral(", ")).toStdString();
        QCoreApplication::sendPostedEvents();
    }
    ui::setModalRunner(before);
    if (made)
        QDir(folder).removeRecursively();
}

} // namespace mirovex::test
