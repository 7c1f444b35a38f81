/*
 * Draws one AreaMap as a widget: a bar whose x axis runs over span_, the byte range shown, with
 * each mapped row a rectangle in its lane and a scale of byte numbers below. set_area works out
 * the lanes, the warnings and the lane count, then lay_out_segments turns each row into a Segment.
 * Painting, clicks and tooltips all read segments_, so every change of span, area or width lays
 * them out again. The wheel zooms or pans by passing a new span to set_span, which marks the span
 * as the user's choice so that set_area keeps it for the same area. The bar's height grows with
 * the lanes up to six; beyond that the lanes share the fixed height and get thinner.
 */
#include "mqtt_topics/gui/data_area_bar.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "lang/message_table.h"
#include "messages/message_fill_in.h"
#include "widgets/qt_text.h"

namespace tessera::gui {

namespace {

constexpr int kMargin = 8;          // left and right of the bar
constexpr int kLaneHeight = 22;     // a lane, while they fit
// 132 is six lanes of 22 pixels.
constexpr int kMaxBarHeight = 132;  // six lanes; more lanes share this height
constexpr int kScaleHeight = 22;
// Keeps a row of a few bytes visible when many bytes share the bar.
constexpr double kMinSegmentWidth = 2;

// Colours that tell neighbouring rows apart; red is kept for warnings.
const QColor kRowColours[] = {QColor(0x4e, 0x79, 0xa7), QColor(0x59, 0xa1, 0x4f), QColor(0xf2, 0x8e, 0x2b),
                              QColor(0x76, 0xb7, 0xb2), QColor(0xb0, 0x7a, 0xa1), QColor(0x9c, 0x75, 0x5f),
                              QColor(0xed, 0xc9, 0x48), QColor(0xba, 0xb0, 0xac)};
const QColor kExchangedShade(0xdc, 0xea, 0xf7);
const QColor kAreaBackground(0xf4, 0xf4, 0xf4);

}  // namespace

DataAreaBar::DataAreaBar(const MessageTable& messages, QWidget* parent)
    : QWidget(parent), messages_(messages) {
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Fixed height: the bar, the scale and 4 pixels of padding. set_area sets it again when the
    // lanes change.
    setFixedHeight(bar_height() + kScaleHeight + 4);
}

int DataAreaBar::bar_height() const {
    // One lane gives 22 pixels and three give 66. Seven or more stay at 132.
    return std::min<int>(kMaxBarHeight,
                         kLaneHeight * static_cast<int>(std::min<std::size_t>(lane_count_, 6)));
}

QSize DataAreaBar::sizeHint() const { return {900, bar_height() + kScaleHeight + 4}; }
QSize DataAreaBar::minimumSizeHint() const { return {300, bar_height() + kScaleHeight + 4}; }

void DataAreaBar::set_area(const AreaMap& area) {
    // The area counts as the same when its area value and exchanged size are unchanged. Only then
    // is a user's zoom kept.
    const bool same_area = area_.area == area.area && area_.exchanged == area.exchanged;
    area_ = area;
    // A kept span goes through panned_byte_span with a move of 0; any other case starts from
    // default_byte_span.
    span_ = zoomed_ && same_area ? panned_byte_span(span_, area_, 0) : default_byte_span(area_);
    if (!same_area) zoomed_ = false;
    lanes_ = map_lanes(area_);
    warned_ = rows_with_warnings(area_);
    // Lanes are numbered from 0, so the count is the highest lane plus one. No rows still give one
    // lane, so lane_height never divides by zero.
    lane_count_ = lanes_.empty() ? 1 : *std::max_element(lanes_.begin(), lanes_.end()) + 1;
    setFixedHeight(bar_height() + kScaleHeight + 4);
    lay_out_segments();
    update();
}

QRectF DataAreaBar::bar_rect() const {
    // The width is at least 1, so byte_at never divides by zero in a very narrow widget.
    return QRectF(kMargin, 2, std::max(1, width() - 2 * kMargin), bar_height());
}

double DataAreaBar::x_of(std::int64_t byte) const {
    const QRectF bar = bar_rect();
    const double shown = static_cast<double>(std::max<std::int64_t>(span_.size(), 1));
    // A linear map clamped to the span. For span 100..200 on a 400-pixel bar, byte 150 sits 200
    // pixels from the left edge, and bytes outside the span land on an edge.
    return bar.left() +
           bar.width() *
               static_cast<double>(std::clamp<std::int64_t>(byte, span_.first, span_.end) - span_.first) /
               shown;
}

double DataAreaBar::pixels_per_byte() const {
    return bar_rect().width() / static_cast<double>(std::max<std::int64_t>(span_.size(), 1));
}

std::int64_t DataAreaBar::byte_at(double x) const {
    const QRectF bar = bar_rect();
    const double share = std::clamp((x - bar.left()) / bar.width(), 0.0, 1.0);
    // The inverse of x_of, truncated. A point at 25% of the bar over span 0..100 gives byte 25,
    // and points outside the bar clamp to first or end.
    return span_.first + static_cast<std::int64_t>(share * static_cast<double>(span_.size()));
}

void DataAreaBar::set_span(ByteSpan span) {
    // Every span set from outside goes through panned_byte_span against the area and sets zoomed_,
    // which set_area reads.
    span_ = panned_byte_span(span, area_, 0);
    zoomed_ = true;
    lay_out_segments();
    update();
}

// Fitting to the used bytes also counts as the user's choice and is kept.
void DataAreaBar::fit_used_bytes() { set_span(used_byte_span(area_)); }

void DataAreaBar::zoom(double factor, std::int64_t anchor) {
    set_span(zoomed_byte_span(span_, area_, anchor, factor));
}

void DataAreaBar::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // Shift turns a vertical wheel into panning, and so does a wheel that moves more sideways than
    // up.
    const bool sideways =
        (event->modifiers() & Qt::ShiftModifier) != 0 || std::abs(delta.x()) > std::abs(delta.y());
    // When Shift is held over a vertical wheel, x is 0 and the y steps are used.
    const int steps = sideways ? (delta.x() != 0 ? delta.x() : delta.y()) : delta.y();
    if (steps == 0) {
        event->ignore();
        return;
    }
    if (sideways) {
        // A notch moves a tenth of what is shown.
        const auto bytes =
            static_cast<std::int64_t>(-steps / 120.0 * static_cast<double>(span_.size()) / 10.0);
        // On a small span a move rounds to 0, so each notch still moves one byte in the wheel's
        // direction.
        set_span(panned_byte_span(span_, area_, bytes == 0 ? (steps > 0 ? -1 : 1) : bytes));
    } else {
        // A notch zooms by a quarter, around the byte under the pointer.
        zoom(std::pow(1.25, steps / 120.0), byte_at(event->position().x()));
    }
    event->accept();
}

