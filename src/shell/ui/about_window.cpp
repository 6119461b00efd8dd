/*
 * Builds the fixed-size About window. Every part is placed from the boxes in core::about, the two
 * logos are drawn by artwork to fit their labels, and each text gets a font shrunk until it fits
 * its box. The ProgramWindow made in the constructor is what open later uses to restore the saved
 * placement before showing the window.
 */
#include "about_window.h"

#include "platform/ui/dialog_units.h"
#include "platform/ui/fit_texts.h"
#include "shell/ui/artwork.h"
#include "shell/ui/core/about.h"
#include "shell/ui/program_window.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>

namespace shell::ui {

namespace {

QLabel* textLabel(QWidget* parent, const QString& name, const QString& text,
                  const platform::ui::DialogUnits& du, const core::about::Box& box) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    du.place(label, box.x, box.y, box.w, box.h);
    return label;
}

// Arial at `points`, made smaller where the text would not fit its box in this font.
QFont fittingFont(const QString& text, int points, QSize box) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    // Steps down one point at a time from `points` to 6 and stops at the first size that fits,
    // allowing 4 pixels more height than the box. If even 6 does not fit, the font stays at 6, the
    // last size set. For example, a text too wide at 22 and 21 points but fitting at 20 comes back
    // at 20.
    for (int p = points; p >= 6; --p) {
        font.setPointSize(p);
        const QFontMetrics m(font);
        if (m.horizontalAdvance(text) <= box.width() && m.height() <= box.height() + 4) {
            break;
        }
    }
    return font;
}

}  // namespace

AboutWindow::AboutWindow(core::WindowServices& services) : QWidget(nullptr) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Its texts are set in a font made to fit their boxes.
    platform::ui::markFitsItsOwnTexts(this);
    setObjectName(QStringLiteral("AboutQuickWolkan"));
    setWindowTitle(core::about::kTitle);
    m_program = new ProgramWindow(this, shell::windows::kAbout, services, false);
    const platform::ui::DialogUnits& du = platform::ui::DialogUnits::standard();
    // The size is fixed, so the user cannot resize the window, and the widths below that are taken
    // from width() are final here.
    setFixedSize(du.size(core::about::kWidth, core::about::kHeight));
    setAutoFillBackground(true);

    auto* maker = new QLabel(this);
    maker->setObjectName(QStringLiteral("?MAKERLOGO"));
    du.place(maker, core::about::kMakerLogo.x, core::about::kMakerLogo.y, core::about::kMakerLogo.w,
             core::about::kMakerLogo.h);
    // The logo is drawn only after place has sized the label, so the picture matches the label's
    // pixels exactly.
    maker->setPixmap(QPixmap::fromImage(artwork::makerLogo(maker->size())));
    maker->setToolTip(core::about::kMaker);

    // The product's name and version run to the window's right edge.
    auto* product = textLabel(this, QStringLiteral("?PRODUCT"), core::about::kProduct, du,
                              core::about::kProductText);
    // The box from kProductText is widened to the window's right edge before the font is fitted,
    // so fittingFont measures against this wider box.
    product->resize(width() - product->x(), product->height());
    product->setFont(
        fittingFont(core::about::kProduct, core::about::kProductPoints, product->size()));
    auto* version = textLabel(this, QStringLiteral("?VERSION"), core::about::kVersion, du,
                              core::about::kVersionText);
    version->setFont(
        fittingFont(core::about::kVersion, core::about::kVersionPoints, version->size()));

    auto* line1 = textLabel(this, QStringLiteral("?MINISTRY1"), core::about::kMinistryLine1, du,
                            core::about::kMinistryText1);
    auto* line2 = textLabel(this, QStringLiteral("?MINISTRY2"), core::about::kMinistryLine2, du,
                            core::about::kMinistryText2);
    // Unlike fittingFont, this keeps each label's own font family, checks only the width, and
    // shrinks by one point down to no less than 6.
    for (QLabel* line : {line1, line2}) {
        line->resize(width() - line->x(), line->height());
        // A system font wider than the design font must not cut the ministry's name off.
        QFont font = line->font();
        while (font.pointSize() > 6 &&
               QFontMetrics(font).horizontalAdvance(line->text()) > line->width()) {
            font.setPointSize(font.pointSize() - 1);
        }
        line->setFont(font);
    }

    auto* ministry = new QLabel(this);
    ministry->setObjectName(QStringLiteral("?MINISTRYLOGO"));
    du.place(ministry, core::about::kMinistryLogo.x, core::about::kMinistryLogo.y,
             core::about::kMinistryLogo.w, core::about::kMinistryLogo.h);
    // The picture keeps its proportions inside its box.
    ministry->setAlignment(Qt::AlignCenter);
    // The picture is drawn at its own fixed pixel size and is scaled to the label here.
    ministry->setPixmap(
        QPixmap::fromImage(artwork::ministryLogo())
            .scaled(ministry->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ministry->setToolTip(core::about::kMinistryLine1 + QLatin1Char(' ') +
                         core::about::kMinistryLine2);
}

// Placement is restored before show, so the window first appears where its settings section says.
// The returned pointer becomes invalid once the user closes the window, because WA_DeleteOnClose
// deletes it.
AboutWindow* AboutWindow::open(core::WindowServices& services) {
    auto* window = new AboutWindow(services);
    window->m_program->restorePlacement();
    window->show();
    return window;
}

}  // namespace shell::ui
