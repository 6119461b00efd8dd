#pragma once
// The left-hand panel of a window whose right-hand part is a chart: its controls are laid out in
// dialog units for the window's design size, and as the window grows the panel grows with it. Its
// lists take the extra height, in the shares given, and the controls below them move down; it
// widens as far as its lists want to show every cell whole, up to a share of the window's width
// and leaving the room kept right of it, and its controls widen and move along in proportion. The
// chart keeps the rest of the window.
//
//     GrowingPanel panel(window, designSize);
//     panel.addList(pointList, 1, [&] { return listWidthWanted(*pointList); });
//     connect(&panel, &GrowingPanel::laidOut, ...);  // fit the columns, place the chart
//     panel.layOut();  // after the lists' rows changed; it follows every resize itself
//
// After each layout it signals laidOut(), for the window to fit its lists' columns and to place
// its chart right of the panel.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <functional>
#include <vector>

class QWidget;

namespace platform::ui {

class GrowingPanel : public QObject {
    Q_OBJECT
public:
    // The share of the window's width the panel may take at most.
    static constexpr double kMaxShare = 0.6;

    // `designSize`: the window's design size in pixels, for which its controls are placed. The
    // panel's controls are the window's direct children left of `designRight` (pixels), the right
    // edge of the region the window reserves for them.
    GrowingPanel(QWidget& window, QSize designSize, int designRight);
    ~GrowingPanel() override;

    // A list that takes `heightShare` parts of the extra height and wants `wantedWidth` pixels.
    void addList(QWidget* list, int heightShare, std::function<int()> wantedWidth);
    // Places the controls for the window's size. Before the window is first shown (when its
    // controls still get their final widths) it does nothing.
    void layOut();
    // The right edge of the panel as laid out, in pixels.
    [[nodiscard]] int right() const;
    // Its right edge at its design width, the least it takes, in pixels.
    [[nodiscard]] int minimumRight() const { return m_designRight; }
    // The pixels the window keeps right of the panel (for a chart at its smallest readable size):
    // the panel widens only as far as it leaves them.
    void setRoomRight(std::function<int()> pixels) { m_roomRight = std::move(pixels); }

signals:
    // After every layOut(): the lists have their sizes (for fitting their columns) and the panel
    // its right edge (for placing the chart).
    void laidOut();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Control {
        QPointer<QWidget> widget;
        QRect design;
    };
    struct List {
        QPointer<QWidget> widget;
        int share = 0;
        std::function<int()> wanted;
    };
    void capture();

    QWidget& m_window;
    QSize m_designSize;
    int m_designRight = 0;
    int m_right = 0;
    bool m_captured = false;
    bool m_layingOut = false;
    std::vector<Control> m_controls;
    std::vector<List> m_lists;
    std::function<int()> m_roomRight;
};

}  // namespace platform::ui
