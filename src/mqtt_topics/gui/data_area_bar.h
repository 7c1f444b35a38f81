#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mqtt_topics/data_map.h"
#include "mqtt_topics/data_map_view.h"

namespace tessera {

class MessageTable;

namespace gui {

// Red: the rows and findings with a warning.
inline const QColor kWarningColour(0xd6, 0x27, 0x28);

// One data area as a horizontal bar with a scale below: the part the EtherNet/IP connection
// exchanges shaded, each mapped row a coloured segment (rows sharing bytes in stacked lanes),
// rows with a warning in red. The pointer over a segment shows its row, topic, type and bytes;
// a click on one reports its row. The bar shows a span of the area's bytes: when the map
// opens the exchanged bytes if the connection exchanges fewer than the area holds
// (default_byte_span), else the whole area; the mouse wheel zooms around the byte under the
// pointer, Shift with the wheel (or a sideways wheel) moves along, and fit_used_bytes spans
// the rows. Once zoomed, the span stays as the user left it while the map follows the grids.
class DataAreaBar final : public QWidget {
    Q_OBJECT
public:
    DataAreaBar(const MessageTable& messages, QWidget* parent = nullptr);

    void set_area(const AreaMap& area);
    const AreaMap& area() const { return area_; }

    // The bytes shown, and the width of one byte in pixels.
    ByteSpan span() const { return span_; }
    double pixels_per_byte() const;
    void set_span(ByteSpan span);
    void fit_used_bytes();
    // Zoom in (factor above 1) or out around a byte; the byte keeps its place.
    void zoom(double factor, std::int64_t anchor);
    // The byte under an x position of the bar.
    std::int64_t byte_at(double x) const;

    // The segments as drawn: one per mapped row, in the order of AreaMap::rows.
    struct Segment {
        QRectF rect;
        std::size_t row = 0;  // the user's row number
        bool warning = false;
    };
    const std::vector<Segment>& segments() const { return segments_; }
    // The segment under a point, from the top-most one drawn; nullptr when there is none.
    const Segment* segment_at(QPointF point) const;
    // The tooltip text of a row's segment.
    QString segment_tip(std::size_t row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void row_clicked(std::size_t row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    int bar_height() const;
    QRectF bar_rect() const;
    double x_of(std::int64_t byte) const;
    void lay_out_segments();

    const MessageTable& messages_;
    AreaMap area_;
    std::vector<std::size_t> lanes_;
    std::vector<bool> warned_;
    std::size_t lane_count_ = 1;
    std::vector<Segment> segments_;
    ByteSpan span_{0, 1};
    bool zoomed_ = false;  // the user chose the span: kept while the map follows the grids
};

}  // namespace gui
}  // namespace tessera
