#pragma once

#include <QScrollArea>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace tessera::gui {

// A collapsible category panel: a header across the top that the user clicks (or presses
// Space on) to collapse or expand the panel, and the panel's content below it. A disabled
// panel cannot be expanded or collapsed by the user. The panel is exactly as high as its
// header when collapsed, and as its header plus the content height when expanded.
class CategoryPanel final : public QWidget {
    Q_OBJECT
public:
    explicit CategoryPanel(QWidget* parent = nullptr);

    void set_caption(const QString& caption);
    QString caption() const;
    QToolButton* header() const { return header_; }
    QWidget* content() const { return content_; }
    int header_height() const;

    bool is_expanded() const { return expanded_; }
    // Collapses or expands the panel; does nothing when it is already so.
    void set_expanded(bool expanded);

    int content_height() const { return content_height_; }
    void set_content_height(int height);

signals:
    // The user collapsed (false) or expanded (true) the panel with its header.
    void toggled_by_user(bool expanded);
    // The panel collapsed or expanded, by the user or by the program.
    void expanded_changed(bool expanded);

private:
    void apply();

    QToolButton* header_;
    QWidget* content_;
    bool expanded_ = true;
    int content_height_ = 0;
};

// A vertically scrolling group of category panels, stacked from the top in the order they
// were added. While the pointer is over the group, the mouse wheel scrolls the group (by the
// system's number of lines per notch), whatever control is under the pointer: a drop-down
// list does not change its choice and a text editor does not scroll by itself.
class CategoryPanelGroup final : public QScrollArea {
    Q_OBJECT
public:
    explicit CategoryPanelGroup(QWidget* parent = nullptr);

    void add_panel(CategoryPanel* panel);
    // Lets the group take the wheel over every control now inside its panels.
    void capture_wheel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void scroll_by_wheel(QWheelEvent* event);

    QWidget* container_;
    QVBoxLayout* layout_;
    int wheel_remainder_ = 0;
};

}  // namespace tessera::gui
