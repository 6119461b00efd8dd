#pragma once
// What the program sets for the whole application before its first window: its name (for the
// settings and the help), the window font and the program's icon. It sets no display name: the
// window system shows each window's title exactly as the window gives it ("SV06 - Berekenen"),
// with nothing appended.

namespace shell::ui {

// Call once, right after the QApplication is made.
void setUpApplication();

}  // namespace shell::ui
