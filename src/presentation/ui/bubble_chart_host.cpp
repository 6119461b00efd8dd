#include "presentation/ui/bubble_chart_host.h"

#include "presentation/ui/contour_legend.h"
#include "presentation/ui/contour_map_picture.h"

#include "platform/busy_cursor.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/fit_texts.h"
#include "platform/ui/growing_panel.h"
#include "platform/ui_chart/chart_control.h"
#include "presentation/messages.h"
#include "presentation/ui/wind_rose_picture.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <exception>

namespace presentation::ui {

namespace {

std::unique_ptr<platform::ui_chart::ChartControl> createControl(QWidget* parent, QString* error) {
    try {
        return std::make_unique<platform::ui_chart::ChartControl>(parent);
    } catch (const std::exception& e) {
        *error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        *error = text::kOnbekendeFout;
    }
    return nullptr;
}

}  // namespace

BubbleChartHost::BubbleChartHost(QWidget& window, const DialogRect& header,
                                 platform::MessageSink& messages, Factory factory)
    : QObject(&window),
      m_window(window),
      m_header(header),
      m_messages(messages),
      m_factory(factory ? std::move(factory) : Factory(createControl)) {
    m_window.installEventFilter(this);
}

BubbleChartHost::~BubbleChartHost() {
    m_window.removeEventFilter(this);
    // The panel may outlive the host among the window's children.
    if (m_panel) {
        m_panel->setRoomRight({});
    }
}

void BubbleChartHost::createOcx() {
    if (m_chart) {
        m_chart->hide();
        m_chart.reset();
    }
    QString error;
    m_chart = m_factory(&m_window, &error);
    if (!m_chart) {
        m_messages.show(platform::Message{QString(), createOcxErrorText(error)});
    } else {
        m_chart->hide();
        platform::ui::markFillsTheRest(m_chart.get());
    }
    resizeWindow();
}

void BubbleChartHost::resizeWindow() {
    if (m_resizing) {
        return;
    }
    m_resizing = true;
    const platform::ui::DialogUnits units(m_window.font());
    // Controls widened for a wide system font may reach further than the region: the chart
    // keeps its gap to them.
    const int regionRight = units.x(m_header.x + m_header.width + 4);
    int panelRight = m_panel ? m_panel->right() : 0;
    for (QObject* o : m_panel ? QObjectList() : m_window.children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Only the controls of the left-hand region (not the size grip in the corner).
        if (w != nullptr && w != m_chart.get() && !w->isWindow() && !w->isHidden() &&
            w->x() < regionRight) {
            panelRight = std::max(panelRight, w->geometry().right());
        }
    }
    QSize minimum = units.size(m_header.x + m_header.width + 50, m_header.y + m_header.height + 10);
    if (m_chart) {
        // Room for the chart at its smallest readable size beside the controls at their least.
        const int least = m_panel ? m_panel->minimumRight() : panelRight;
        const int chartLeft = std::max(regionRight, least + units.x(4));
        minimum = minimum.expandedTo(
            QSize(chartLeft + roomRightOfPanel() - units.x(4),
                  units.y(1) + chartMinimum().height() + units.y(20) + units.y(1)));
    }
    if (m_window.minimumSize() != minimum) {
        m_window.setMinimumSize(minimum);
    }
    if (m_window.width() < minimum.width() || m_window.height() < minimum.height()) {
        m_window.resize(std::max(m_window.width(), minimum.width()),
                        std::max(m_window.height(), minimum.height()));
    }
    const WindowLayout layout =
        resizeLayout(m_header, units.unitsX(m_window.width()), units.unitsY(m_window.height()));
    if (m_chart) {
        m_chart->setRepaint(false);
        QRect place =
            units.rect(layout.chart.x, layout.chart.y, layout.chart.width, layout.chart.height);
        if (panelRight + units.x(4) > place.left()) {
            place.setLeft(panelRight + units.x(4));
        }
        m_chart->setGeometry(place);
    }
    layoutChart(m_chart.get());
    if (m_legend != nullptr) {
        m_legend->place();
    }
    m_resizing = false;
}

QSize BubbleChartHost::chartMinimum() const {
    return m_chart ? m_chart->minimumSizeHint().expandedTo(QSize(m_leastWidth, 0)) : QSize();
}

int BubbleChartHost::roomRightOfPanel() const {
    // The gap, the chart and the margin right of it that the chart's place leaves, with a unit
    // for rounding the window's size to units.
    const platform::ui::DialogUnits units(m_window.font());
    return units.x(4) + chartMinimum().width() + units.x(4 - m_header.x) + units.x(1);
}

void BubbleChartHost::setPanel(platform::ui::GrowingPanel& panel) {
    m_panel = &panel;
    panel.setRoomRight([this] { return m_chart ? roomRightOfPanel() : 0; });
}

void BubbleChartHost::drawBubble(const calculation::Gridq& gridq, const QString& bedNaam,
                                 const calculation::ContourMap* contours) {
    if (m_chart) {
        presentation::drawBubble(*m_chart, gridq, bedNaam, m_equalScale, m_showGrid, contours);
        if (m_legend == nullptr || m_legend->parentWidget() != m_chart.get()) {
            m_legend = new ContourLegend(m_chart->chart(), m_chart.get());
        }
        m_legend->setMap(contours != nullptr ? *contours : calculation::ContourMap{});
    }
    if (m_showGridBox) {
        m_showGridBox->show();
    }
    m_window.update();
}

void BubbleChartHost::gridToggle() {
    if (m_chart) {
        presentation::gridToggle(*m_chart, m_showGrid);
    }
}

void BubbleChartHost::markRow(int32_t volgnummer) {
    if (m_chart) {
        m_chart->setMarkedLabel(volgnummer > 0 ? QString::number(volgnummer) : QString());
    }
}

QString BubbleChartHost::writePicture(const QString& homeDir) {
    if (!m_chart) {
        return QString();
    }
    const QString path = QDir(homeDir.trimmed()).filePath(kWordPlotFile);
    return m_chart->writePictureToFile(path) ? path : QString();
}

QString BubbleChartHost::writeReportPicture(const QString& homeDir, const calculation::Gridq& gridq,
                                            const QString& bedNaam) {
    if (!m_chart) {
        return QString();
    }
    const QString path = QDir(homeDir.trimmed()).filePath(kWordPlotFile);
    return drawChartPicture(gridq, bedNaam, path, kReportPictureSize, m_equalScale, m_showGrid)
               ? path
               : QString();
}

void BubbleChartHost::bindCheckBoxes(QCheckBox* showGridBox, QCheckBox* equalScaleBox,
                                     std::function<void()> redraw) {
    m_showGridBox = showGridBox;
    if (showGridBox != nullptr) {
        showGridBox->setChecked(m_showGrid);
        if (!m_chart || !m_chart->shown()) {
            showGridBox->hide();
        }
        connect(showGridBox, &QCheckBox::clicked, this, [this](bool checked) {
            m_showGrid = checked;
            gridToggle();
        });
    }
    if (equalScaleBox != nullptr) {
        equalScaleBox->setChecked(m_equalScale);
        connect(equalScaleBox, &QCheckBox::clicked, this,
                [this, redraw = std::move(redraw)](bool checked) {
                    m_equalScale = checked;
                    if (redraw) {
                        redraw();
                    }
                });
    }
}

bool BubbleChartHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::Resize) {
        resizeWindow();
    }
    if (watched == &m_window && event->type() == QEvent::Show) {
        // Controls widened when the window is shown push the chart along.
        QTimer::singleShot(0, this, [this] { resizeWindow(); });
    }
    return QObject::eventFilter(watched, event);
}

