// What the tests on a private desktop do besides reading pixels back: real
// input through xdotool, and a still window of colour stripes to mirror.
#pragma once

#include <cstdint>

#include <QPoint>
#include <QRgb>
#include <QStringList>
#include <QWidget>

namespace mirovex::test {

// Runs xdotool with the arguments; true when it ran and succeeded.
bool xdotool(const QStringList& args);
// The same while this process goes on handling its events, so each step of
// a slow drag arrives as it happens, not all at once afterwards.
bool xdotoolLive(const QStringList& args);
// What a program (xprop, xdotool, ...) prints on its standard output.
QString programOutput(const QString& program, const QStringList& args);
// A left-button drag from `a` to `b` by way of their middle, in root pixels.
bool drag(QPoint a, QPoint b);
// With MIROVEX_SHOT_DIR set, the whole screen as it is now into NAME.png in
// that folder, for a person to look at (never a verdict).
void shot(const char* name);
// Whether the window manager stacks `upper` above `lower`
// (_NET_CLIENT_LIST_STACKING, bottom first).
bool stackedAbove(std::uint32_t upper, std::uint32_t lower);

// Counts the changes of one property of the root from its making on, read
// on a connection of its own: a request the window manager handles shows
// when it has handled it (it rewrites _NET_CLIENT_LIST_STACKING after every
// restack), whatever the stack looks like afterwards.
class RootPropertyChanges {
public:
    explicit RootPropertyChanges(const char* property);
    ~RootPropertyChanges();
    RootPropertyChanges(const RootPropertyChanges&) = delete;
    RootPropertyChanges& operator=(const RootPropertyChanges&) = delete;
    int count();

private:
    void* connection_;
    std::uint32_t atom_ = 0;
    int count_ = 0;
};

// Another program's window for the tests: one colour, and it counts the
// presses that reach it.
inline constexpr QRgb kPattern = 0x20A040;
class PatternWindow : public QWidget {
public:
    PatternWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}
    int presses = 0;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Eight stripes of strong colours with a white block in the middle:
// areas of one colour, and edges that show where a picture went.
class ColourStripes : public QWidget {
public:
    ColourStripes() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace mirovex::test
