/*
 * Gives each test a private temporary home and the program's one GUI application. The constructor
 * saves HOME, XDG_DATA_HOME and XDG_CONFIG_HOME and then points them into a temporary directory
 * that goes away with the object. The destructor puts the saved values back, so two TestFolders in
 * one test must end in the reverse order of their start.
 */
#include "tests/unit/testfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace mirovex::test {

void ensureGuiApp()
{
    // QApplication keeps argc and argv by reference, so they are static to outlive it.
    static int argc = 1;
    static char name[] = "unit_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

TestFolder::TestFolder()
{
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
        const char* v = std::getenv(name);
        // An unset variable is kept as nullopt, apart from an empty one, so the destructor can
        // unset it again rather than leave it empty.
        saved_[name] = v ? std::optional<QByteArray>(v) : std::nullopt;
    }
    QDir().mkpath(path("home/Documents"));
    qputenv("HOME", QFile::encodeName(path("home")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
}

TestFolder::~TestFolder()
{
    for (const auto& [name, value] : saved_) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

QString TestFolder::path(const QString& relative) const
{
    return relative.isEmpty() ? dir_.path() : dir_.filePath(relative);
}

QByteArray TestFolder::readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void TestFolder::write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace mirovex::test
