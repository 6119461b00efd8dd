/*
 * Builds and fills the weather controls shown below the point list. buildMeteoControls makes the
 * optional Meteo drop-down with its prompt, and stacks the version label and the warnings label in
 * one shared box. showVersion later sets the texts of those two labels.
 */
#include "calculation/ui/meteo_controls.h"

#include "calculation/meteo_choice.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace calculation::ui {

void buildMeteoControls(platform::ui::FormBuilder& form, platform::ui::Place lines,
                        platform::ui::Place choice, QLabel*& versie, QLabel*& warnings,
                        QComboBox** meteo) {
    if (meteo != nullptr) {
        *meteo = form.dropList(u"?METEO", {choice.x + 30, choice.y, choice.w - 30, choice.h}, {});
        // The items are added in the order of kMeteoChoices, after the empty list that dropList
        // was given.
        for (const calculation::MeteoChoice c : calculation::kMeteoChoices) {
            (*meteo)->addItem(calculation::meteoLabel(c));
        }
        form.prompt(u"&Meteo:", {choice.x, choice.y + 2, 28, 10}, *meteo);
    }
    // One box for both texts, so that the warnings follow the version line however many lines
    // it takes.
    versie = form.text(u"?VERSIENRREGEL", u"", lines);
    // The box takes the place and size that the form gave the version label, so the pair fills
    // exactly `lines`.
    auto* box = new QWidget(versie->parentWidget());
    box->setGeometry(versie->geometry());
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    warnings = new QLabel(box);
    warnings->setObjectName(QStringLiteral("?WAARSCHUWINGEN"));
    for (QLabel* label : {versie, warnings}) {
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // The version label is moved into the box so that the layout, not the form's fixed geometry,
    // places it. The stretch keeps both labels at the top.
    versie->setParent(box);
    layout->addWidget(versie);
    layout->addWidget(warnings);
    layout->addStretch(1);
    QPalette red = warnings->palette();
    // kWarningColor is 0x00BBGGRR, so its low byte is red: 0x0000FF becomes QColor(255, 0, 0).
    red.setColor(QPalette::WindowText, QColor(kWarningColor & 0xFF, (kWarningColor >> 8) & 0xFF,
                                              (kWarningColor >> 16) & 0xFF));
    warnings->setPalette(red);
    box->show();
}

void showVersion(QLabel* versie, QLabel* warnings, const QString& versionText,
                 const QStringList& warningList) {
    versie->setText(versionText);
    // Each warning gets its own line.
    warnings->setText(warningList.join(QLatin1Char('\n')));
    warnings->setVisible(!warningList.isEmpty());
}

}  // namespace calculation::ui
