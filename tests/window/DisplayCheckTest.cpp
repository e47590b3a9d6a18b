// Starting without a display gives a message instead of a crash.
#include "window/DisplayCheck.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

// Saves one environment variable's state on construction and restores it on destruction, so the
// cases below leave the test process's environment as they found it.
class Environment
{
public:
    // FHad tells unset apart from set-but-empty, since qgetenv returns an empty array for both.
    explicit Environment(const char *name) : FName(name), FHad(qEnvironmentVariableIsSet(name))
    {
        FValue = qgetenv(name);
    }
    ~Environment()
    {
        if (FHad)
            qputenv(FName, FValue);
        else
            qunsetenv(FName);
    }
    // Null unsets the variable, while an empty string sets it to empty.
    void Set(const char *value) const
    {
        if (value)
            qputenv(FName, value);
        else
            qunsetenv(FName);
    }

private:
    const char *FName;
    bool FHad;
    QByteArray FValue;
};

TEST(DisplayCheck, OnlyAMachineWithoutAnyDisplayGetsTheMessage)
{
    const Environment platform("QT_QPA_PLATFORM"), x11("DISPLAY"), wayland("WAYLAND_DISPLAY");
    // Each row expects the message exactly when no platform, X display or Wayland display is
    // given, and empty values count as missing.
    const struct
    {
        const char *platform, *display, *wayland;
        bool message;
    } cases[] = {
        {nullptr, nullptr, nullptr, true},      {"", "", "", true},
        {nullptr, ":0", nullptr, false},        {nullptr, nullptr, "wayland-0", false},
        {"offscreen", nullptr, nullptr, false},
    };
    for (const auto &c : cases) {
        platform.Set(c.platform);
        x11.Set(c.display);
        wayland.Set(c.wayland);
        const QString message = MissingDisplayMessage();
        EXPECT_EQ(!message.isEmpty(), c.message);
        // The message must fit on a single line.
        EXPECT_FALSE(message.contains(u'\n'));
    }
}

} // namespace