ReportResult makeReport(BubbleChartHost& chart, ReportInput input, const QString& homeDir,
                        const QString& outputDir, platform::MessageSink& messages,
                        DocumentOpener& opener, platform::BusyCursor* busy) {
    std::optional<platform::BusyScope> scope;
    if (busy != nullptr) {
        scope.emplace(*busy);
    }
    // Drawn from the report's own data at the report's size: never what the screen happens to
    // show after a resize.
    input.picturePath = chart.writeReportPicture(homeDir, input.gridq, input.bedNaam);
    // The contour map, when the calculation has one, for its page.
    (void)writeContourMapOf(input, homeDir);
    // The wind rose of the weather the loads were computed from; none when the version line names
    // no weather the program ships (a run not yet made).
    const QString rose = QDir(homeDir).filePath(kWindRoseFile);
    QString roseError;
    if (writeWindRoseOfResult(input.facts.wolkanVersieNr, rose, input.windRoseTitle, roseError)) {
        input.windRosePath = rose;
    }
    // The report keeps the cursor busy itself and restores it before any message.
    if (scope) {
        scope->restore();
    }
    return writeReport(input, outputDir, messages, opener, busy);
}

bool drawChartPicture(const calculation::Gridq& gridq, const QString& bedNaam, const QString& path,
                      QSize size, bool equalScale, bool showGrid) {
    // The chart on a parent that is never shown: a chart shows itself once it has data, and
    // without a parent that would open a window while the report is made.
    QWidget holder;
    platform::ui_chart::ChartControl control(&holder);
    control.resize(size);
    layoutChart(&control);
    presentation::drawBubble(control, gridq, bedNaam, equalScale, showGrid);
    return control.writePictureToFile(path);
}

}  // namespace presentation::ui
