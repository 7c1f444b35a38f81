#pragma once

#include <QDialog>
#include <QKeySequence>

#include <string>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace tessera::gui {

// The frame every dialog of the program shares: a title panel 69 pixels high across the top
// with the product code in large grey type (L_SW_Code) and a description line (L_SW_Desc),
// the dialog's own content below it, and a button panel 40 pixels high across the bottom
// with Btn_OK (the default button, so Enter confirms; Ctrl+Return too, also from a
// multi-line field) and Btn_Cancel (Escape; closes with the result Cancel and changes
// nothing). Each button's hint names its keys. Btn_OK runs Btn_OKClick, which a dialog
// overrides to check its input before it accepts.
class DialogFrame : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTitleHeight = 69;
    static constexpr int kButtonPanelHeight = 40;

    DialogFrame(const std::string& sw_code, QWidget* parent);

    QWidget* content() const { return content_; }
    QLabel* L_SW_Code() const { return sw_code_; }
    QLabel* L_SW_Desc() const { return sw_desc_; }
    QPushButton* Btn_OK() const { return ok_; }
    QPushButton* Btn_Cancel() const { return cancel_; }

    // Adds a button to the button panel just left of Btn_OK (so right of the buttons added
    // before it), in the tab order before Btn_OK. The frame takes ownership.
    void add_button(QPushButton* button);

    // Sets the client area: fixed dialogs cannot be resized, the others start at this size.
    void set_client_size(int width, int height, bool fixed);

protected:
    // Assigns the frame's texts (message-table texts, already looked up); key_hint is the
    // table's pattern "%1 (%2)" that puts a button's keys after its hint.
    void set_frame_texts(const std::string& caption, const std::string& description,
                         const std::string& ok, const std::string& ok_hint,
                         const std::string& cancel, const std::string& cancel_hint,
                         const std::string& key_hint);

public:
    // The keys that press Btn_OK and Btn_Cancel wherever the focus is in the dialog.
    static QKeySequence ok_keys();
    static QKeySequence cancel_keys();

protected:

    virtual void Btn_OKClick() { accept(); }

    // Prepares the dialog's contents each time it is shown (show(), exec()). Not run when the
    // window system shows the window again, restored from the task bar: what the user typed
    // stays as it was.
    virtual void FormShow() {}

    // Centres the dialog on the screen and runs FormShow, when the dialog is shown.
    void showEvent(QShowEvent* event) override;

    // Return or Enter presses the button that has the focus (its own action, never OK's in
    // its place); elsewhere it presses the default button, as in every dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* sw_code_;
    QLabel* sw_desc_;
    QWidget* content_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QHBoxLayout* button_layout_;
};

}  // namespace tessera::gui
