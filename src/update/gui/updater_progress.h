#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;

namespace tessera {

class MessageTable;

// The small window shown while the updater runs: the configurator takes no input then, but
// keeps painting, and this window says that the updater is at work and for how long, so
// nobody takes the wait for a hang and ends the program in the middle of an update. It has
// no cancel button: the updater is never stopped from here.
class UpdaterProgress final : public QDialog {
    Q_OBJECT
public:
    UpdaterProgress(const MessageTable& messages, std::uint32_t limit_ms, QWidget* parent);
    void set_elapsed(std::uint64_t elapsed_ms);
    QString text() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const MessageTable& messages_;
    std::uint32_t limit_ms_;
    std::uint64_t shown_seconds_ = ~std::uint64_t{0};
    QLabel* label_;
};

}  // namespace tessera
