#pragma once
// Every window, form and dialog of the program, made one after the other as a user meets them:
// on a record store with companies whose names and labels are as long as the fields hold, after
// a calculation, with a saved calculation. Each is shown without waiting, handed to the visitor
// and closed again.

#include <QString>
#include <functional>

class QWidget;

namespace testing_windows {

// `name` says which window it is; `title` is the title it must carry, exactly.
using Visitor = std::function<void(QWidget& window, const QString& name, const QString& title)>;

void forEveryWindow(const Visitor& visit);

}  // namespace testing_windows