void DataAreaBar::lay_out_segments() {
    // One entry per row in row order, even for rows off the span, so the index i matches
    // area_.rows and lanes_.
    segments_.clear();
    segments_.reserve(area_.rows.size());
    const QRectF bar = bar_rect();
    const double lane_height = bar.height() / static_cast<double>(lane_count_);
    for (std::size_t i = 0; i < area_.rows.size(); ++i) {
        const MappedRow& r = area_.rows[i];
        if (r.end <= span_.first || r.start >= span_.end) {
            // Rows off the span get an empty rect, which paintEvent skips.
            segments_.push_back({QRectF(), r.row, warned_[r.row]});  // not in the span shown
            continue;
        }
        const double left = x_of(r.start);
        const double right = std::max(x_of(r.end), left + kMinSegmentWidth);
        // Each lane is an equal slice of the bar's height, placed by the row's lane number.
        const double top = bar.top() + lane_height * static_cast<double>(lanes_[i]);
        segments_.push_back({QRectF(left, top, right - left, lane_height), r.row, warned_[r.row]});
    }
}

const DataAreaBar::Segment* DataAreaBar::segment_at(QPointF point) const {
    // Searching backwards returns the segment drawn last, the one on top, where rects overlap.
    for (auto it = segments_.rbegin(); it != segments_.rend(); ++it) {
        if (it->rect.contains(point)) return &*it;
    }
    return nullptr;
}

