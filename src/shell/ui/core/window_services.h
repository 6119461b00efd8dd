#pragma once
// What every window of the program is given: where its messages go, the busy cursor, help, and
// the settings file that keeps window positions. main builds one set for the program; tests build
// one with a recording sink, a recording cursor and a settings file of their own.

#include "platform/busy_cursor.h"
#include "platform/messages.h"
#include "platform/settings_file.h"
#include "platform/ui/core/help.h"

namespace shell::ui::core {

struct WindowServices {
    platform::MessageSink& messages;
    platform::BusyCursor& busy;
    platform::ui::core::HelpService& help;
    platform::SettingsFile& settings;
};

}  // namespace shell::ui::core
