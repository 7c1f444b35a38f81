#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pargen/par_gen_editor.h"
#include "pargen/par_gen_layout.h"
#include "pargen/par_gen_rows.h"
#include "pargen/pargen_settings.h"
#include "widgets/dialog_frame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessera {

struct AppState;
class Prompter;
struct MessageRef;

namespace gui {
class CategoryPanel;
class CategoryPanelGroup;
}  // namespace gui

// Step 2 "Set Communication": the editor of the project's ParGen.xml. Nine numbered,
// collapsible panels in one scrolling group; every opening reloads the file, OK checks the
// values and saves them, Cancel, Escape and the close box save nothing and ask first when the
// values on screen are not the ones the dialog opened with. Created once and kept for the
// whole run. Every control carries its documented name as its object name.
class TFParGen final : public gui::DialogFrame {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 460;
    static constexpr int kClientHeight = 700;

    TFParGen(AppState& state, Prompter& prompter, QWidget* parent = nullptr);
    ~TFParGen() override;

    // Assigns every text of the dialog from the message table; the lists whose items come
    // from the table are refilled and set to their first item.
    void Set_Lang();
    // The layout pass: shows, hides and enables the rows (each panel's layout places them),
    // sizes the panels, and sets the Wi-Fi and GSM panels by the device type.
    void Move_GroupBoxs();

    // The settings as the dialog holds them (the fields without a control as loaded).
    TParGenSettings values() const;

    // Layout passes run since the dialog was created.
    int layout_passes() const { return layout_passes_; }
    // The result of the last layout pass.
    const pargen::ParGenLayout& layout() const { return layout_; }

    // Asks for the certificate or key file to load into a field ("" when the user cancels);
    // the file dialog unless a test sets another.
    using FileChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>;
    void set_file_chooser(FileChooser chooser) { choose_file_ = std::move(chooser); }
    // Loads a certificate or key file into the multi-line field `control` exactly as it is
    // written; an error box says why a file cannot be loaded. What the button and a drop do.
    void load_pem_file(std::string_view control, const QString& file);
    // What the dialog uses of the TLS library, which sits above it: the text of a certificate
    // or key file exactly as written (throws ProjectError saying why it cannot be loaded), and
    // the line shown under a certificate field ("" for none). Given with the connection test by
    // attach_to_settings_dialog (broker/gui); until then no file is loaded and no line shown.
    struct PemReading {
        std::function<std::string(const std::filesystem::path& file)> read_file;
        std::function<std::string(const std::string& pem)> describe_certificate;
    };
    void set_pem_reading(PemReading reading);

    // Cancel, Escape and the close box: question 1680 first when there are edits to lose.
    void reject() override;

protected:
    void FormShow() override;
    void Btn_OKClick() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Every resize sets the width back: the rows are laid out for it.
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Row {
        const pargen::RowSpec* spec = nullptr;
        QWidget* box = nullptr;        // the row: caption and inputs
        QLabel* caption = nullptr;     // caption label or heading
        QCheckBox* check = nullptr;    // check-box rows and gateway rows
        std::vector<QWidget*> inputs;  // the edit, list or memo; the four octet fields
    };

    void build_panels();
    void build_row(Row& row, QWidget* parent);
    void apply_texts_of_row(const Row& row);
    void octet_group_edited(const std::array<QLineEdit*, 4>& group);
    bool can_take_focus(std::string_view control) const;
    void set_values(const TParGenSettings& settings);
    // A field and its control: the value read from the control, and shown in it.
    struct Binding {
        pargen::FieldId field;
        std::function<ControlValue()> read;
        std::function<void(const ControlValue&)> show;
    };
    static Binding bind(pargen::FieldId field, QWidget* input);
    void field_noted(QLineEdit* edit, const MessageRef& note);
    void refresh_hint(QWidget* input);
    void fit_list_popups();
    void apply_tab_order();
    void show_certificate_info(std::string_view control);
    template <class T>
    T* control(std::string_view name) const;

    AppState& state_;
    Prompter& prompter_;
    gui::CategoryPanelGroup* cpg_ = nullptr;
    std::array<gui::CategoryPanel*, pargen::kPanelCount> panels_{};
    std::array<Row, pargen::kRowCount> rows_{};
    std::map<std::string, QWidget*, std::less<>> controls_;
    std::vector<Binding> bindings_;         // every field that has a control, in file order
    std::vector<Binding> layout_bindings_;  // those of the controls that steer the layout
    std::map<QWidget*, QString> hints_;        // each input's hint from the message table
    std::map<QWidget*, QString> paste_notes_;  // why the last paste into a field was refused or cut
    // "Load from File..." beside a certificate or key field, and what the certificate holds.
    std::map<std::string, QPushButton*, std::less<>> load_buttons_;
    std::map<std::string, QLabel*, std::less<>> certificate_info_;
    FileChooser choose_file_;
    PemReading pem_reading_;
    pargen::ParGenLayout layout_;
    pargen::ParGenEditor editor_;  // the file's opening, checks and saving
    bool applying_ = false;      // the dialog itself is changing values: no layout pass
    int layout_passes_ = 0;
};

}  // namespace tessera
