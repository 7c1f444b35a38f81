/*
 * The About dialog: a fixed-size modal window that shows the description, code, version and
 * document code beside a painted mosaic picture, with a link label for the maker's home page. The
 * constructor builds every label and the layouts from state_.SW_Desc and state_.SW_Code. On each
 * show, showEvent centres the dialog on its screen and gives OK the focus. eventFilter sends left
 * clicks on the picture or the link, and Return, Enter or Space on the focused link, to
 * Label4Click, which opens the page address built from state_.SW_Code.
 */
#include "app/gui/about_dialog.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "app/maker_site.h"
#include "app/version_check.h"
#include "widgets/qt_text.h"

namespace tessera {

using gui::to_qstring;

namespace {

// Plain text format keeps a text that happens to contain markup from being read as rich text; the
// object name lets the label be found by name.
QLabel* fixed_label(QWidget* parent, const char* name, const QString& text = QString()) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

QPixmap TFAbout::draw_picture(int size) {
    // Tiles of a mosaic in the program's colours: a 4 x 4 grid with a few tiles left out and
    // one that stands out, on a rounded light ground.
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(248, 247, 237));
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.12, size * 0.12);
    const QColor colours[] = {QColor(40, 90, 150), QColor(70, 130, 190), QColor(120, 170, 210),
                              QColor(128, 128, 128)};
    // The grid is 4 cells wide in a field of 4.6 cells, so it is centred with 0.3 cell of ground
    // on each side. For size 162: cell ≈ 35.2, gap ≈ 4.9 and origin = (162 − 140.9) / 2 ≈ 10.6.
    const double cell = size / 4.6;
    const double gap = cell * 0.14;
    const double origin = (size - 4 * cell) / 2;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // The top-right and bottom-left corners stay empty, so 14 of the 16 tiles are drawn.
            if ((row == 0 && column == 3) || (row == 3 && column == 0)) continue;
            // Tiles on the same anti-diagonal share a colour, and the four colours repeat every
            // four diagonals.
            QColor c = colours[(row + column) % 4];
            if (row == 1 && column == 2) c = QColor(230, 140, 30);
            p.setBrush(c);
            p.drawRoundedRect(QRectF(origin + column * cell + gap / 2, origin + row * cell + gap / 2,
                                     cell - gap, cell - gap),
                              cell * 0.15, cell * 0.15);
        }
    }
    return picture;
}

TFAbout::TFAbout(const AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("TFAbout"));
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("About..."));

    image2_ = new QLabel(this);
    image2_->setObjectName(QStringLiteral("Image2"));
    image2_->setFixedSize(81, 81);
    image2_->setScaledContents(true);
    // The picture is drawn at twice the label's 81 pixels and scaled down to fit.
    image2_->setPixmap(draw_picture(162));
    image2_->setCursor(Qt::PointingHandCursor);
    // A QLabel gives no click signal, so the picture's clicks are caught in eventFilter.
    image2_->installEventFilter(this);

    QLabel* label1 = fixed_label(this, "Label1", QStringLiteral("Software Tessera "));
    QFont big = label1->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    label1->setFont(big);
    QLabel* label2 = fixed_label(this, "Label2");
    QLabel* label6 = fixed_label(this, "Label6", QStringLiteral("Software Code : "));
    QLabel* label9 = fixed_label(this, "Label9");
    QLabel* label3 = fixed_label(this, "Label3", QStringLiteral("Version :"));
    QLabel* label10 = fixed_label(this, "Label10");
    QLabel* label8 = fixed_label(this, "Label8", QStringLiteral("Document Code :"));
    QLabel* label12 = fixed_label(this, "Label12");
    label2->setText(to_qstring(state_.SW_Desc));
    label9->setText(to_qstring(state_.SW_Code));
    label10->setText(QString::fromLatin1(SW_Version));
    label12->setText(QStringLiteral("DOC2093"));

    label4_ = fixed_label(this, "Label4", to_qstring(maker_address_text()));
    QFont underlined = label4_->font();
    underlined.setUnderline(true);
    label4_->setFont(underlined);
    QPalette blue = label4_->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 200));
    label4_->setPalette(blue);
    label4_->setCursor(Qt::PointingHandCursor);
    label4_->setFocusPolicy(Qt::StrongFocus);
    // The filter sees the link's clicks and also its key presses, which it can receive because of
    // the strong focus policy.
    label4_->installEventFilter(this);
    // The link shows when it has the focus, as a button does.
    label4_->setStyleSheet(QStringLiteral("QLabel:focus { border: 1px dotted; }"));
    label4_->setAccessibleName(label4_->text());

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("LbButton1"));
    ok->setMinimumSize(81, 22);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The close button takes the focus first, so Return closes the dialog; the link is
    // reached with Tab and opened only on purpose.
    setTabOrder(ok, label4_);
    ok->setFocus(Qt::OtherFocusReason);
    ok_ = ok;

    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(12);
    facts->setVerticalSpacing(2);
    facts->addWidget(label6, 0, 0);
    facts->addWidget(label9, 0, 1);
    facts->addWidget(label3, 1, 0);
    facts->addWidget(label10, 1, 1);
    facts->addWidget(label8, 2, 0);
    facts->addWidget(label12, 2, 1);
    facts->setColumnStretch(1, 1);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(label1);
    text->addWidget(label2);
    text->addSpacing(8);
    text->addLayout(facts);
    text->addStretch(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(15);
    top->addWidget(image2_, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ok);
    bottom->addStretch(1);
    bottom->addWidget(label4_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 18, 16, 10);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    // The size is kClientWidth × kClientHeight, grown to the layout's minimum if that is larger,
    // so long texts are never cut off.
    setFixedSize(QSize(kClientWidth, kClientHeight).expandedTo(layout->minimumSize()));
}

void TFAbout::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only the program's own show moves the dialog, so a position the user chose is kept
    // in the other cases.
    if (!event->spontaneous()) {
        if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
    // The focus is set after the base handler, so OK has it on every opening even if the link had
    // it when the dialog was last closed.
    ok_->setFocus(Qt::OtherFocusReason);
}

void TFAbout::Label4Click() {
    QDesktopServices::openUrl(QUrl(to_qstring(maker_home_page_url(state_.SW_Code))));
}

bool TFAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == image2_ || watched == label4_) {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            Label4Click();
            // Returning true consumes the release, so the label does not handle it as well.
            return true;
        }
        if (watched == label4_ && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                Label4Click();
                return true;
            }
        }
    }
    // All other events, including those for other objects, go on to the base filter.
    return QDialog::eventFilter(watched, event);
}

}  // namespace tessera