QString DataAreaBar::segment_tip(std::size_t row) const {
    for (const MappedRow& r : area_.rows) {
        if (r.row != row) continue;
        // The tip shows end - 1 as the last byte because end is one past the row.
        return to_qstring(fill_in_message(messages_[data_map_message::kSegmentTip],
                                          {std::to_string(r.row), r.topic, r.data_type,
                                           std::to_string(r.start), std::to_string(r.end - 1)}));
    }
    return {};
}

void DataAreaBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Segments are pixel rects tied to the width, so a resize lays them out again.
    lay_out_segments();
}

void DataAreaBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF bar = bar_rect();
    p.fillRect(bar, kAreaBackground);
    // Shades only when some exchanged bytes lie in the span. x_of clamps the right edge to the
    // span's end.
    if (area_.exchanged > span_.first) {
        p.fillRect(QRectF(bar.left(), bar.top(), x_of(area_.exchanged) - bar.left(), bar.height()),
                   kExchangedShade);
    }
    for (const Segment& s : segments_) {
        if (s.rect.isEmpty()) continue;
        // The colour comes from the row number modulo the palette size, so neighbouring rows
        // differ. A warning overrides it.
        const QColor fill = s.warning ? kWarningColour : kRowColours[s.row % std::size(kRowColours)];
        p.fillRect(s.rect, fill);
        // Only segments big enough to show an outline get one.
        if (s.rect.width() > 4 && s.rect.height() > 4) {
            p.setPen(fill.darker(140));
            p.drawRect(s.rect.adjusted(0, 0, -1, -1));
        }
    }
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(bar.adjusted(0, 0, -1, -1));

    // The scale: ticks at a round step that leaves room for a number at every other one,
    // and the last byte shown.
    const double base = bar.bottom();
    const QFontMetrics fm(font());
    const double per_byte = pixels_per_byte();
    const double label_room = fm.horizontalAdvance(QStringLiteral("00000"));
    std::int64_t step = 1;
    // Takes the smallest step whose two-step distance fits a five-digit label. At 0.5 pixels per
    // byte and a 40-pixel label, 20 gives 20 pixels and 50 gives 50, so the step is 50. If none
    // fits, 500 is kept.
    for (const std::int64_t candidate : {1, 2, 5, 10, 20, 50, 100, 200, 500}) {
        step = candidate;
        if (2.0 * static_cast<double>(candidate) * per_byte >= label_room) break;
    }
    const QString last = QString::number(span_.end - 1);
    const double last_x = x_of(span_.end);
    // The last byte's label is right-aligned at the bar's end. Tick labels that would reach into
    // it are skipped.
    const double last_left = last_x - 2 - fm.horizontalAdvance(last);
    // Starts at the first multiple of step at or after span_.first: a span from 37 with step 10
    // starts at 40.
    for (std::int64_t byte = (span_.first + step - 1) / step * step; byte < span_.end; byte += step) {
        const double x = x_of(byte);
        // Only multiples of twice the step get a long tick and a number.
        const bool labelled = byte % (2 * step) == 0;
        p.drawLine(QPointF(x, base), QPointF(x, base + (labelled ? 6 : 3)));
        const QString number = QString::number(byte);
        if (labelled && x + 2 + fm.horizontalAdvance(number) + 6 < last_left) {
            p.drawText(QPointF(x + 2, base + 6 + fm.ascent()), number);
        }
    }
    if (span_.size() > 0) {
        // The last tick sits one pixel left of the span's end, inside the bar's outline.
        p.drawLine(QPointF(last_x - 1, base), QPointF(last_x - 1, base + 6));
        p.drawText(QPointF(last_left, base + 6 + fm.ascent()), last);
    }
}

void DataAreaBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (const Segment* s = segment_at(event->position())) {
            // A left click on a segment reports its row and stops there. Every other press goes to
            // QWidget.
            emit row_clicked(s->row);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

bool DataAreaBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const Segment* s = segment_at(help->pos())) {
            // Passing the segment's rect keeps the tip up while the pointer stays on that segment.
            QToolTip::showText(help->globalPos(), segment_tip(s->row), this, s->rect.toAlignedRect());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

}  // namespace tessera::gui
