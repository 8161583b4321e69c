/*
 * Names a top-level widget's classes so a program's window-level table can look them up, and
 * builds the stacking lookup from that table. windowClasses puts the demangled C++ type first and
 * then walks the meta-object chain. levelsByClass wraps a class-to-level function in a callable
 * that finds the widget behind a QWindow, asks the table, and reports each unnamed class once on
 * stderr.
 */
#include "common/ui/windowclasses.h"

#include <QApplication>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace mirovex::ui {

namespace {
std::string demangled(const char* name)
{
    int status = 0;
    // The demangler allocates the result with malloc; a nonzero status means the name could not be
    // demangled, so the raw name is kept.
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && plain ? plain : name;
    std::free(plain);
    // Every occurrence is erased, so "(anonymous namespace)::Foo" becomes "Foo", and a nested one
    // loses each marker.
    for (const std::string anonymous = "(anonymous namespace)::";;) {
        const auto at = out.find(anonymous);
        if (at == std::string::npos)
            break;
        out.erase(at, anonymous.size());
    }
    return out;
}
} // namespace

std::vector<std::string> windowClasses(const QWidget& window)
{
    // The C++ class first: it names windows whose class declares no
    // meta-object of its own; then the meta-objects' chain up to QObject.
    std::vector<std::string> out{demangled(typeid(window).name())};
    for (const QMetaObject* m = window.metaObject(); m; m = m->superClass())
        if (out.back() != m->className())
            out.emplace_back(m->className());
    return out;
}

std::function<std::optional<int>(QWindow&)> levelsByClass(ClassLevel levelOf, const char* program)
{
    // `said` lives in this closure, so each returned function keeps its own set; `mutable` lets it
    // grow.
    return [levelOf = std::move(levelOf), program, said = QSet<QString>()](QWindow& handle) mutable -> std::optional<int> {
        // A QWindow that belongs to no top-level widget gets no level and no message.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() != &handle)
                continue;
            const std::vector<std::string> classes = windowClasses(*w);
            if (const std::optional<int> level = levelOf(classes))
                return level;
            const QString name = QString::fromStdString(classes.front());
            if (!said.contains(name)) {
                said.insert(name);
                std::fprintf(stderr, "%s: the window class %s has no stacking level\n", program, qPrintable(name));
            }
            return std::nullopt;
        }
        return std::nullopt;
    };
}

} // namespace mirovex::ui
