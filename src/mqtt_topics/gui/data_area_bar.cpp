#include "mqtt_topics/gui/data_area_bar.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <string>

#include "lang/message_table.h"
#include "messages/message_fill_in.h"
#include "widgets/qt_text.h"

namespace tessera::gui {

namespace {

constexpr int kMargin = 8;          // left and right of the bar
constexpr int kLaneHeight = 22;     // a lane, while they fit
constexpr int kMaxBarHeight = 132;  // six lanes; more lanes share this height
constexpr int kScaleHeight = 22;
constexpr double kMinSegmentWidth = 2;

// Colours that tell neighbouring rows apart; red is kept for warnings.
const QColor kRowColours[] = {QColor(0x4e, 0x79, 0xa7), QColor(0x59, 0xa1, 0x4f), QColor(0xf2, 0x8e, 0x2b),
                              QColor(0x76, 0xb7, 0xb2), QColor(0xb0, 0x7a, 0xa1), QColor(0x9c, 0x75, 0x5f),
                              QColor(0xed, 0xc9, 0x48), QColor(0xba, 0xb0, 0xac)};
const QColor kExchangedShade(0xdc, 0xea, 0xf7);
const QColor kAreaBackground(0xf4, 0xf4, 0xf4);

}  // namespace

DataAreaBar::DataAreaBar(const MessageTable& messages, QWidget* parent) : QWidget(parent), messages_(messages) {
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(bar_height() + kScaleHeight + 4);
}

int DataAreaBar::bar_height() const {
    return std::min<int>(kMaxBarHeight, kLaneHeight * static_cast<int>(std::min<std::size_t>(lane_count_, 6)));
}

QSize DataAreaBar::sizeHint() const { return {900, bar_height() + kScaleHeight + 4}; }
QSize DataAreaBar::minimumSizeHint() const { return {300, bar_height() + kScaleHeight + 4}; }

void DataAreaBar::set_area(const AreaMap& area) {
    area_ = area;
    lanes_ = map_lanes(area_);
    warned_ = rows_with_warnings(area_);
    lane_count_ = lanes_.empty() ? 1 : *std::max_element(lanes_.begin(), lanes_.end()) + 1;
    setFixedHeight(bar_height() + kScaleHeight + 4);
    lay_out_segments();
    update();
}

QRectF DataAreaBar::bar_rect() const {
    return QRectF(kMargin, 2, std::max(1, width() - 2 * kMargin), bar_height());
}

double DataAreaBar::x_of(std::int64_t byte) const {
    const QRectF bar = bar_rect();
    const std::int64_t area = std::max<std::int64_t>(area_.area, 1);
    return bar.left() + bar.width() * static_cast<double>(std::clamp<std::int64_t>(byte, 0, area)) /
                            static_cast<double>(area);
}

void DataAreaBar::lay_out_segments() {
    segments_.clear();
    segments_.reserve(area_.rows.size());
    const QRectF bar = bar_rect();
    const double lane_height = bar.height() / static_cast<double>(lane_count_);
    for (std::size_t i = 0; i < area_.rows.size(); ++i) {
        const MappedRow& r = area_.rows[i];
        const double left = x_of(r.start);
        const double right = std::max(x_of(r.end), left + kMinSegmentWidth);
        const double top = bar.top() + lane_height * static_cast<double>(lanes_[i]);
        segments_.push_back({QRectF(left, top, right - left, lane_height), r.row, warned_[r.row]});
    }
}

const DataAreaBar::Segment* DataAreaBar::segment_at(QPointF point) const {
    for (auto it = segments_.rbegin(); it != segments_.rend(); ++it) {
        if (it->rect.contains(point)) return &*it;
    }
    return nullptr;
}

QString DataAreaBar::segment_tip(std::size_t row) const {
    for (const MappedRow& r : area_.rows) {
        if (r.row != row) continue;
        return to_qstring(fill_in_message(messages_[data_map_message::kSegmentTip],
                                          {std::to_string(r.row), r.topic, r.data_type, std::to_string(r.start),
                                           std::to_string(r.end - 1)}));
    }
    return {};
}

void DataAreaBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    lay_out_segments();
}

void DataAreaBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF bar = bar_rect();
    p.fillRect(bar, kAreaBackground);
    if (area_.exchanged > 0) {
        p.fillRect(QRectF(bar.left(), bar.top(), x_of(area_.exchanged) - bar.left(), bar.height()), kExchangedShade);
    }
    for (const Segment& s : segments_) {
        const QColor fill = s.warning ? kWarningColour : kRowColours[s.row % std::size(kRowColours)];
        p.fillRect(s.rect, fill);
        if (s.rect.width() > 4 && s.rect.height() > 4) {
            p.setPen(fill.darker(140));
            p.drawRect(s.rect.adjusted(0, 0, -1, -1));
        }
    }
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(bar.adjusted(0, 0, -1, -1));

    // The scale: a tick every 100 bytes, a number every 200, and the last byte.
    const double base = bar.bottom();
    const QFontMetrics fm(font());
    for (std::int64_t byte = 0; byte < area_.area; byte += 100) {
        const double x = x_of(byte);
        const bool labelled = byte % 200 == 0;
        p.drawLine(QPointF(x, base), QPointF(x, base + (labelled ? 6 : 3)));
        if (labelled && area_.area - byte > 60) {
            p.drawText(QPointF(x + 2, base + 6 + fm.ascent()), QString::number(byte));
        }
    }
    if (area_.area > 0) {
        const QString last = QString::number(area_.area - 1);
        const double x = x_of(area_.area);
        p.drawLine(QPointF(x - 1, base), QPointF(x - 1, base + 6));
        p.drawText(QPointF(x - 2 - fm.horizontalAdvance(last), base + 6 + fm.ascent()), last);
    }
}

void DataAreaBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (const Segment* s = segment_at(event->position())) {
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
