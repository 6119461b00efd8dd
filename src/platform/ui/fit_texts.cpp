#include "fit_texts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace platform::ui {

namespace {

const char* const kFillsTheRest = "vvFillsTheRest";
const char* const kFitsItsOwnTexts = "vvFitsItsOwnTexts";

// A text as drawn: "&" marks the access key and takes no room, "&&" is one ampersand.
QString shownText(QString text) {
    text.replace(QStringLiteral("&&"), QString(QChar(1)));
    text.remove(u'&');
    text.replace(QChar(1), u'&');
    return text;
}

QString textOf(const QWidget& w) {
    if (const auto* label = qobject_cast<const QLabel*>(&w)) {
        return label->pixmap().isNull() && !label->wordWrap() ? label->text() : QString();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) {
        return button->text();
    }
    return QString();
}

// Whether a layout of the parent places `w`.
bool inLayout(const QWidget& w) {
    const QWidget* parent = w.parentWidget();
    return parent != nullptr && parent->layout() != nullptr &&
           parent->layout()->indexOf(const_cast<QWidget*>(&w)) >= 0;
}

}  // namespace

void markFillsTheRest(QWidget* control) {
    control->setProperty(kFillsTheRest, true);
}

void markFitsItsOwnTexts(QWidget* window) {
    window->setProperty(kFitsItsOwnTexts, true);
}

int textPadding(const QWidget& control) {
    QWidget& w = const_cast<QWidget&>(control);
    if (auto* check = qobject_cast<QCheckBox*>(&w)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        const QRect room =
            check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
        return check->width() - room.width();
    }
    if (auto* button = qobject_cast<QPushButton*>(&w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // The style draws the text a little inside its contents.
        return button->width() - room.width() + 4;
    }
    if (auto* label = qobject_cast<QLabel*>(&w)) {
        const QMargins m = label->contentsMargins();
        return m.left() + m.right() + 2 * (label->margin() + std::max(0, label->indent())) + 1;
    }
    return 0;
}

int textWidthNeeded(const QWidget& control) {
    const QString text = shownText(textOf(control));
    if (text.trimmed().isEmpty()) {
        return 0;
    }
    return control.fontMetrics().horizontalAdvance(text) + textPadding(control);
}

void fitTexts(QWidget* window) {
    if (window->property(kFitsItsOwnTexts).toBool()) {
        return;
    }
    std::vector<QWidget*> controls;
    for (QObject* o : window->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w != nullptr && !w->isWindow() && !inLayout(*w) &&
            !w->property(kFillsTheRest).toBool() && qobject_cast<QSizeGrip*>(w) == nullptr) {
            controls.push_back(w);
        }
    }
    // From left to right, so that what a control pushes has not been fitted yet.
    std::sort(controls.begin(), controls.end(),
              [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    constexpr int kGap = 4;
    // The controls widened or moved: only they can need a wider window.
    std::vector<QWidget*> touched;
    for (QWidget* c : controls) {
        if (c->isHidden()) {
            continue;
        }
        const int needed = textWidthNeeded(*c);
        if (needed == 0) {
            continue;
        }
        if (c->width() < needed) {
            c->resize(needed, c->height());
            touched.push_back(c);
        }
        // The controls to its right on its line keep clear of its text.
        const int textRight = c->x() + needed;
        const QRect band(c->x(), c->y(), needed, c->height());
        for (QWidget* other : controls) {
            if (other == c || other->isHidden() || other->x() <= c->x()) {
                continue;
            }
            const bool sameLine =
                other->y() < band.bottom() && other->y() + other->height() > band.top();
            if (sameLine && other->x() < textRight + kGap) {
                const int shift = textRight + kGap - other->x();
                for (QWidget* further : controls) {
                    if (further != c && further->x() >= other->x() &&
                        further->y() < band.bottom() &&
                        further->y() + further->height() > band.top()) {
                        further->move(further->x() + shift, further->y());
                        touched.push_back(further);
                    }
                }
            }
        }
    }
    int right = 0;
    for (const QWidget* c : touched) {
        right = std::max(right, c->x() + c->width());
    }
    if (touched.empty()) {
        return;
    }
    const int wanted = right + kGap * 2;
    if (window->minimumWidth() < wanted) {
        const bool fixed = window->minimumWidth() == window->maximumWidth();
        window->setMinimumWidth(wanted);
        if (fixed) {
            window->setMaximumWidth(wanted);
        }
    }
    if (window->width() < wanted) {
        window->resize(wanted, window->height());
    }
}

}  // namespace platform::ui
