#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tessera {

struct AppState;

// "About...": the product, its software code, version and the device manual's code, in
// fixed English texts that do not follow the language, and the maker's address. The picture
// and the address both open the maker's home page.
class TFAbout final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 425;
    static constexpr int kClientHeight = 148;

    explicit TFAbout(const AppState& state, QWidget* parent = nullptr);

    void Label4Click();

    // The picture: a mosaic of tiles, drawn here.
    static QPixmap draw_picture(int size);

protected:
    void showEvent(QShowEvent* event) override;  // FormShow
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const AppState& state_;
    QLabel* image2_ = nullptr;
    QLabel* label4_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace tessera
