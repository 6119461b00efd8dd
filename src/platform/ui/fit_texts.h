#pragma once
// Texts that fit whatever the system font: the windows are laid out in dialog units of the
// design font, and a wider system font (or a larger one on a scaled desktop) would cut their
// texts or let a field cover its prompt.

class QTableView;
class QWidget;

namespace platform::ui {

// The room a label, button or check box leaves beside its text, in pixels: what it needs more
// than the text's own width. 0 for other widgets.
[[nodiscard]] int textPadding(const QWidget& control);
// The width a label, button or check box needs to show its whole text; 0 for other widgets and
// for controls without text.
[[nodiscard]] int textWidthNeeded(const QWidget& control);

// Widens every label, button and check box placed directly in `window` that its text does not
// fit, and moves the controls that stand to its right on the same line along, so that no text
// is cut or covered; controls that shared a left edge (a column of fields) keep sharing it. The
// window's minimum width (and its width) grows with them. Controls in a
// layout are left to the layout, and so is a control that takes the room the others leave (marked
// by markFillsTheRest()). Call once the window's controls are placed.
void fitTexts(QWidget* window);

// Marks a control that the window places in the room its other controls leave (the chart).
void markFillsTheRest(QWidget* control);
// Marks a window that fits its texts itself (by choosing their font); fitTexts leaves it alone.
void markFitsItsOwnTexts(QWidget* window);

// The width column `column` of `view` needs to show its title and every cell whole in the view's
// font: the widest text (a number without the blanks its picture pads it with) and the cell's
// margins, at least its design width.
[[nodiscard]] int columnWidthWanted(const QTableView& view, int column);
// The width `view` needs to show every column whole without scrolling sideways: the columns' wanted
// widths, its frame and room for its vertical scroll bar.
[[nodiscard]] int listWidthWanted(const QTableView& view);
// Gives every column of `view` the width it wants, as far as the list is wide; where it is too
// narrow, the text column `shrink` gives up room (its cells are elided in the middle) down to its
// title's width. Room to spare goes to the last column when it is the one that takes the rest of
// the list, else to `shrink`. Does nothing before the view is shown (its width means nothing yet).
void fitColumnsToCells(QTableView* view, int shrink);

}  // namespace platform::ui
