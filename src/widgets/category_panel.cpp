#include "widgets/category_panel.h"

#include <QApplication>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tessera::gui {

namespace {
constexpr int kHeaderHeight = 24;
constexpr int kPanelSpacing = 2;
constexpr int kWheelNotch = 120;  // angle delta of one notch, in eighths of a degree
}  // namespace

CategoryPanel::CategoryPanel(QWidget* parent) : QWidget(parent) {
    header_ = new QToolButton(this);
    header_->setObjectName(QStringLiteral("Header"));
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setArrowType(Qt::DownArrow);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header_->setFixedHeight(kHeaderHeight);
    header_->setFocusPolicy(Qt::StrongFocus);
    QFont bold = header_->font();
    bold.setBold(true);
    header_->setFont(bold);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("Content"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(content_, 1);

    connect(header_, &QToolButton::clicked, this, [this] {
        set_expanded(!expanded_);
        emit toggled_by_user(expanded_);
    });
    apply();
}

void CategoryPanel::set_caption(const QString& caption) {
    header_->setText(caption);
    header_->setAccessibleName(caption);
}

QString CategoryPanel::caption() const { return header_->text(); }

int CategoryPanel::header_height() const { return kHeaderHeight; }

void CategoryPanel::set_expanded(bool expanded) {
    if (expanded == expanded_) return;
    expanded_ = expanded;
    apply();
    emit expanded_changed(expanded_);
}

void CategoryPanel::set_content_height(int height) {
    if (height == content_height_) return;
    content_height_ = height;
    apply();
}

void CategoryPanel::apply() {
    header_->setArrowType(expanded_ ? Qt::DownArrow : Qt::RightArrow);
    content_->setVisible(expanded_);
    setFixedHeight(kHeaderHeight + (expanded_ ? content_height_ : 0));
}

CategoryPanelGroup::CategoryPanelGroup(QWidget* parent) : QScrollArea(parent) {
    container_ = new QWidget;
    container_->setObjectName(QStringLiteral("Panels"));
    layout_ = new QVBoxLayout(container_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(kPanelSpacing);
    layout_->addStretch(1);
    setWidget(container_);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    // The group itself is no stop of the Tab key; the control that takes the focus, by the
    // keyboard or otherwise, is scrolled into view so that what is typed is seen.
    setFocusPolicy(Qt::NoFocus);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && container_->isAncestorOf(now)) ensureWidgetVisible(now);
    });
}

void CategoryPanelGroup::add_panel(CategoryPanel* panel) {
    layout_->insertWidget(layout_->count() - 1, panel);  // above the closing stretch
}

void CategoryPanelGroup::capture_wheel() {
    for (QWidget* w : container_->findChildren<QWidget*>()) w->installEventFilter(this);
    // Open drop-down lists are windows of their own and keep their wheel.
}

bool CategoryPanelGroup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        scroll_by_wheel(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

void CategoryPanelGroup::wheelEvent(QWheelEvent* event) { scroll_by_wheel(event); }

void CategoryPanelGroup::scroll_by_wheel(QWheelEvent* event) {
    // Notches towards the user give a negative angle and scroll down. Fine-grained wheels
    // send parts of a notch; they add up.
    wheel_remainder_ += event->angleDelta().y();
    const int notches = wheel_remainder_ / kWheelNotch;
    wheel_remainder_ -= notches * kWheelNotch;
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() - notches * QApplication::wheelScrollLines() * bar->singleStep());
    event->accept();
}

}  // namespace tessera::gui
