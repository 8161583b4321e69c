/*
 * Checks which capture backend is chosen from WAYLAND_DISPLAY, XDG_SESSION_TYPE and a forcing
 * value. The two variables are set for each case through EnvVar, which puts the environment back
 * when the case ends.
 */
#include "platform/screencastportal.h"

#include <QByteArray>

#include <gtest/gtest.h>

using mirovex::platform::CaptureBackend;
using mirovex::platform::chooseCaptureBackend;

namespace {
// Sets or clears an environment variable for the test's span.
class EnvVar {
public:
    // Records the old value, and whether the variable existed, before changing it; a null value
    // unsets the variable.
    EnvVar(const char* name, const char* value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    // Restores the old value, or unsets a variable that was absent. name_ is held as a pointer, so
    // the name must outlive the object.
    ~EnvVar()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};
} // namespace

TEST(CaptureBackend, SessionTypeAndTheForcingKey)
{
    // Forced values 1 and 2 override the environment; 0 and out-of-range values leave the choice
    // to the two variables.
    const struct {
        const char* waylandDisplay;
        const char* sessionType;
        int forced;
        CaptureBackend want;
    } cases[] = {
        {nullptr, nullptr, 0, CaptureBackend::X11},
        {nullptr, "x11", 0, CaptureBackend::X11},
        {"wayland-0", nullptr, 0, CaptureBackend::Portal},
        {"", "wayland", 0, CaptureBackend::Portal},
        {"wayland-0", "wayland", 1, CaptureBackend::X11}, // forced: rescue
        {nullptr, "x11", 2, CaptureBackend::Portal},       // forced: tests
        {nullptr, nullptr, 7, CaptureBackend::X11},        // a value out of range counts as 0
    };
    for (const auto& c : cases) {
        // Both guards live for one loop pass, so each case starts from the environment as the test
        // found it.
        EnvVar display("WAYLAND_DISPLAY", c.waylandDisplay);
        EnvVar type("XDG_SESSION_TYPE", c.sessionType);
        EXPECT_EQ(chooseCaptureBackend(c.forced), c.want)
            << (c.waylandDisplay ? c.waylandDisplay : "-") << " " << (c.sessionType ? c.sessionType : "-") << " " << c.forced;
    }
}
