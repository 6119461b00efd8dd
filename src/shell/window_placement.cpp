/*
 * Converts window placements to and from keys in a settings section, and reads and writes the sort
 * header setting. A section counts as stored only when its Maximize key is Yes or No. The
 * position, and the size for resizable windows, are read key by key, so a missing or bad number
 * keeps the opened value.
 */
#include "shell/window_placement.h"

#include "shell/messages.h"
#include "shell/window_ids.h"

#include <QDir>

#include <optional>

namespace shell {
namespace {

const QString kMaximize = QStringLiteral("Maximize");
const QString kMinimize = QStringLiteral("Minimize");
const QString kXPos = QStringLiteral("XPos");
const QString kYPos = QStringLiteral("YPos");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");

// An absent key, or text that is not a whole number such as "12px", gives nullopt.
std::optional<int> number(const platform::IniDocument& doc, QStringView section, QStringView key) {
    const auto text = doc.value(section, key);
    if (!text) {
        return std::nullopt;
    }
    bool ok = false;
    const int v = text->toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

}  // namespace

WindowPlacement restorePlacement(const platform::IniDocument& doc, QStringView section,
                                 WindowPlacement opened) {
    const auto maximize = doc.value(section, kMaximize);
    // Any other Maximize value, or none at all, returns the opened placement unchanged, minimized
    // flag included.
    if (!maximize || (*maximize != kYes && *maximize != kNo)) {
        return opened;
    }
    WindowPlacement p = opened;
    const bool storedMaximized = *maximize == kYes;
    // A stored No clears maximized; a stored Yes sets it after the numbers are read, and
    // savePlacement removes those numbers for a maximized window.
    if (!storedMaximized) {
        p.maximized = false;
    }
    if (const auto x = number(doc, section, kXPos)) {
        p.x = *x;
    }
    if (const auto y = number(doc, section, kYPos)) {
        p.y = *y;
    }
    // Width and Height count only when the opened placement is resizable.
    if (p.resizable) {
        if (const auto w = number(doc, section, kWidth)) {
            p.width = *w;
        }
        if (const auto h = number(doc, section, kHeight)) {
            p.height = *h;
        }
    }
    if (storedMaximized) {
        p.maximized = true;
    }
    // Minimized is set only when the key is exactly Yes; a missing key gives false.
    p.minimized = doc.value(section, kMinimize) == kYes;
    return p;
}

WindowPlacement restorePlacement(const platform::SettingsFile& settings, QStringView section,
                                 WindowPlacement opened) {
    return restorePlacement(settings.read(), section, opened);
}

void savePlacement(platform::IniDocument& doc, QStringView section,
                   const WindowPlacement& placement) {
    doc.setValue(section, kMaximize, placement.maximized ? kYes : kNo);
    doc.setValue(section, kMinimize, placement.minimized ? kYes : kNo);
    // The position is written only for a normal window and removed otherwise, so a later restore
    // keeps the opened position; the size also needs a resizable window.
    const bool normal = !placement.maximized && !placement.minimized;
    if (normal) {
        doc.setValue(section, kXPos, QString::number(placement.x));
        doc.setValue(section, kYPos, QString::number(placement.y));
    } else {
        doc.remove(section, kXPos);
        doc.remove(section, kYPos);
    }
    if (normal && placement.resizable) {
        doc.setValue(section, kWidth, QString::number(placement.width));
        doc.setValue(section, kHeight, QString::number(placement.height));
    } else {
        doc.remove(section, kWidth);
        doc.remove(section, kHeight);
    }
}

bool savePlacement(platform::SettingsFile& settings, QStringView section,
                   const WindowPlacement& placement) {
    // The whole edit goes through update, whose result reports whether the file was kept.
    return settings.update(
        [&](platform::IniDocument& doc) { savePlacement(doc, section, placement); });
}

QString readSortHeader(const platform::SettingsFile& settings) {
    return settings.value(kSortHeaderSection, kSortHeaderKey).value_or(QString());
}

bool writeSortHeader(platform::SettingsFile& settings, QStringView sortHeader) {
    return settings.setValue(kSortHeaderSection, kSortHeaderKey, sortHeader);
}

void tellSettingsNotKept(platform::SettingsFile& settings, platform::MessageSink& messages) {
    // After the first warning the settings object remembers that it was told, so later failures
    // stay silent.
    if (settings.failureTold()) {
        return;
    }
    settings.setFailureTold();
    messages.show(platform::Message{
        messages::kSettingsTitle,
        messages::settingsNotKept(QDir::toNativeSeparators(settings.path()), settings.failure()),
        platform::Icon::Warning});
}

}  // namespace shell
